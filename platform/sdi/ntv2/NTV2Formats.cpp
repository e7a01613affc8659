/*
 * Answers questions about NTV2 formats, channels and card models. Facts on video formats come from
 * one constant table, which is searched through findVideoFormat; each caller turns a missing row
 * into its own neutral answer, such as 0, false or an invalid enumerator. Channel and time-code
 * slot numbers are plain arithmetic on the enumerators. Capability questions go to the simulation,
 * which looks up a card by device id, so their answers depend on the cards it holds.
 */
#include "platform/sdi/ntv2/NTV2Formats.h"

#include "platform/sdi/sim/SdiSimulation.h"

#include <algorithm>
#include <array>

namespace {

// One row of the video format table. Width and height describe the whole picture, so a 4x1920x1080
// format has 3840 by 2160. The rate is a fraction, which keeps 24000/1001 exact where 23.98 would
// drift.
struct VideoFormatInfo
{
    NTV2VideoFormat format;
    char const* name;
    uint32_t width;
    uint32_t height;
    uint32_t rateNumerator;
    uint32_t rateDenominator;
    // Needed beside the standard: segmented and progressive 2160-line formats share one standard,
    // and only this flag tells them apart.
    bool segmented;
    NTV2Standard standard;
};

// One row for each enumerator except NTV2_FORMAT_UNKNOWN, hence the size less one. A new
// enumerator enlarges the array and needs its row here; otherwise the last row is zero-filled and
// its null name would reach the string comparison in NTV2VideoFormatFromName.
constexpr std::array<VideoFormatInfo, NTV2_MAX_NUM_VIDEO_FORMATS - 1> kVideoFormats{{
    {NTV2_FORMAT_720p_5000, "720p_5000", 1280, 720, 50, 1, false, NTV2_STANDARD_720},
    {NTV2_FORMAT_720p_5994, "720p_5994", 1280, 720, 60000, 1001, false, NTV2_STANDARD_720},
    {NTV2_FORMAT_720p_6000, "720p_6000", 1280, 720, 60, 1, false, NTV2_STANDARD_720},
    {NTV2_FORMAT_1080p_2398, "1080p_2398", 1920, 1080, 24000, 1001, false, NTV2_STANDARD_1080p},
    {NTV2_FORMAT_1080psf_2398, "1080psf_2398", 1920, 1080, 24000, 1001, true, NTV2_STANDARD_1080},
    {NTV2_FORMAT_1080p_2400, "1080p_2400", 1920, 1080, 24, 1, false, NTV2_STANDARD_1080p},
    {NTV2_FORMAT_1080psf_2400, "1080psf_2400", 1920, 1080, 24, 1, true, NTV2_STANDARD_1080},
    {NTV2_FORMAT_1080p_2500, "1080p_2500", 1920, 1080, 25, 1, false, NTV2_STANDARD_1080p},
    {NTV2_FORMAT_1080psf_2500_2, "1080psf_2500_2", 1920, 1080, 25, 1, true, NTV2_STANDARD_1080},
    {NTV2_FORMAT_1080p_2997, "1080p_2997", 1920, 1080, 30000, 1001, false, NTV2_STANDARD_1080p},
    {NTV2_FORMAT_1080psf_2997_2, "1080psf_2997_2", 1920, 1080, 30000, 1001, true, NTV2_STANDARD_1080},
    {NTV2_FORMAT_1080p_3000, "1080p_3000", 1920, 1080, 30, 1, false, NTV2_STANDARD_1080p},
    {NTV2_FORMAT_1080psf_3000_2, "1080psf_3000_2", 1920, 1080, 30, 1, true, NTV2_STANDARD_1080},
    {NTV2_FORMAT_1080p_5000_B, "1080p_5000_B", 1920, 1080, 50, 1, false, NTV2_STANDARD_1080p},
    {NTV2_FORMAT_1080p_5994_B, "1080p_5994_B", 1920, 1080, 60000, 1001, false, NTV2_STANDARD_1080p},
    {NTV2_FORMAT_1080p_6000_B, "1080p_6000_B", 1920, 1080, 60, 1, false, NTV2_STANDARD_1080p},
    {NTV2_FORMAT_2K_1500, "2K_1500", 2048, 1556, 15, 1, false, NTV2_STANDARD_2K},
    {NTV2_FORMAT_2K_2398, "2K_2398", 2048, 1556, 24000, 1001, false, NTV2_STANDARD_2K},
    {NTV2_FORMAT_2K_2400, "2K_2400", 2048, 1556, 24, 1, false, NTV2_STANDARD_2K},
    {NTV2_FORMAT_2K_2500, "2K_2500", 2048, 1556, 25, 1, false, NTV2_STANDARD_2K},
    {NTV2_FORMAT_4x1920x1080p_2398, "4x1920x1080p_2398", 3840, 2160, 24000, 1001, false,
     NTV2_STANDARD_3840x2160p},
    {NTV2_FORMAT_4x1920x1080psf_2398, "4x1920x1080psf_2398", 3840, 2160, 24000, 1001, true,
     NTV2_STANDARD_3840x2160p},
    {NTV2_FORMAT_4x1920x1080p_2400, "4x1920x1080p_2400", 3840, 2160, 24, 1, false, NTV2_STANDARD_3840x2160p},
    {NTV2_FORMAT_4x1920x1080psf_2400, "4x1920x1080psf_2400", 3840, 2160, 24, 1, true,
     NTV2_STANDARD_3840x2160p},
    {NTV2_FORMAT_4x1920x1080p_2500, "4x1920x1080p_2500", 3840, 2160, 25, 1, false, NTV2_STANDARD_3840x2160p},
    {NTV2_FORMAT_4x1920x1080psf_2500, "4x1920x1080psf_2500", 3840, 2160, 25, 1, true,
     NTV2_STANDARD_3840x2160p},
    {NTV2_FORMAT_4x2048x1080p_2398, "4x2048x1080p_2398", 4096, 2160, 24000, 1001, false,
     NTV2_STANDARD_4096x2160p},
    {NTV2_FORMAT_4x2048x1080psf_2398, "4x2048x1080psf_2398", 4096, 2160, 24000, 1001, true,
     NTV2_STANDARD_4096x2160p},
    {NTV2_FORMAT_4x2048x1080p_2400, "4x2048x1080p_2400", 4096, 2160, 24, 1, false, NTV2_STANDARD_4096x2160p},
    {NTV2_FORMAT_4x2048x1080psf_2400, "4x2048x1080psf_2400", 4096, 2160, 24, 1, true,
     NTV2_STANDARD_4096x2160p},
    {NTV2_FORMAT_4x2048x1080p_2500, "4x2048x1080p_2500", 4096, 2160, 25, 1, false, NTV2_STANDARD_4096x2160p},
    {NTV2_FORMAT_4x2048x1080psf_2500, "4x2048x1080psf_2500", 4096, 2160, 25, 1, true,
     NTV2_STANDARD_4096x2160p},
}};

// Searches by the stored format and not by position, so the order of rows does not matter. Null
// for NTV2_FORMAT_UNKNOWN and for values outside the enumeration; a pointer that is found stays
// valid for the whole run, as the table is constant.
VideoFormatInfo const* findVideoFormat(NTV2VideoFormat format)
{
    auto const it = std::find_if(kVideoFormats.begin(), kVideoFormats.end(),
                                 [format](VideoFormatInfo const& info) { return info.format == format; });
    return it == kVideoFormats.end() ? nullptr : &*it;
}

// Indexed by the enumerator's value, so the order must match NTV2FrameBufferFormat: 2 gives
// "24BIT_BGR".
constexpr std::array<char const*, NTV2_FBF_INVALID> kFrameBufferFormatNames{"10BIT_YCBCR", "8BIT_YCBCR",
                                                                            "24BIT_BGR", "10BIT_DPX"};

} // namespace

