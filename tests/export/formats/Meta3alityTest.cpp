/*
 * Checks the decoder for 16-byte 3ality metadata records, both one at a time and as a run
 * collected into a vector. The tests start from one valid record, change single bytes, and reseal
 * it where the check byte has to stay right. Together they pin down the order of decoding: length
 * and null checks come first, then the header, then the fields, and the check byte last, so a
 * failed call may leave the record partly or fully filled.
 */
#include "export/formats/Meta3ality.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TOVA::Aux::Meta3ality;
using TOVA::Aux::parse3alityMetadata;

// Two-byte values have the high byte first and are in hundredths: 01 2C is 300, a zoom of 3.0. The
// first 15 bytes add up to 1283, whose low eight bits are the final 03.
std::vector<unsigned char> const Good = {0x3E, 0x00, 0x64, 0x00, 0xC8, 0x1C, 0x00, 0x01,
                                         0x2C, 0x00, 0xFA, 0x01, 0xF4, 0x7D, 0xE4, 0x03};

// Sets the check byte of a 16-byte record.
std::vector<unsigned char> sealed(std::vector<unsigned char> bytes)
{
    unsigned sum = 0;
    for (int i = 0; i < 15; ++i)
        sum += bytes[std::size_t(i)];
    // Only the low eight bits of the sum are kept. The vector must already hold 16 bytes.
    bytes[15] = static_cast<unsigned char>(sum);
    return bytes;
}

TEST(Meta3ality, DecodesTheExampleRecord)
{
    Meta3ality record;
    ASSERT_TRUE(parse3alityMetadata(&record, Good.data(), Good.size()));
    EXPECT_EQ(record.header, '>');
    EXPECT_FLOAT_EQ(record.tapeDistance, 1.0f);
    EXPECT_FLOAT_EQ(record.focus, 2.0f);
    // Exact equality works because the exponent byte is 0, leaving just 28 divided by 10.
    EXPECT_EQ(record.iris, 28.0f / 10.0f);
    EXPECT_FLOAT_EQ(record.zoom, 3.0f);
    EXPECT_FLOAT_EQ(record.interAxial, 2.5f);
    EXPECT_FLOAT_EQ(record.convergenceDistance, 5.0f);
    EXPECT_FLOAT_EQ(record.batteryVoltage, 1.25f);
    // The switch byte E4 has four high bits set, matching the four true flags, and its two lowest
    // bits are the display format, here 0.
    EXPECT_TRUE(record.toggle1 && record.record && record.toggle2 && record.distanceValid);
    EXPECT_FALSE(record.tapeType || record.toggle3 || record.tapeDistanceInfinite ||
                 record.convergenceInfinite);
    EXPECT_EQ(record.displayFormat, 0);

    // A wrong check byte keeps the decoded values but fails.
    std::vector<unsigned char> wrong = Good;
    wrong[15] = 0x04;
    Meta3ality checked;
    EXPECT_FALSE(parse3alityMetadata(&checked, wrong.data(), wrong.size()));
    EXPECT_FLOAT_EQ(checked.focus, 2.0f);

    // Data after the record in a longer block is not part of the check.
    std::vector<unsigned char> longer = Good;
    longer.insert(longer.end(), {0x11, 0x22, 0x33});
    EXPECT_TRUE(parse3alityMetadata(&checked, longer.data(), longer.size()));
}

TEST(Meta3ality, RefusesShortAndForeignRecords)
{
    Meta3ality record;
    record.focus = 7.0f;
    // Too short by one byte: the record is not touched, so focus keeps its 7.0.
    EXPECT_FALSE(parse3alityMetadata(&record, Good.data(), 15));
    EXPECT_FALSE(parse3alityMetadata(nullptr, Good.data(), Good.size()));
    EXPECT_EQ(record.focus, 7.0f);
    std::vector<unsigned char> foreign = Good;
    foreign[0] = 0x3F;
    EXPECT_FALSE(parse3alityMetadata(&record, foreign.data(), foreign.size()));
    // The header is stored even when it is refused; the fields after it are not.
    EXPECT_EQ(record.header, 0x3F);
    EXPECT_EQ(record.focus, 7.0f);
}

TEST(Meta3ality, InfinitiesIrisStepsAndSwitches)
{
    std::vector<unsigned char> infinite = Good;
    // FFFF marks a distance as infinite, yet the number is still decoded as 655.35.
    infinite[1] = infinite[2] = infinite[11] = infinite[12] = 0xFF;
    infinite[14] = 0x03;
    infinite = sealed(infinite);
    Meta3ality record;
    ASSERT_TRUE(parse3alityMetadata(&record, infinite.data(), infinite.size()));
    EXPECT_TRUE(record.tapeDistanceInfinite && record.convergenceInfinite);
    EXPECT_EQ(record.tapeDistance, 65535.0f / 100.0f);
    EXPECT_EQ(record.convergenceDistance, 65535.0f / 100.0f);
    EXPECT_EQ(record.displayFormat, 3);
    EXPECT_FALSE(record.toggle1 || record.record || record.toggle2 || record.tapeType || record.toggle3 ||
                 record.distanceValid);

    struct Case
    {
        unsigned char mantissa;
        unsigned char exponent;
        float iris;
    };
    // The expected values follow mantissa / 10 * 2^(exponent / 20): 14 and 10 give 1.4 * 1.4142 =
    // 1.9799. They are rounded to four decimals, hence the tolerance below.
    Case const cases[] = {{10, 20, 2.0f}, {14, 10, 1.9799f}, {10, 10, 1.4142f}, {40, 0, 4.0f}};
    for (Case const& c : cases) {
        std::vector<unsigned char> bytes = Good;
        bytes[5] = c.mantissa;
        bytes[6] = c.exponent;
        bytes = sealed(bytes);
        ASSERT_TRUE(parse3alityMetadata(&record, bytes.data(), bytes.size()));
        EXPECT_NEAR(record.iris, c.iris, 1e-4f) << int(c.mantissa) << "/" << int(c.exponent);
    }
}

TEST(Meta3ality, RunsSplitIntoWholeRecords)
{
    std::vector<boost::shared_ptr<Meta3ality>> records;
    std::vector<unsigned char> run = Good;
    run.insert(run.end(), Good.begin(), Good.end());
    // Eight bytes are too few for a third record, so they are ignored without failing the call,
    // although they look like headers.
    run.insert(run.end(), 8, 0x3E);
    EXPECT_TRUE(parse3alityMetadata(records, run.data(), run.size()));
    EXPECT_EQ(records.size(), 2u);

    // No whole record is still a success, and the records already in the vector stay.
    EXPECT_TRUE(parse3alityMetadata(records, run.data(), 15));
    EXPECT_EQ(records.size(), 2u);

    // Byte 31 is the second record's check byte. The call fails, but the first record, decoded
    // before it, remains in the vector.
    run[31] = 0x00;
    std::vector<boost::shared_ptr<Meta3ality>> some;
    EXPECT_FALSE(parse3alityMetadata(some, run.data(), 32));
    EXPECT_EQ(some.size(), 1u);
}

} // namespace
