/*
 * Checks the texel conversions of the Metal layer against independent answers: Imath for halves,
 * hand-written byte tables for a few formats, and the one-channel 8-bit format for the
 * four-channel ones. No test needs a device or a queue, since the functions work on plain memory.
 * Comparisons are exact, in bits or bytes, so a change in rounding shows up even where the picture
 * would look the same.
 */
#include "platform/metal/PixelFormat.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(PixelFormatTest, HalfConversionAgreesWithImathBitForBit)
{
    // Every half converts to the float Imath gives, and back to itself.
    for (uint32_t bits = 0; bits < 0x10000; ++bits) {
        Imath::half reference;
        reference.setBits(uint16_t(bits));
        const float value = MTL::halfToFloat(uint16_t(bits));
        // NaNs need only stay NaN: their payload bits are not compared, nor is the way back to a
        // half.
        if (reference.isNan()) {
            EXPECT_TRUE(std::isnan(value)) << bits;
            continue;
        }
        // Compared as bits because == on floats would take -0 for +0.
        ASSERT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(float(reference))) << bits;
        ASSERT_EQ(MTL::floatToHalf(value), uint16_t(bits)) << bits;
    }
    // Floats between halves round as Imath rounds them (to nearest, ties to even).
    uint64_t differing = 0;
    // The step is odd, so the low mantissa bits vary too, and about a million floats are tried.
    // The bound stops short of the point where adding 4093 would wrap to 0 and loop for ever.
    for (uint32_t bits = 0; bits < 0xFFFFFFFFu - 4093; bits += 4093) {
        const float value = std::bit_cast<float>(bits);
        if (std::isnan(value))
            continue;
        // Counted, not asserted one by one, so that a wrong rounding rule gives one failure and
        // not thousands.
        differing += MTL::floatToHalf(value) != Imath::half(value).bits();
    }
    EXPECT_EQ(differing, 0u);
}

