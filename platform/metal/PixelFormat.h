#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace MTL {

// The pixel formats the CPU device can hold in a texture, with Metal's numbers.
enum class PixelFormat : uint64_t
{
    Invalid = 0,
    R8Unorm = 10,
    R16Unorm = 20,
    R16Uint = 23,
    R16Float = 25,
    R32Uint = 53,
    R32Float = 55,
    RGBA8Unorm = 70,
    BGRA8Unorm = 80,
    RGBA16Unorm = 110,
    RGBA16Uint = 113,
    RGBA16Float = 115,
    RGBA32Uint = 123,
    RGBA32Float = 125,
};

enum class PixelComponent
{
    Unorm,
    Uint,
    Float,
};

struct PixelFormatInfo
{
    uint32_t bytesPerPixel = 0; // 0 for a format the device does not support
    uint32_t channels = 0;
    uint32_t bytesPerChannel = 0;
    PixelComponent component = PixelComponent::Unorm;
    bool bgra = false; // B, G, R, A in memory
};

PixelFormatInfo pixelFormatInfo(PixelFormat format);

// Texels as a kernel sees them: four floats R, G, B, A (unorm formats normalised to 0..1, integer formats
// as their integer value); channels a format lacks read as 0, alpha as 1.
using Float4 = std::array<float, 4>;

// v / 255 for every 8-bit unorm value, made by the compiler with the same correctly rounded division: a
// texel read then costs loads rather than four divisions.
inline constexpr std::array<float, 256> kUnorm8 = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = float(i) / 255.0f;
    return t;
}();

Float4 decodeTexel(PixelFormat format, const void* texel);
// Unorm and integer values are clamped to the format's range and rounded to nearest.
void encodeTexel(PixelFormat format, const Float4& value, void* texel);
// The same for a format looked up once, as the per-texel loops do.
Float4 decodeOtherTexel(const PixelFormatInfo& info, const void* texel);
// Four 8-bit unorm channels, what every drawable and video frame holds, are read in line.
inline Float4 decodeTexel(const PixelFormatInfo& info, const void* texel)
{
    if (info.channels == 4 && info.bytesPerChannel == 1 && info.component == PixelComponent::Unorm) {
        const auto* bytes = static_cast<const unsigned char*>(texel);
        const int r = info.bgra ? 2 : 0;
        return {kUnorm8[bytes[r]], kUnorm8[bytes[1]], kUnorm8[bytes[2 - r]], kUnorm8[bytes[3]]};
    }
    return decodeOtherTexel(info, texel);
}
void encodeTexel(const PixelFormatInfo& info, const Float4& value, void* texel);
// Neighbouring texels of a row, each as encodeTexel writes it.
void encodeTexels(const PixelFormatInfo& info, const Float4* values, size_t count, void* texels);

// IEEE half precision, rounded to nearest even.
float halfToFloat(uint16_t half);
uint16_t floatToHalf(float value);

} // namespace MTL
