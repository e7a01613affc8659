// Output packing: byte layouts of every developed pixel type and the buffer checks.
#include "k7q/PixelPacker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

using k7q::PixelPacker;
namespace px = k7q::pixel;

namespace {

// Packs one pixel into a buffer of exactly the size PixelPacker asks for, where a bytesPerRow of 0
// picks the type's minimum. Every byte starts as 0xEE, so one that packRow does not write shows up
// when a caller compares the whole buffer.
std::vector<uint8_t> packOne(uint32_t type, const float rgb[3], uint64_t bytesPerRow = 0)
{
    k7q::OutputBuffer out;
    out.pixelType = type;
    out.width = 1;
    out.height = 1;
    out.bytesPerRow = bytesPerRow ? bytesPerRow : PixelPacker::minimumBytesPerRow(type, 1);
    // rowCount counts the rows of all planes: one RB6P pixel needs three rows of two bytes, the
    // same six bytes as one interleaved RB6I pixel.
    std::vector<uint8_t> buf(PixelPacker::rowCount(type, 1) * out.bytesPerRow, 0xEE);
    out.data = buf.data();
    out.size = buf.size();
    EXPECT_EQ(PixelPacker::check(out), k7q::DecodeStatus::Ok);
    PixelPacker::packRow(out, 0, rgb);
    return buf;
}

} // namespace

TEST(PixelPackerTest, LayoutsOfEveryDevelopedType)
{
    // The 0.5 falls halfway between two codes at every integer depth and is expected to round up:
    // 127.5 to 0x80, 511.5 to 512, 2047.5 to 0x800 and 32767.5 to 0x8000.
    const float rgb[3] = {1.0f, 0.5f, 0.0f};
    EXPECT_EQ(packOne(px::RB6I, rgb), (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00}));
    EXPECT_EQ(packOne(px::RB6P, rgb), (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00}));
    // Blue comes first, and the fourth byte is filled with 0xFF although the input has only three
    // channels.
    EXPECT_EQ(packOne(px::BRA8, rgb), (std::vector<uint8_t>{0x00, 0x80, 0xFF, 0xFF}));
    EXPECT_EQ(packOne(px::BGR8, rgb), (std::vector<uint8_t>{0x00, 0x80, 0xFF}));
    // R 1023 in bits 31-22, G 512 in 21-12, B 0 in 11-2, big-endian.
    const uint32_t word = (1023u << 22) | (512u << 12);
    // The word is 0xFFE00000, so the bytes expected are FF E0 00 00.
    EXPECT_EQ(packOne(px::DP0B, rgb), (std::vector<uint8_t>{uint8_t(word >> 24), uint8_t(word >> 16),
                                                            uint8_t(word >> 8), uint8_t(word)}));
    // 12-bit FFF, 800, 000 MSB first: FF F8 00 00 0(0); one pixel rounds up to 5 bytes.
    EXPECT_EQ(packOne(px::BR12, rgb), (std::vector<uint8_t>{0xFF, 0xF8, 0x00, 0x00, 0x00}));
    // Half floats 1.0 = 0x3C00, 0.5 = 0x3800, 0 = 0, little-endian.
    EXPECT_EQ(packOne(px::RBHF, rgb), (std::vector<uint8_t>{0x00, 0x3C, 0x00, 0x38, 0x00, 0x00}));
}

TEST(PixelPackerTest, PlanarRowsGoToThreePlanesAndPaddingIsLeftAlone)
{
    k7q::OutputBuffer out;
    out.pixelType = px::RB6P;
    out.width = 2;
    out.height = 2;
    out.bytesPerRow = 6; // 4 used + 2 padding
    // Three planes of two rows of six bytes. Row y of plane c starts at c * 12 + y * 6, which is
    // where the offsets below come from.
    std::vector<uint8_t> buf(3 * 2 * 6, 0xEE);
    out.data = buf.data();
    out.size = buf.size();
    // A red pixel followed by a green one, so a swapped plane or column puts 0xFF in the wrong
    // place.
    const float row[6] = {1, 0, 0, 0, 1, 0};
    PixelPacker::packRow(out, 1, row);
    EXPECT_EQ(buf[6], 0xFF);          // R plane, row 1, x 0
    EXPECT_EQ(buf[12 + 6 + 2], 0xFF); // G plane, row 1, x 1
    EXPECT_EQ(buf[24 + 6], 0x00);     // B plane, row 1, x 0
    EXPECT_EQ(buf[6 + 4], 0xEE);      // padding untouched
    EXPECT_EQ(buf[0], 0xEE);          // row 0 untouched
}

