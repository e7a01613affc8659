/*
 * Packs four characters into a 32-bit number at compile time and defines the pixel types by such
 * numbers. The values depend on the exact letters, so changing a code changes what its type
 * compares equal to.
 */
#pragma once

#include <cstdint>

namespace ZarnImageProcessing {

// The array length of 5 is four characters plus the terminator; a literal of another length does
// not compile.
constexpr std::uint32_t fourCC(const char (&code)[5])
{
    // Going through uint8_t first stops a negative char from spreading its sign into the higher
    // bytes. "BGR8" becomes 0x42475238.
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

// Four-character pixel-type codes, first character in the most significant byte.
enum PixelType : std::uint32_t
{
    PixelType_RB6P = fourCC("RB6P"),
    PixelType_RB6I = fourCC("RB6I"),
    PixelType_BRA8 = fourCC("BRA8"),
    PixelType_BRAF = fourCC("BRAF"),
    PixelType_DP0B = fourCC("DP0B"),
    PixelType_BR12 = fourCC("BR12"),
    PixelType_BGR8 = fourCC("BGR8"),
    // Despite its letters: 8-bit R, G, B, three bytes per pixel.
    PixelType_BGRA = fourCC("BGRA"),
    PixelType_RBHF = fourCC("RBHF"),
    PixelType_RBHA = fourCC("RBHA"),
    PixelType_RW6P = fourCC("RW6P"),
    PixelType_RW2B = fourCC("RW2B"),
    PixelType_RW6B = fourCC("RW6B"),
    PixelType_RGBA = fourCC("RGBA"),
    PixelType_ARGB = fourCC("ARGB"),
    // Case counts: a small r is 0x72, a capital R 0x52.
    PixelType_r210 = fourCC("r210"),
    PixelType_RGBF = fourCC("RGBF"),
    PixelType_4446 = fourCC("4446"),
    PixelType_4447 = fourCC("4447"),
    PixelType_v210 = fourCC("v210"),
    PixelType_4448 = fourCC("4448"),
    PixelType_4449 = fourCC("4449"),
    PixelType_420P = fourCC("420P"),
    PixelType_422I = fourCC("422I")
};

} // namespace ZarnImageProcessing
