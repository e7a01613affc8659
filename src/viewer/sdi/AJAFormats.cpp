/*
 * Translates pixel types, video formats and frame rates between the SDI model and the NTV2 codes,
 * and works out frame sizes. One table indexed by output format serves both directions of the
 * video format conversion: forwards it is a bounds-checked lookup, backwards a linear search.
 * Unknown video formats come back as an unknown code, while unknown pixel types throw. The
 * functions keep no state, so they can be called in any order and from any thread.
 */
#include "viewer/sdi/AJAFormats.h"

#include "platform/sdi/ntv2/NTV2Formats.h"

#include <array>

namespace AJA {

namespace {

// The card codes of one output format, for progressive and for segmented-frame (PsF) output.
struct FormatRow
{
    NTV2VideoFormat progressive;
    NTV2VideoFormat segmented;
};

// Fills the gaps in the table so that later rows keep their index.
constexpr FormatRow kNone{NTV2_FORMAT_UNKNOWN, NTV2_FORMAT_UNKNOWN};

// For formats with a single code here: asking for PsF then gives the same code as asking for
// progressive.
constexpr FormatRow same(NTV2VideoFormat format)
{
    return {format, format};
}

// Indexed by output format, 0 to 27; the formats above have no NTV2 code.
constexpr std::array<FormatRow, 28> kFormats = {{
    same(NTV2_FORMAT_720p_5000),
    same(NTV2_FORMAT_720p_5994),
    same(NTV2_FORMAT_720p_6000),
    {NTV2_FORMAT_1080p_2398, NTV2_FORMAT_1080psf_2398},
    {NTV2_FORMAT_1080p_2400, NTV2_FORMAT_1080psf_2400},
    {NTV2_FORMAT_1080p_2500, NTV2_FORMAT_1080psf_2500_2},
    {NTV2_FORMAT_1080p_2997, NTV2_FORMAT_1080psf_2997_2},
    {NTV2_FORMAT_1080p_3000, NTV2_FORMAT_1080psf_3000_2},
    same(NTV2_FORMAT_1080p_5000_B),
    same(NTV2_FORMAT_1080p_5994_B),
    same(NTV2_FORMAT_1080p_6000_B),
    kNone,
    kNone,
    kNone,
    kNone,
    same(NTV2_FORMAT_2K_1500),
    same(NTV2_FORMAT_2K_2398),
    same(NTV2_FORMAT_2K_2400),
    same(NTV2_FORMAT_2K_2500),
    {NTV2_FORMAT_4x1920x1080p_2398, NTV2_FORMAT_4x1920x1080psf_2398},
    {NTV2_FORMAT_4x1920x1080p_2400, NTV2_FORMAT_4x1920x1080psf_2400},
    same(NTV2_FORMAT_4x1920x1080p_2500),
    kNone,
    kNone,
    kNone,
    {NTV2_FORMAT_4x2048x1080p_2398, NTV2_FORMAT_4x2048x1080psf_2398},
    {NTV2_FORMAT_4x2048x1080p_2400, NTV2_FORMAT_4x2048x1080psf_2400},
    {NTV2_FORMAT_4x2048x1080p_2500, NTV2_FORMAT_4x2048x1080psf_2500},
}};

} // namespace

NTV2FrameBufferFormat zarnSdiPixelTypeToAJABufferformat(ZarnSDI::PixelType pixelType)
{
    switch (pixelType) {
    case ZarnSDI::PixelRgb10Bit:
        return NTV2_FBF_10BIT_DPX;
    case ZarnSDI::PixelRgb8Bit:
        return NTV2_FBF_24BIT_BGR;
    case ZarnSDI::PixelYuv422_10Bit:
        return NTV2_FBF_10BIT_YCBCR;
    case ZarnSDI::PixelYuv422_8Bit:
        return NTV2_FBF_8BIT_YCBCR;
    }
    // A PixelType cast from an integer can hold a value outside the four cases, so the function
    // has to end in a throw.
    throw InvalidPixelTypeException("Invalid Pixel Type.  Supported Pixel types are 8Bit BGRA and 10Bit DPX");
}

ZarnSDI::PixelType ajaBufferFormatToZarnSdiPixelType(NTV2FrameBufferFormat format)
{
    switch (format) {
    case NTV2_FBF_10BIT_DPX:
        return ZarnSDI::PixelRgb10Bit;
    case NTV2_FBF_24BIT_BGR:
        return ZarnSDI::PixelRgb8Bit;
    case NTV2_FBF_10BIT_YCBCR:
        return ZarnSDI::PixelYuv422_10Bit;
    case NTV2_FBF_8BIT_YCBCR:
        return ZarnSDI::PixelYuv422_8Bit;
    default:
        break;
    }
    throw InvalidPixelTypeException("Unkonwn pixel type");
}

NTV2VideoFormat zarnSdiVideoFormatToAJAVideoFormat(ZarnSDI::OutputFormat format, bool psf)
{
    // Index 28 is refused here, whereas 11 passes the check and gets NTV2_FORMAT_UNKNOWN from its
    // empty row.
    if (format < 0 || size_t(format) >= kFormats.size()) {
        return NTV2_FORMAT_UNKNOWN;
    }
    FormatRow const& row = kFormats[size_t(format)];
    return psf ? row.segmented : row.progressive;
}

ZarnSDI::OutputFormat ntv2VideoFormatToZarnSdiOutputFormat(NTV2VideoFormat format)
{
    // Must come before the search: the empty rows hold this same code, so the loop would otherwise
    // match row 11 and return it as a real format.
    if (format == NTV2_FORMAT_UNKNOWN) {
        return ZarnSDI::FormatUnknown;
    }
    // Row 21 holds the progressive code in both columns, so the search would not find this
    // segmented one.
    if (format == NTV2_FORMAT_4x1920x1080psf_2500) {
        return ZarnSDI::Format4xHD25;
    }
    // Either column counts as a match, so the PsF choice is lost on the way back:
    // NTV2_FORMAT_1080psf_2400 and NTV2_FORMAT_1080p_2400 both give format 4.
    for (size_t i = 0; i < kFormats.size(); ++i) {
        if (kFormats[i].progressive == format || kFormats[i].segmented == format) {
            return ZarnSDI::OutputFormat(i);
        }
    }
    return ZarnSDI::FormatUnknown;
}

// Time codes count whole frames, so 23.98 shares the 24 fps count. The 29.97 and 59.94 rates map
// to the drop-frame variants, which skip frame numbers to stay close to clock time.
TimecodeFormat nvt2VideoFormatToTimecodeFormat(NTV2VideoFormat format)
{
    switch (format) {
    case NTV2_FORMAT_1080p_2398:
    case NTV2_FORMAT_1080p_2400:
    case NTV2_FORMAT_1080psf_2398:
    case NTV2_FORMAT_1080psf_2400:
    case NTV2_FORMAT_2K_1500:
    case NTV2_FORMAT_2K_2398:
    case NTV2_FORMAT_2K_2400:
    case NTV2_FORMAT_4x1920x1080p_2398:
    case NTV2_FORMAT_4x1920x1080psf_2398:
    case NTV2_FORMAT_4x1920x1080p_2400:
    case NTV2_FORMAT_4x1920x1080psf_2400:
    case NTV2_FORMAT_4x2048x1080p_2398:
    case NTV2_FORMAT_4x2048x1080psf_2398:
    case NTV2_FORMAT_4x2048x1080p_2400:
    case NTV2_FORMAT_4x2048x1080psf_2400:
        return TimecodeFormat24fps;
    case NTV2_FORMAT_1080p_2500:
    case NTV2_FORMAT_1080psf_2500_2:
    case NTV2_FORMAT_2K_2500:
    case NTV2_FORMAT_4x1920x1080p_2500:
    case NTV2_FORMAT_4x1920x1080psf_2500:
    case NTV2_FORMAT_4x2048x1080p_2500:
    case NTV2_FORMAT_4x2048x1080psf_2500:
        return TimecodeFormat25fps;
    case NTV2_FORMAT_1080p_3000:
    case NTV2_FORMAT_1080psf_3000_2:
        return TimecodeFormat30fps;
    case NTV2_FORMAT_1080p_2997:
    case NTV2_FORMAT_1080psf_2997_2:
        return TimecodeFormat30fpsDF;
    case NTV2_FORMAT_720p_5000:
    case NTV2_FORMAT_1080p_5000_B:
        return TimecodeFormat50fps;
    case NTV2_FORMAT_720p_6000:
    case NTV2_FORMAT_1080p_6000_B:
        return TimecodeFormat60fps;
    case NTV2_FORMAT_720p_5994:
    case NTV2_FORMAT_1080p_5994_B:
        return TimecodeFormat60fpsDF;
    default:
        break;
    }
    return TimecodeFormatUnknown;
}

int32_t frameSizeForPixelType(ZarnSDI::PixelType pixelType, NTV2VideoFormat format)
{
    int32_t const width = int32_t(GetDisplayWidth(format));
    int32_t const height = int32_t(GetDisplayHeight(format));
    switch (pixelType) {
    case ZarnSDI::PixelYuv422_8Bit:
        return width * height * 2;
    case ZarnSDI::PixelYuv422_10Bit:
        // This packing stores 48 pixels in 128 bytes and pads each row to a whole group. A width
        // of 1920 gives 40 groups or 5120 bytes, and 1080 rows make 5,529,600 bytes; a width of
        // 1280 is rounded up from 26.7 to 27 groups, or 3456 bytes.
        return (width + 47) / 48 * 128 * height;
    case ZarnSDI::PixelRgb8Bit:
        return width * height * 3;
    case ZarnSDI::PixelRgb10Bit:
        break;
    }
    // Four bytes per pixel for 10-bit RGB, as three 10-bit samples share a 32-bit word: 1920 by
    // 1080 takes 8,294,400 bytes. A value outside the enumeration also ends up here, since this
    // function does not throw.
    return width * height * 4;
}

} // namespace AJA