TEST(PixelFormatTest, TexelsDecodeAndEncodeByFormat)
{
    struct Case
    {
        MTL::PixelFormat format;
        uint32_t bytesPerPixel;
        std::vector<uint8_t> bytes;
        MTL::Float4 value;
    };
    // Bytes stand in memory order: {0, 51, 255, 102} in BGRA is blue 0, green 51/255 = 0.2, red 1,
    // alpha 0.4. Wider channels are little-endian, so {0, 1} is 256. Channels a format lacks
    // decode as 0, and alpha as 1.
    const Case cases[] = {
        {MTL::PixelFormat::R8Unorm, 1, {255}, {1.0f, 0.0f, 0.0f, 1.0f}},
        {MTL::PixelFormat::BGRA8Unorm, 4, {0, 51, 255, 102}, {1.0f, 0.2f, 0.0f, 0.4f}},
        {MTL::PixelFormat::RGBA8Unorm, 4, {255, 51, 0, 102}, {1.0f, 0.2f, 0.0f, 0.4f}},
        {MTL::PixelFormat::RGBA16Uint, 8, {1, 0, 2, 0, 0, 1, 0xFF, 0xFF}, {1.0f, 2.0f, 256.0f, 65535.0f}},
        {MTL::PixelFormat::R16Float, 2, {0x00, 0x3C}, {1.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint64_t(c.format));
        EXPECT_EQ(MTL::pixelFormatInfo(c.format).bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(MTL::decodeTexel(c.format, c.bytes.data()), c.value);
        // The filler differs from the expected bytes, so one left unwritten is noticed.
        std::vector<uint8_t> encoded(c.bytesPerPixel, 0xEE);
        MTL::encodeTexel(c.format, c.value, encoded.data());
        EXPECT_EQ(encoded, c.bytes);
    }
    EXPECT_EQ(MTL::pixelFormatInfo(MTL::PixelFormat::RGBA32Float).bytesPerPixel, 16u);
    EXPECT_EQ(MTL::pixelFormatInfo(MTL::PixelFormat(71)).bytesPerPixel, 0u);
}

TEST(PixelFormatTest, EncodingClampsToTheFormatsRange)
{
    uint8_t unorm[4];
    // 0.5 × 255 = 127.5 rounds up to 128; NaN becomes 0.
    MTL::encodeTexel(MTL::PixelFormat::RGBA8Unorm, {-1.0f, 2.0f, std::nanf(""), 0.5f}, unorm);
    EXPECT_EQ(std::vector<uint8_t>(unorm, unorm + 4), (std::vector<uint8_t>{0, 255, 0, 128}));
    uint16_t integer;
    MTL::encodeTexel(MTL::PixelFormat::R16Uint, {70000.0f, 0, 0, 0}, &integer);
    EXPECT_EQ(integer, 65535);
    // The largest finite half is 65504, so a million becomes infinity, not a clamped number.
    EXPECT_EQ(MTL::floatToHalf(1.0e6f), 0x7C00);
    EXPECT_EQ(MTL::floatToHalf(-std::numeric_limits<float>::infinity()), 0xFC00);
}

// Four 8-bit channels take a path of their own; each channel must read and round as the one-channel
// format does, ties and the values either side of them included.
TEST(PixelFormatTest, FourByteTexelsRoundAsOneByteTexelsDo)
{
    std::vector<float> values;
    for (int k = 0; k < 256; ++k) {
        // Halfway between two byte values, where the smallest error flips the result. For k = 255
        // it lies above 1 and is clamped.
        const float tie = (float(k) + 0.5f) / 255.0f;
        values.insert(values.end(),
                      {tie, std::nextafter(tie, 0.0f), std::nextafter(tie, 2.0f), float(k) / 255.0f});
    }
    for (int i = 0; i <= 20000; ++i)
        values.push_back(-0.1f + 1.2f * float(i) / 20000.0f);
    values.insert(values.end(), {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY, -0.0f, 1e30f, -1e-30f,
                                 std::numeric_limits<float>::denorm_min(), std::nextafter(1.0f, 2.0f),
                                 std::nextafter(1.0f, 0.0f), std::nanf("")});
    for (const MTL::PixelFormat format : {MTL::PixelFormat::BGRA8Unorm, MTL::PixelFormat::RGBA8Unorm}) {
        SCOPED_TRACE(uint64_t(format));
        const bool bgra = format == MTL::PixelFormat::BGRA8Unorm;
        // The window moves by one value, so apart from the ends each value passes through all four
        // channels.
        for (size_t i = 0; i + 3 < values.size(); ++i) {
            const MTL::Float4 value{values[i], values[i + 1], values[i + 2], values[i + 3]};
            uint8_t four[4];
            MTL::encodeTexel(format, value, four);
            for (int c = 0; c < 4; ++c) {
                uint8_t one = 0;
                MTL::encodeTexel(MTL::PixelFormat::R8Unorm, {value[size_t(c)], 0, 0, 0}, &one);
                // BGRA swaps only red and blue: channel 0 is at byte 2, 1 at 1, 2 at 0, and alpha
                // stays at 3.
                const int at = bgra && c < 3 ? 2 - c : c;
                ASSERT_EQ(four[at], one) << "value " << value[size_t(c)] << " channel " << c;
            }
        }
        // A row written at once holds what texels written one by one hold.
        std::vector<MTL::Float4> row;
        for (size_t i = 0; i + 3 < values.size(); ++i)
            row.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
        // Different fillers, so a byte that neither path writes still makes the rows differ.
        std::vector<uint8_t> atOnce(row.size() * 4, 0xEE), oneByOne(row.size() * 4, 0x11);
        MTL::encodeTexels(MTL::pixelFormatInfo(format), row.data(), row.size(), atOnce.data());
        for (size_t i = 0; i < row.size(); ++i)
            MTL::encodeTexel(format, row[i], oneByOne.data() + 4 * i);
        EXPECT_EQ(atOnce, oneByOne);
        for (int b = 0; b < 256; ++b) {
            const uint8_t four[4] = {uint8_t(b), uint8_t(255 - b), uint8_t(b ^ 0x5A), uint8_t(b / 2)};
            const MTL::Float4 got = MTL::decodeTexel(format, four);
            // Each value is the division itself, to the bit.
            EXPECT_EQ(MTL::decodeTexel(MTL::PixelFormat::R8Unorm, &four[0])[0], float(b) / 255.0f);
            for (int c = 0; c < 4; ++c) {
                const int at = bgra && c < 3 ? 2 - c : c;
                EXPECT_EQ(got[size_t(c)], MTL::decodeTexel(MTL::PixelFormat::R8Unorm, &four[at])[0]);
            }
        }
    }
}

} // namespace
