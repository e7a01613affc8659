#pragma once

#include <array>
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

Float4 decodeTexel(PixelFormat format, const void* texel);
// Unorm and integer values are clamped to the format's range and rounded to nearest.
void encodeTexel(PixelFormat format, const Float4& value, void* texel);
// The same for a format looked up once, as the per-texel loops do.
Float4 decodeTexel(const PixelFormatInfo& info, const void* texel);
void encodeTexel(const PixelFormatInfo& info, const Float4& value, void* texel);

// IEEE half precision, rounded to nearest even.
float halfToFloat(uint16_t half);
uint16_t floatToHalf(float value);

} // namespace MTL