TEST(PixelPackerTest, RunsOfPlanesPackAsTheWholeRowInEitherOrder)
{
    // Runs that start and end at odd columns, where a BR12 byte holds the ends of two pixels, packed left
    // to right and right to left, against the whole interleaved row.
    constexpr int w = 13;
    std::vector<float> rgb(3 * w), planes[3];
    // The values run from -0.1 to about 1.011, so both ends of the range are passed. Index 7, the
    // green of column 2, is NaN, which both packing routes must turn into the same bytes.
    for (int i = 0; i < 3 * w; ++i)
        rgb[i] = i == 7 ? std::nanf("") : float((i * 37) % 41) / 36.0f - 0.1f;
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < w; ++x)
            planes[c].push_back(rgb[3 * x + c]);
    // Half-open column ranges that cover 0 to 13 without gaps. A BR12 pixel takes 36 bits, so
    // column 1 starts in the middle of byte 4 and that byte is shared by the first two runs.
    const std::pair<int, int> runs[] = {{0, 1}, {1, 4}, {4, 5}, {5, 12}, {12, 13}};
    for (const uint32_t type :
         {px::RB6I, px::RB6P, px::BRA8, px::BGR8, px::DP0B, px::BR12, px::RBHF, px::RBHA})
        for (const bool backwards : {false, true}) {
            k7q::OutputBuffer out;
            out.pixelType = type;
            out.width = w;
            out.height = 2;
            // The two spare bytes per row, and row 0, which is not packed, stay 0xEE in both
            // buffers unless one route strays into them.
            out.bytesPerRow = PixelPacker::minimumBytesPerRow(type, w) + 2;
            std::vector<uint8_t> want(PixelPacker::rowCount(type, 2) * out.bytesPerRow, 0xEE), got = want;
            out.size = want.size();
            out.data = want.data();
            PixelPacker::packRow(out, 1, rgb.data());
            out.data = got.data();
            for (int r = 0; r < int(std::size(runs)); ++r) {
                // Going right to left, a run ends in a byte whose other half its right neighbour
                // has already filled, so packPlanes has to keep that half.
                const auto [x0, x1] = runs[backwards ? std::size(runs) - 1 - r : r];
                // The plane pointers already point at the run's first column; x0 only tells where
                // in the output row the run goes.
                PixelPacker::packPlanes(out, 1, x0, {{&planes[0][x0], &planes[1][x0], &planes[2][x0]}},
                                        x1 - x0);
            }
            EXPECT_EQ(got, want) << std::hex << type << (backwards ? " right to left" : " left to right");
        }
}

TEST(PixelPackerTest, ChecksAnswerTheDecodeStatuses)
{
    // Exactly enough for 100 by 10 pixels at six bytes each, so one byte less in size or stride
    // has to be refused.
    std::vector<uint8_t> buf(100 * 6 * 10);
    struct Case
    {
        uint32_t type;
        uint8_t* data;
        uint64_t size, bytesPerRow;
        // The status tells a bad stride from a bad buffer. BR12 needs 100 * 36 / 8 = 450 bytes a
        // row, and planar RB6P needs 3 * 10 * 200 bytes in total. The last stride times ten rows
        // does not fit in 64 bits, and it must be reported as a stride error, not wrap into a size
        // that seems to fit.
        k7q::DecodeStatus want;
    } cases[] = {
        {px::RB6I, buf.data(), buf.size(), 600, k7q::DecodeStatus::Ok},
        {px::RW6P, buf.data(), buf.size(), 600, k7q::DecodeStatus::InvalidPixelType},
        {0x12345678, buf.data(), buf.size(), 600, k7q::DecodeStatus::InvalidPixelType},
        {px::RB6I, nullptr, buf.size(), 600, k7q::DecodeStatus::InvalidBuffer},
        {px::RB6I, buf.data(), buf.size(), 599, k7q::DecodeStatus::InvalidBytesPerRow},
        {px::RB6I, buf.data(), 5999, 600, k7q::DecodeStatus::InvalidBuffer},
        {px::RB6P, buf.data(), 3 * 10 * 200 - 1, 200, k7q::DecodeStatus::InvalidBuffer},
        {px::BR12, buf.data(), buf.size(), 450, k7q::DecodeStatus::Ok},
        {px::BR12, buf.data(), buf.size(), 449, k7q::DecodeStatus::InvalidBytesPerRow},
        {px::RB6I, buf.data(), buf.size(), ~uint64_t(0) / 4, k7q::DecodeStatus::InvalidBytesPerRow},
    };
    for (const Case& c : cases) {
        k7q::OutputBuffer out;
        out.pixelType = c.type;
        out.data = c.data;
        out.size = c.size;
        out.bytesPerRow = c.bytesPerRow;
        out.width = 100;
        out.height = 10;
        EXPECT_EQ(PixelPacker::check(out), c.want)
            << std::hex << c.type << std::dec << " " << c.size << " " << c.bytesPerRow;
    }
}

TEST(PixelPackerTest, HalfFloatsRoundToNearestEven)
{
    // The edges of the half format: 65504 is the largest finite value, 70000 overflows to
    // infinity, 0x0001 is the smallest subnormal and 0x0400 the smallest normal. 1.00048828 lies
    // midway between 0x3C00 and 0x3C01 and goes to the even one.
    const struct
    {
        float f;
        uint16_t h;
    } cases[] = {{0.0f, 0x0000},       {-0.0f, 0x8000},      {1.0f, 0x3C00},          {-2.0f, 0xC000},
                 {65504.0f, 0x7BFF},   {70000.0f, 0x7C00},   {5.9604645e-8f, 0x0001}, {6.1035156e-5f, 0x0400},
                 {1.0009766f, 0x3C01}, {1.00048828f, 0x3C00} /* tie to even */};
    for (const auto& c : cases) {
        EXPECT_EQ(PixelPacker::floatToHalf(c.f), c.h) << c.f;
        // Finite halves must survive the trip to float and back bit for bit, the sign of -0
        // included. An exponent of all ones, here the infinity, is left out.
        if ((c.h & 0x7C00) != 0x7C00) {
            EXPECT_EQ(PixelPacker::floatToHalf(PixelPacker::halfToFloat(c.h)), c.h);
        }
    }
}
