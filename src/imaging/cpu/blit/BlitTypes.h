#pragma once

#include <cstdint>
#include <string>

// The raster layer under the burn-in and watermark overlays: plain types and functions, no global state.
namespace Blit {

// Alpha, red, green, blue, each meant to lie in 0 to 1.
struct BlitColor
{
    float a = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// The target of text drawing: an ARGB16 overlay, four samples per pixel (alpha first), rows packed.
struct BlitBuffer
{
    int format = 1;
    std::uint16_t* data = nullptr;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

struct BlitSize
{
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// May be negative: the compositors clip.
struct BlitPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The layout of the frame an overlay is blended into.
enum BlitPixelType : int
{
    BGRA8 = 0,
    RGB16 = 1,
    HALF = 2
};

enum BlitStatus : int
{
    Success = 0,
    InvalidClip = 1,
    NotOnThisFrame = 2,
    InvalidFrame = 3,
    SizeMismatch = 5,
    InvalidPixelType = 6,
    InvalidFont = 7
};

// Overlay fonts: files of the font folder (1, 2, 3, 4, 7) or built-in faces (5, 6, 8); any other number
// opens the built-in face of 6.
enum BlitRegionFont : int
{
    LetterGothic = 1,
    Monaco = 2,
    Courier = 3,
    LucidaType = 4,
    AndaleMono = 5,
    OCRA = 6,
    OratorStd = 7,
    DejaVuSansMono = 8
};

std::string getStatusString(BlitStatus status);

// One 16-bit overlay sample of a colour component: trunc(component × 65535), the component held to 0..1.
inline std::uint16_t toSample(float component)
{
    const float c = component < 0.0f ? 0.0f : (component > 1.0f ? 1.0f : component);
    return static_cast<std::uint16_t>(c * 65535.0f);
}

} // namespace Blit