std::string NTV2VideoFormatName(NTV2VideoFormat format)
{
    auto const* info = findVideoFormat(format);
    // "UNKNOWN" is no name in the table, so reading it back gives NTV2_FORMAT_UNKNOWN again.
    return info ? info->name : "UNKNOWN";
}

std::string NTV2FrameBufferFormatName(NTV2FrameBufferFormat format)
{
    // The value is used as an array index below, so both ends are checked, including negative
    // values cast into the enumeration.
    if (format < 0 || format >= NTV2_FBF_INVALID) {
        return "INVALID";
    }
    return kFrameBufferFormatNames[static_cast<size_t>(format)];
}

NTV2VideoFormat NTV2VideoFormatFromName(std::string const& name)
{
    for (auto const& info : kVideoFormats) {
        // The match is exact and case-sensitive: "1080p_2398" is found, "1080P_2398" is not.
        if (name == info.name) {
            return info.format;
        }
    }
    return NTV2_FORMAT_UNKNOWN;
}

NTV2FrameBufferFormat NTV2FrameBufferFormatFromName(std::string const& name)
{
    for (size_t i = 0; i < kFrameBufferFormatNames.size(); ++i) {
        if (name == kFrameBufferFormatNames[i]) {
            // The position is the enumerator, the reverse of the lookup in
            // NTV2FrameBufferFormatName.
            return static_cast<NTV2FrameBufferFormat>(i);
        }
    }
    return NTV2_FBF_INVALID;
}

