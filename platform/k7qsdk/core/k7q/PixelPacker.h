// The decoder's output pixel types: geometry checks and the packing of developed rows (host order,
// little-endian, except the big-endian DP0B word and the MSB-first BR12 bit stream).
#pragma once

#include "k7q/ColourPipeline.h"
#include "k7q/Status.h"

#include <cstddef>
#include <cstdint>

namespace k7q {

constexpr uint32_t fourcc(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

namespace pixel {
constexpr uint32_t RB6I = fourcc("RB6I"); // u16 R, G, B
constexpr uint32_t RB6P = fourcc("RB6P"); // three u16 planes
constexpr uint32_t BRA8 = fourcc("BRA8"); // B, G, R, 255
constexpr uint32_t BGR8 = fourcc("BGR8");
constexpr uint32_t DP0B = fourcc("DP0B"); // big-endian word, 10 bits each from bit 31
constexpr uint32_t BR12 = fourcc("BR12"); // 36-bit RGB, MSB first
constexpr uint32_t RBHF = fourcc("RBHF"); // half floats of the output transform, unclamped
constexpr uint32_t RBHA = fourcc("RBHA"); // half floats, linear ACES AP0
constexpr uint32_t RW6P = fourcc("RW6P"); // raw hand-off of the asynchronous decoders
} // namespace pixel

struct OutputBuffer
{
    uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t bytesPerRow = 0;
    uint32_t pixelType = pixel::RB6I;
    int width = 0;
    int height = 0;
};

class PixelPacker
{
public:
    // True for the developed types (every type above but RW6P).
    static bool isDevelopedType(uint32_t pixelType);
    static uint64_t minimumBytesPerRow(uint32_t pixelType, int width);
    // Rows of bytesPerRow the buffer holds: three planes of `height` rows for RB6P.
    static uint64_t rowCount(uint32_t pixelType, int height);
    // InvalidPixelType, InvalidBuffer (null or smaller than rows x bytesPerRow) or InvalidBytesPerRow.
    static DecodeStatus check(const OutputBuffer& out);
    static OutputEncoding encodingOf(uint32_t pixelType);

    // Writes output row y from `width` interleaved developed RGB floats.
    static void packRow(const OutputBuffer& out, int y, const float* rgb);
    // Writes the n pixels of output row y from column x0 on from three planes of n developed values, as
    // packRow would write them.
    static void packPlanes(const OutputBuffer& out, int y, int x0, const PlanarRow& rgb, int n);

    static uint16_t floatToHalf(float f);
    static float halfToFloat(uint16_t h);
};

} // namespace k7q
