/*
 * Provides stateless arithmetic for effect code: an integer square root, packed and interleaved
 * RGB conversion, easing curves, a lens polynomial and a tile plan. Both buffer conversions go
 * pixel by pixel through the pack and unpack pair, which leaves byte order to two local helpers.
 * The tile plan is forwarded to the EffectsUtilities namespace.
 */
#include "imaging/core/EffectUtils.h"

#include <algorithm>

namespace Effect {

namespace {

constexpr int ftbl[33] = {0,    1,    1,    2,    2,    4,    5,     8,     11,    16,    22,
                          32,   45,   64,   90,   128,  181,  256,   362,   512,   724,   1024,
                          1448, 2048, 2896, 4096, 5792, 8192, 11585, 16384, 23170, 32768, 46340};

constexpr int ftbl2[32] = {32768, 33276, 33776, 34269, 34755, 35235, 35708, 36174, 36635, 37090, 37540,
                           37984, 38423, 38858, 39287, 39712, 40132, 40548, 40960, 41367, 41771, 42170,
                           42566, 42959, 43347, 43733, 44115, 44493, 44869, 45241, 45611, 45977};

std::uint32_t fromBigEndian(std::uint32_t stored)
{
    // Assembling the value from single bytes gives the same result on little-endian and big-endian
    // hosts.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&stored);
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

std::uint32_t toBigEndian(std::uint32_t value)
{
    std::uint32_t stored;
    auto* bytes = reinterpret_cast<unsigned char*>(&stored);
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
    return stored;
}

} // namespace

int Utils::fisqrt(int x)
{
    if (x <= 0)
        return 0;
    int bits = 0;
    for (int v = x; v > 0; v >>= 1)
        ++bits;
    // Brings the top set bit of x to bit 5; the five bits below it pick the ftbl2 entry and the
    // bit count picks the ftbl entry. For x = 100, bits is 7, normalised is 50 and the index is
    // 18, so the estimate is (40960 * 8) >> 15 = 10.
    const int normalised = bits > 6 ? x >> (bits - 6) : x << (6 - bits);
    long long root = (static_cast<long long>(ftbl2[normalised & 31]) * ftbl[bits]) >> 15;
    // The tables give an estimate within a few units; settle on the exact floor.
    while (root * root > x)
        --root;
    // The squares need 64 bits: for x = 2147483647 the root is 46340, and 46341 squared exceeds an
    // int.
    while ((root + 1) * (root + 1) <= x)
        ++root;
    return static_cast<int>(root);
}

std::uint32_t Utils::packRGB10(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // The masks make 1024 wrap to 0 rather than spill into the neighbouring channel.
    return toBigEndian(((r & 0x3FF) << 22) | ((g & 0x3FF) << 12) | ((b & 0x3FF) << 2));
}

void Utils::unpackRGB10(std::uint32_t storedWord, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b)
{
    const std::uint32_t word = fromBigEndian(storedWord);
    r = (word >> 22) & 0x3FF;
    g = (word >> 12) & 0x3FF;
    b = (word >> 2) & 0x3FF;
}

void Utils::convertRGB10Buffer_to_RGB16Buffer(const std::uint32_t* src, std::uint16_t* dst, int width,
                                              int height)
{
    if (width <= 0 || height <= 0)
        return;
    const long long pixels = static_cast<long long>(width) * height;
    for (long long i = 0; i < pixels; ++i) {
        std::uint32_t r, g, b;
        unpackRGB10(src[i], r, g, b);
        // The low six bits stay zero, so 1023 becomes 65472, not 65535.
        dst[i * 3 + 0] = static_cast<std::uint16_t>(r << 6);
        dst[i * 3 + 1] = static_cast<std::uint16_t>(g << 6);
        dst[i * 3 + 2] = static_cast<std::uint16_t>(b << 6);
    }
}

void Utils::convertRGB16Buffer_to_RGB10Buffer(const std::uint16_t* src, std::uint32_t* dst, int width,
                                              int height)
{
    if (width < 1 || height < 1)
        return;
    const long long pixels = static_cast<long long>(width) * height;
    // Truncates without rounding, which exactly undoes the shift by six in the opposite
    // conversion.
    for (long long i = 0; i < pixels; ++i)
        dst[i] = packRGB10(src[i * 3] >> 6, src[i * 3 + 1] >> 6, src[i * 3 + 2] >> 6);
}

float Utils::smoothstep(float x, float edge0, float edge1)
{
    // Descending edges reverse the ramp: with edge0 = 1 and edge1 = 0, x = 0.25 gives t = 0.75.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Utils::smootherstep(float x, float edge0, float edge1)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

float Utils::computeLensDistortion(float a, float b, float c, float d, float r)
{
    // Horner form of a*r^4 + b*r^3 + c*r^2 + d*r; with no constant term, r = 0 maps to 0.
    return (((a * r + b) * r + c) * r + d) * r;
}

std::vector<Utils::Tile> Utils::computeTiles(int width, int height, int tileWidth, int tileHeight,
                                             int overlapX, int overlapY)
{
    return ZarnImageProcessing::EffectsUtilities::computeTiles(width, height, tileWidth, tileHeight, overlapX,
                                                               overlapY);
}

} // namespace Effect
