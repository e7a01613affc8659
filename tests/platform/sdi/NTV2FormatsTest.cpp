/*
 * Checks the lookups for video formats, row sizes, channels and timecode indexes against values
 * written out by hand. The first test walks a table of formats grouped by picture size and then
 * compares its count with the enumeration, so a newly added format fails until it gets a place in
 * the table. The other tests pick single values and also pin what comes back for invalid input.
 * They share no state and open no card.
 */
#include "platform/sdi/ntv2/NTV2Formats.h"

#include <gtest/gtest.h>

TEST(NTV2Formats, EveryVideoFormatMeasuresItsPicture)
{
    struct Size
    {
        std::vector<NTV2VideoFormat> formats;
        uint32_t width;
        uint32_t height;
    };
    Size const sizes[] = {
        {{NTV2_FORMAT_720p_5000, NTV2_FORMAT_720p_5994, NTV2_FORMAT_720p_6000}, 1280, 720},
        {{NTV2_FORMAT_1080p_2398, NTV2_FORMAT_1080psf_2398, NTV2_FORMAT_1080p_2400, NTV2_FORMAT_1080psf_2400,
          NTV2_FORMAT_1080p_2500, NTV2_FORMAT_1080psf_2500_2, NTV2_FORMAT_1080p_2997,
          NTV2_FORMAT_1080psf_2997_2, NTV2_FORMAT_1080p_3000, NTV2_FORMAT_1080psf_3000_2,
          NTV2_FORMAT_1080p_5000_B, NTV2_FORMAT_1080p_5994_B, NTV2_FORMAT_1080p_6000_B},
         1920,
         1080},
        {{NTV2_FORMAT_2K_1500, NTV2_FORMAT_2K_2398, NTV2_FORMAT_2K_2400, NTV2_FORMAT_2K_2500}, 2048, 1556},
        {{NTV2_FORMAT_4x1920x1080p_2398, NTV2_FORMAT_4x1920x1080psf_2398, NTV2_FORMAT_4x1920x1080p_2400,
          NTV2_FORMAT_4x1920x1080psf_2400, NTV2_FORMAT_4x1920x1080p_2500, NTV2_FORMAT_4x1920x1080psf_2500},
         3840,
         2160},
        {{NTV2_FORMAT_4x2048x1080p_2398, NTV2_FORMAT_4x2048x1080psf_2398, NTV2_FORMAT_4x2048x1080p_2400,
          NTV2_FORMAT_4x2048x1080psf_2400, NTV2_FORMAT_4x2048x1080p_2500, NTV2_FORMAT_4x2048x1080psf_2500},
         4096,
         2160},
    };
    // The table holds 3 + 13 + 4 + 6 + 6 = 32 formats, and the unknown format is the one left out.
    // List each format once, because a duplicate would make up for a missing one in this count.
    size_t counted = 0;
    for (auto const& size : sizes) {
        for (auto const format : size.formats) {
            EXPECT_EQ(GetDisplayWidth(format), size.width) << NTV2VideoFormatName(format);
            EXPECT_EQ(GetDisplayHeight(format), size.height) << NTV2VideoFormatName(format);
            // The name must lead back to the same format, so two formats cannot share a name.
            EXPECT_EQ(NTV2VideoFormatFromName(NTV2VideoFormatName(format)), format);
            EXPECT_NE(GetNTV2StandardFromVideoFormat(format), NTV2_STANDARD_INVALID);
            ++counted;
        }
    }
    // Every format of the enumeration is in the table above.
    EXPECT_EQ(counted, size_t(NTV2_MAX_NUM_VIDEO_FORMATS) - 1);
    EXPECT_EQ(GetDisplayWidth(NTV2_FORMAT_UNKNOWN), 0u);
    EXPECT_EQ(GetNTV2StandardFromVideoFormat(NTV2_FORMAT_UNKNOWN), NTV2_STANDARD_INVALID);
}