NTV2Standard GetNTV2StandardFromVideoFormat(NTV2VideoFormat format)
{
    auto const* info = findVideoFormat(format);
    return info ? info->standard : NTV2_STANDARD_INVALID;
}

uint32_t GetDisplayWidth(NTV2VideoFormat format)
{
    auto const* info = findVideoFormat(format);
    return info ? info->width : 0;
}

uint32_t GetDisplayHeight(NTV2VideoFormat format)
{
    auto const* info = findVideoFormat(format);
    return info ? info->height : 0;
}

NTV2Channel GetNTV2ChannelForIndex(uint32_t index)
{
    // The index is unsigned, so the upper bound is enough: 7 gives NTV2_CHANNEL8, 8 and above give
    // NTV2_CHANNEL_INVALID.
    return index < NTV2_MAX_NUM_CHANNELS ? static_cast<NTV2Channel>(index) : NTV2_CHANNEL_INVALID;
}

uint32_t GetIndexForNTV2Channel(NTV2Channel channel)
{
    // A bad channel gives 8, which GetNTV2ChannelForIndex turns back into NTV2_CHANNEL_INVALID.
    return channel >= 0 && channel < NTV2_MAX_NUM_CHANNELS ? static_cast<uint32_t>(channel)
                                                           : static_cast<uint32_t>(NTV2_CHANNEL_INVALID);
}

// Maps a channel to its slot in the transfer record's time-code array. Callers must check for
// NTV2_TCINDEX_INVALID before indexing, as that value is one past the last slot.
NTV2TCIndex NTV2ChannelToTimecodeIndex(NTV2Channel channel, bool embeddedLTC, bool field2)
{
    if (channel < 0 || channel >= NTV2_MAX_NUM_CHANNELS) {
        return NTV2_TCINDEX_INVALID;
    }
    if (embeddedLTC) {
        // One slot per channel from 16 on, so NTV2_CHANNEL3 gives 18; field2 has no effect here.
        return static_cast<NTV2TCIndex>(int(NTV2_TCINDEX_SDI1_2) + int(channel));
    }
    // Two neighbouring slots per channel: NTV2_CHANNEL3 gives 4, or 5 for field 2. The highest is
    // 15, just below the embedded LTC slots.
    return static_cast<NTV2TCIndex>(int(NTV2_TCINDEX_SDI1) + 2 * int(channel) + (field2 ? 1 : 0));
}

bool NTV2DeviceCanDoFrameBufferFormat(NTV2DeviceID id, NTV2FrameBufferFormat format)
{
    auto const card = SdiSim::SdiSimulation::instance().ajaCardWithDeviceId(id);
    // The pointer is tested first, so an id without a card answers false.
    return card && card->canDoFrameBufferFormat(format);
}

bool NTV2DeviceCanDoVideoFormat(NTV2DeviceID id, NTV2VideoFormat format)
{
    auto const card = SdiSim::SdiSimulation::instance().ajaCardWithDeviceId(id);
    return card && card->canDoVideoFormat(format);
}

bool NTV2DeviceCanDoHDMIHDROut(NTV2DeviceID id)
{
    auto const card = SdiSim::SdiSimulation::instance().ajaCardWithDeviceId(id);
    return card && card->description().hdr;
}

namespace SdiSim {

FrameRate ntv2FrameRate(NTV2VideoFormat format)
{
    auto const* info = findVideoFormat(format);
    // The denominator is 1 even for no format, so a caller may divide by it and gets a rate of 0.
    return info ? FrameRate{info->rateNumerator, info->rateDenominator} : FrameRate{0, 1};
}

bool ntv2IsSegmented(NTV2VideoFormat format)
{
    auto const* info = findVideoFormat(format);
    return info && info->segmented;
}

// Rows are packed without padding except in v210, whose size grows in whole groups.
uint32_t ntv2RowBytes(NTV2FrameBufferFormat format, uint32_t width)
{
    switch (format) {
    case NTV2_FBF_10BIT_YCBCR:
        // Rounds up to full 48-pixel groups before multiplying: 1920 pixels are 40 groups or 5120
        // bytes, while 1280 need 27 groups, the last partly filled, or 3456 bytes.
        return (width + 47) / 48 * 128;
    case NTV2_FBF_8BIT_YCBCR:
        return width * 2;
    case NTV2_FBF_24BIT_BGR:
        return width * 3;
    case NTV2_FBF_10BIT_DPX:
        return width * 4;
    default:
        return 0;
    }
}

} // namespace SdiSim
