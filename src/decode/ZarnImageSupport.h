// Arithmetic that the image buffer's sources (layout, fit, blit) share.
#pragma once

#include <cstdint>

namespace ZarnImageSupport {

// Image blocks start and grow in whole pages.
constexpr std::uint64_t kAlign = 4096;

inline std::uint64_t roundUp(std::uint64_t value, std::uint64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

inline unsigned short swap16(unsigned short value)
{
    return static_cast<unsigned short>((value >> 8) | (value << 8));
}

} // namespace ZarnImageSupport