TEST(NTV2Formats, StandardsFollowTheFormat)
{
    EXPECT_EQ(GetNTV2StandardFromVideoFormat(NTV2_FORMAT_720p_5994), NTV2_STANDARD_720);
    EXPECT_EQ(GetNTV2StandardFromVideoFormat(NTV2_FORMAT_1080p_2398), NTV2_STANDARD_1080p);
    // At 1920x1080 a psf format has another standard than a p format, but the psf format at
    // 3840x2160 below maps to a standard ending in p.
    EXPECT_EQ(GetNTV2StandardFromVideoFormat(NTV2_FORMAT_1080psf_2500_2), NTV2_STANDARD_1080);
    EXPECT_EQ(GetNTV2StandardFromVideoFormat(NTV2_FORMAT_2K_2400), NTV2_STANDARD_2K);
    EXPECT_EQ(GetNTV2StandardFromVideoFormat(NTV2_FORMAT_4x1920x1080psf_2398), NTV2_STANDARD_3840x2160p);
    EXPECT_EQ(GetNTV2StandardFromVideoFormat(NTV2_FORMAT_4x2048x1080p_2500), NTV2_STANDARD_4096x2160p);
}

TEST(NTV2Formats, FrameSizesOfTheFourFrameBufferFormatsAt1080)
{
    uint32_t const width = GetDisplayWidth(NTV2_FORMAT_1080p_2398);
    uint32_t const height = GetDisplayHeight(NTV2_FORMAT_1080p_2398);
    // At width 1920 the rows take 5120, 5760, 7680 and 3840 bytes in this order, each times 1080
    // rows.
    EXPECT_EQ(SdiSim::ntv2RowBytes(NTV2_FBF_10BIT_YCBCR, width) * height, 5'529'600u);
    EXPECT_EQ(SdiSim::ntv2RowBytes(NTV2_FBF_24BIT_BGR, width) * height, 6'220'800u);
    EXPECT_EQ(SdiSim::ntv2RowBytes(NTV2_FBF_10BIT_DPX, width) * height, 8'294'400u);
    EXPECT_EQ(SdiSim::ntv2RowBytes(NTV2_FBF_8BIT_YCBCR, width) * height, 4'147'200u);
    // v210 rows end on a whole 48-pixel group.
    EXPECT_EQ(SdiSim::ntv2RowBytes(NTV2_FBF_10BIT_YCBCR, 1280), 3456u);
    // A group takes 128 bytes: 1280 pixels need 27 groups, or 3456 bytes, and 2048 pixels need 43,
    // or 5504.
    EXPECT_EQ(SdiSim::ntv2RowBytes(NTV2_FBF_10BIT_YCBCR, 2048), 5504u);
    EXPECT_EQ(SdiSim::ntv2RowBytes(NTV2_FBF_INVALID, 1920), 0u);
}

TEST(NTV2Formats, ChannelsAndTimecodeIndexes)
{
    for (uint32_t i = 0; i < NTV2_MAX_NUM_CHANNELS; ++i) {
        EXPECT_EQ(GetIndexForNTV2Channel(GetNTV2ChannelForIndex(i)), i);
    }
    // The index one past the last channel must give the invalid channel, not wrap round to a real
    // one.
    EXPECT_EQ(GetNTV2ChannelForIndex(NTV2_MAX_NUM_CHANNELS), NTV2_CHANNEL_INVALID);
    EXPECT_EQ(NTV2ChannelToTimecodeIndex(NTV2_CHANNEL1), NTV2_TCINDEX_SDI1);
    EXPECT_NE(NTV2ChannelToTimecodeIndex(NTV2_CHANNEL2), NTV2ChannelToTimecodeIndex(NTV2_CHANNEL1));
    EXPECT_NE(NTV2ChannelToTimecodeIndex(NTV2_CHANNEL1, false, true),
              NTV2ChannelToTimecodeIndex(NTV2_CHANNEL1));
    EXPECT_EQ(NTV2ChannelToTimecodeIndex(NTV2_CHANNEL_INVALID), NTV2_TCINDEX_INVALID);
}
