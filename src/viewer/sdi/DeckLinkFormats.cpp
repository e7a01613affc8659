/*
 * Translates between output formats and display modes through one table, and derives frame sizes
 * from the same rows. The table's position is the output format and its mode column is the card's
 * code, so one direction is an index and the other a search. Sizes are looked up by mode, with a
 * 1920 by 1080 row standing in for a mode that has none. The functions keep no state, so they can
 * be called in any order.
 */
#include "viewer/sdi/DeckLinkFormats.h"

#include "platform/sdi/decklink/DeckLinkDisplayModes.h"

#include <array>

namespace Blackmagic {

namespace {

// The sizes are in pixels. The order of the rows in the table carries meaning: inserting or moving
// one changes the mode of every format after it.
struct ModeRow
{
    DeckLinkDisplayMode mode;
    int32_t width;
    int32_t height;
};

// Indexed by output format, 0 to 39.
constexpr std::array<ModeRow, ZarnSDI::kOutputFormatCount> kModes = {{
    {DeckLinkMode720p50, 1280, 720},     {DeckLinkMode720p5994, 1280, 720},
    {DeckLinkMode720p60, 1280, 720},     {DeckLinkMode1080p2398, 1920, 1080},
    {DeckLinkMode1080p24, 1920, 1080},   {DeckLinkMode1080p25, 1920, 1080},
    {DeckLinkMode1080p2997, 1920, 1080}, {DeckLinkMode1080p30, 1920, 1080},
    {DeckLinkMode1080p50, 1920, 1080},   {DeckLinkMode1080p5994, 1920, 1080},
    {DeckLinkMode1080p60, 1920, 1080},   {DeckLinkModeUnknown, 1920, 1080},
    {DeckLinkMode2KDCI2398, 2048, 1080}, {DeckLinkMode2KDCI24, 2048, 1080},
    {DeckLinkMode2KDCI25, 2048, 1080},   {DeckLinkModeUnknown, 1920, 1080},
    {DeckLinkMode2K2398, 2048, 1556},    {DeckLinkMode2K24, 2048, 1556},
    {DeckLinkMode2K25, 2048, 1556},      {DeckLinkMode4K2398, 3840, 2160},
    {DeckLinkMode4K24, 3840, 2160},      {DeckLinkMode4K25, 3840, 2160},
    {DeckLinkMode4K50, 3840, 2160},      {DeckLinkMode4K5994, 3840, 2160},
    {DeckLinkMode4K60, 3840, 2160},      {DeckLinkMode4KDCI2398, 4096, 2160},
    {DeckLinkMode4KDCI24, 4096, 2160},   {DeckLinkMode4KDCI25, 4096, 2160},
    {DeckLinkMode8K2398, 7680, 4320},    {DeckLinkMode8K24, 7680, 4320},
    {DeckLinkMode8K25, 7680, 4320},      {DeckLinkMode8K50, 7680, 4320},
    {DeckLinkMode8K5994, 7680, 4320},    {DeckLinkMode8K60, 7680, 4320},
    {DeckLinkMode8KDCI2398, 8192, 4320}, {DeckLinkMode8KDCI24, 8192, 4320},
    {DeckLinkMode8KDCI25, 8192, 4320},   {DeckLinkMode8KDCI30, 8192, 4320},
    {DeckLinkMode8KDCI50, 8192, 4320},   {DeckLinkMode8KDCI60, 8192, 4320},
}};

// Has the same size as the two table rows without a mode, formats 11 and 15, so those formats give
// 1920 by 1080 too.
constexpr ModeRow kUnknownMode{DeckLinkModeUnknown, 1920, 1080};

// Returns a reference to a constant with static lifetime, so callers may keep it. An unknown mode
// skips the table rows and gets the fallback.
ModeRow const& rowForMode(DeckLinkDisplayMode mode)
{
    for (ModeRow const& row : kModes) {
        if (row.mode == mode && mode != DeckLinkModeUnknown) {
            return row;
        }
    }
    return kUnknownMode;
}

} // namespace

DeckLinkPixelFormat zarnSdiPixelTypeToBlackmagicPixelFormat(ZarnSDI::PixelType pixelType)
{
    switch (pixelType) {
    case ZarnSDI::PixelRgb10Bit:
        return DeckLinkPixelFormat10BitRGB;
    case ZarnSDI::PixelYuv422_10Bit:
        return DeckLinkPixelFormat10BitYUV;
    case ZarnSDI::PixelYuv422_8Bit:
        return DeckLinkPixelFormat8BitYUV;
    // Leaves the switch to share the final return with values outside the enumeration.
    case ZarnSDI::PixelRgb8Bit:
        break;
    }
    return DeckLinkPixelFormat8BitBGRA;
}

ZarnSDI::PixelType blackmagicPixelFormatToZarnSdiPixelType(DeckLinkPixelFormat format)
{
    switch (format) {
    case DeckLinkPixelFormat10BitRGB:
        return ZarnSDI::PixelRgb10Bit;
    case DeckLinkPixelFormat10BitYUV:
        return ZarnSDI::PixelYuv422_10Bit;
    case DeckLinkPixelFormat8BitYUV:
        return ZarnSDI::PixelYuv422_8Bit;
    default:
        break;
    }
    return ZarnSDI::PixelRgb8Bit;
}

int bytesPerPixel(DeckLinkPixelFormat format)
{
    return format == DeckLinkPixelFormat8BitYUV ? 2 : 4;
}

DeckLinkDisplayMode zarnSdiVideoFormatToBlackmagicDisplayMode(ZarnSDI::OutputFormat format)
{
    // The range is checked before indexing, since operator[] on the array checks nothing. Format 3
    // gives 1080p2398; format 40 is past the end and gives the unknown mode.
    if (format < 0 || size_t(format) >= kModes.size()) {
        return DeckLinkModeUnknown;
    }
    return kModes[size_t(format)].mode;
}

ZarnSDI::OutputFormat blackmagicDisplayModeToZarnSdiOutputFormat(DeckLinkDisplayMode mode)
{
    switch (mode) {
    // Answered before the search, which would otherwise stop at row 11, the first one with an
    // unknown mode, and report format 11.
    case DeckLinkModeUnknown:
        return ZarnSDI::FormatUnknown;
    // The table has no interlaced rows, so these modes are mapped to the progressive format of the
    // same name. The mapping is one-way: converting the result back cannot give an interlaced
    // mode.
    case DeckLinkMode1080i50:
        return ZarnSDI::Format1080p50;
    case DeckLinkMode1080i5994:
        return ZarnSDI::Format1080p5994;
    case DeckLinkMode1080i60:
        return ZarnSDI::Format1080p60;
    default:
        break;
    }
    for (size_t i = 0; i < kModes.size(); ++i) {
        if (kModes[i].mode == mode) {
            return ZarnSDI::OutputFormat(i);
        }
    }
    return ZarnSDI::FormatUnknown;
}

int32_t widthForDisplayMode(DeckLinkDisplayMode mode)
{
    return rowForMode(mode).width;
}

int32_t heightForDisplayMode(DeckLinkDisplayMode mode)
{
    return rowForMode(mode).height;
}

int32_t rowBytesForDisplayMode(DeckLinkDisplayMode mode, DeckLinkPixelFormat format)
{
    int32_t const width = widthForDisplayMode(mode);
    switch (format) {
    case DeckLinkPixelFormat10BitYUV:
        // Packed 10-bit YUV comes in groups of 48 pixels in 128 bytes, and a partial group takes a
        // whole one. A width of 1920 is exactly 40 groups, 5120 bytes; 1280 needs 27 groups, 3456
        // bytes.
        return (width + 47) / 48 * 128;
    case DeckLinkPixelFormat10BitRGB:
        // Four bytes a pixel, rounded up to a multiple of 256. A width of 1920 gives 7680, which
        // is already 30 times 256 and stays as it is.
        return (width * 4 + 255) / 256 * 256;
    case DeckLinkPixelFormat8BitYUV:
        return width * 2;
    default:
        break;
    }
    return width * 4;
}

int64_t pixelCountForDisplayMode(DeckLinkDisplayMode mode)
{
    // Widening one factor first makes the multiplication itself 64-bit; 1920 by 1080 gives
    // 2073600.
    return int64_t(widthForDisplayMode(mode)) * heightForDisplayMode(mode);
}

} // namespace Blackmagic
