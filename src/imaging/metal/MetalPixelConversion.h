#pragma once

#include "imaging/core/PixelType.h"

#include <cstdint>
#include <string>

namespace ZarnImageProcessing::MetalPixelConversion {

// The two values that stand for 16-bit RGB when a result is tested for being converted already.
constexpr std::uint32_t kRgb16Alias1 = 0xFFFF0000u;
constexpr std::uint32_t kRgb16Alias2 = 0x0FFF0001u;

enum class Production
{
    OneKernel,
    ByteCopy,
    Planar420,
    Uyvy422,
    V210,
};

struct Target
{
    const char* suffix; // null for the two-kernel targets
    std::uint64_t bitsPerChannel;
    std::uint64_t bitsPerPixel;
    std::uint64_t channels;
    Production production;
};

// The kernel-name prefix of a source type ("RGB16_To_" for RB6I), null when it cannot be read back.
const char* sourcePrefix(PixelType source);
// The target's row of the read-back table, null for a target it does not know (0x0FFF0001 included).
const Target* target(std::uint32_t type);
// The two aliases as RB6I, every other type as it is.
std::uint32_t normalised(std::uint32_t type);
bool isHalf(std::uint32_t type);

// Bytes, row stride and pixel size of a w × h image of the target.
std::uint64_t outputBytes(const Target& t, std::uint64_t width, std::uint64_t height);
std::uint64_t outputStride(const Target& t, std::uint64_t width);
std::uint64_t outputPixelSize(const Target& t);

// "RGB16_To_" + "BGRA8".
std::string kernelName(PixelType source, const Target& t);

} // namespace ZarnImageProcessing::MetalPixelConversion
