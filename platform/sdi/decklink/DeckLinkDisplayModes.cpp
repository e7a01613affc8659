/*
 * Answers from fixed data what picture a display mode carries and how a frame in a given pixel
 * format is laid out. Modes are looked up in one constant table, pixel formats in two switches
 * that cover the same four formats. No function keeps state, and an unknown code yields an empty
 * or neutral result instead of an error.
 */
#include "platform/sdi/decklink/DeckLinkDisplayModes.h"

#include <array>

namespace SdiSim {

namespace {

// The array size is written out: an extra row fails to compile, while a missing one leaves a
// zero-filled entry that a lookup of code 0 would match. Interlaced rows hold frames per second,
// not fields, so 1080i50 is 25/1.
constexpr std::array<DeckLinkDisplayModeInfo, 41> kModes{{
    {DeckLinkMode720p50, 1280, 720, 50, 1},
    {DeckLinkMode720p5994, 1280, 720, 60000, 1001},
    {DeckLinkMode720p60, 1280, 720, 60, 1},
    {DeckLinkMode1080p2398, 1920, 1080, 24000, 1001},
    {DeckLinkMode1080p24, 1920, 1080, 24, 1},
    {DeckLinkMode1080p25, 1920, 1080, 25, 1},
    {DeckLinkMode1080p2997, 1920, 1080, 30000, 1001},
    {DeckLinkMode1080p30, 1920, 1080, 30, 1},
    {DeckLinkMode1080p50, 1920, 1080, 50, 1},
    {DeckLinkMode1080p5994, 1920, 1080, 60000, 1001},
    {DeckLinkMode1080p60, 1920, 1080, 60, 1},
    {DeckLinkMode1080i50, 1920, 1080, 25, 1},
    {DeckLinkMode1080i5994, 1920, 1080, 30000, 1001},
    {DeckLinkMode1080i60, 1920, 1080, 30, 1},
    {DeckLinkMode2KDCI2398, 2048, 1080, 24000, 1001},
    {DeckLinkMode2KDCI24, 2048, 1080, 24, 1},
    {DeckLinkMode2KDCI25, 2048, 1080, 25, 1},
    {DeckLinkMode2K2398, 2048, 1556, 24000, 1001},
    {DeckLinkMode2K24, 2048, 1556, 24, 1},
    {DeckLinkMode2K25, 2048, 1556, 25, 1},
    {DeckLinkMode4K2398, 3840, 2160, 24000, 1001},
    {DeckLinkMode4K24, 3840, 2160, 24, 1},
    {DeckLinkMode4K25, 3840, 2160, 25, 1},
    {DeckLinkMode4K50, 3840, 2160, 50, 1},
    {DeckLinkMode4K5994, 3840, 2160, 60000, 1001},
    {DeckLinkMode4K60, 3840, 2160, 60, 1},
    {DeckLinkMode4KDCI2398, 4096, 2160, 24000, 1001},
    {DeckLinkMode4KDCI24, 4096, 2160, 24, 1},
    {DeckLinkMode4KDCI25, 4096, 2160, 25, 1},
    {DeckLinkMode8K2398, 7680, 4320, 24000, 1001},
    {DeckLinkMode8K24, 7680, 4320, 24, 1},
    {DeckLinkMode8K25, 7680, 4320, 25, 1},
    {DeckLinkMode8K50, 7680, 4320, 50, 1},
    {DeckLinkMode8K5994, 7680, 4320, 60000, 1001},
    {DeckLinkMode8K60, 7680, 4320, 60, 1},
    {DeckLinkMode8KDCI2398, 8192, 4320, 24000, 1001},
    {DeckLinkMode8KDCI24, 8192, 4320, 24, 1},
    {DeckLinkMode8KDCI25, 8192, 4320, 25, 1},
    {DeckLinkMode8KDCI30, 8192, 4320, 30, 1},
    {DeckLinkMode8KDCI50, 8192, 4320, 50, 1},
    {DeckLinkMode8KDCI60, 8192, 4320, 60, 1},
}};

} // namespace

std::optional<DeckLinkDisplayModeInfo> deckLinkDisplayModeInfo(DeckLinkDisplayMode mode)
{
    for (auto const& info : kModes) {
        if (info.mode == mode) {
            return info;
        }
    }
    return std::nullopt;
}

// A format added here also needs a case in deckLinkRowBytes, or its layout is known while its row
// size stays 0.
PixelLayout deckLinkPixelLayout(DeckLinkPixelFormat format)
{
    switch (format) {
    case DeckLinkPixelFormat8BitYUV:
        return PixelLayout::Uyvy8;
    case DeckLinkPixelFormat10BitYUV:
        return PixelLayout::V210;
    case DeckLinkPixelFormat8BitBGRA:
        return PixelLayout::Bgra8;
    case DeckLinkPixelFormat10BitRGB:
        return PixelLayout::R210;
    default:
        return PixelLayout::Unknown;
    }
}

uint32_t deckLinkRowBytes(DeckLinkPixelFormat format, uint32_t width)
{
    switch (format) {
    case DeckLinkPixelFormat8BitYUV:
        return width * 2;
    case DeckLinkPixelFormat10BitYUV:
        // Rows grow in blocks of 48 pixels and 128 bytes, a started block counting whole: width
        // 1280 gives 27 blocks, 3456 bytes.
        return (width + 47) / 48 * 128;
    case DeckLinkPixelFormat8BitBGRA:
        return width * 4;
    case DeckLinkPixelFormat10BitRGB:
        // Four bytes per pixel, rounded up to a multiple of 256: width 1920 stays at 7680, width
        // 100 goes from 400 to 512.
        return (width * 4 + 255) / 256 * 256;
    default:
        return 0;
    }
}

std::string fourCCString(uint32_t code)
{
    // Four characters and the terminator that the conversion to std::string relies on.
    char text[5];
    fourCCText(code, text);
    return text;
}

} // namespace SdiSim
