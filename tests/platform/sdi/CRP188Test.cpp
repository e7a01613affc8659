/*
 * Checks that CRP188 packs a time code into RP188 registers, that decode turns them back into the
 * same text, and that a time outside its format's range is refused. GetRP188Reg reports refusal
 * through its result, so the register is read only after it succeeds.
 */
#include "platform/sdi/ntv2/CRP188.h"

#include <gtest/gtest.h>

TEST(CRP188, RegistersReadBackAsTheTimeCodeTheyWereBuiltFrom)
{
    struct Case
    {
        uint32_t hours, minutes, seconds, frames;
        TimecodeFormat format;
        char const* text;
    };
    // Frames 48 and 49 are both listed at 50 fps because neighbouring frames must stay distinct.
    // Drop-frame formats put a semicolon before the frames.
    Case const cases[] = {
        {0, 0, 0, 0, TimecodeFormat24fps, "00:00:00:00"},
        {1, 2, 3, 4, TimecodeFormat24fps, "01:02:03:04"},
        {23, 59, 59, 23, TimecodeFormat24fps, "23:59:59:23"},
        {10, 20, 30, 24, TimecodeFormat25fps, "10:20:30:24"},
        {12, 34, 56, 29, TimecodeFormat30fps, "12:34:56:29"},
        {9, 8, 7, 6, TimecodeFormat30fpsDF, "09:08:07;06"},
        {0, 0, 1, 49, TimecodeFormat50fps, "00:00:01:49"},
        {0, 0, 1, 48, TimecodeFormat50fps, "00:00:01:48"},
        {21, 43, 5, 59, TimecodeFormat60fps, "21:43:05:59"},
        {21, 43, 5, 58, TimecodeFormat60fpsDF, "21:43:05;58"},
    };
    for (auto const& c : cases) {
        RP188_STRUCT reg;
        ASSERT_TRUE(CRP188(c.frames, c.seconds, c.minutes, c.hours, c.format).GetRP188Reg(reg)) << c.text;
        EXPECT_EQ(CRP188::decode(reg), c.text);
    }
}

TEST(CRP188, BcdLayoutOfTheLowAndHighWords)
{
    RP188_STRUCT reg;
    ASSERT_TRUE(CRP188(23, 45, 12, 21, TimecodeFormat24fps).GetRP188Reg(reg));
    // Frame units in bits 0-3 and tens in 8-9; seconds at 16 and 24; minutes and hours likewise in High.
    EXPECT_EQ(reg.Low, 0x3u | 0x2u << 8 | 0x5u << 16 | 0x4u << 24);
    // Minutes 12 and hours 21 give 0x02010102.
    EXPECT_EQ(reg.High, 0x2u | 0x1u << 8 | 0x1u << 16 | 0x2u << 24);
}

TEST(CRP188, RefusesValuesOutOfRangeAndFormatsWithoutARate)
{
    struct Case
    {
        uint32_t hours, minutes, seconds, frames;
        TimecodeFormat format;
    };
    // Limits are exclusive: frame 24 fails at 24 fps, while 23 passes above.
    Case const cases[] = {
        {0, 0, 0, 0, TimecodeFormatUnknown}, {0, 0, 0, 24, TimecodeFormat24fps},
        {0, 0, 0, 25, TimecodeFormat25fps},  {0, 0, 60, 0, TimecodeFormat25fps},
        {0, 60, 0, 0, TimecodeFormat25fps},  {24, 0, 0, 0, TimecodeFormat25fps},
        {0, 0, 0, 60, TimecodeFormat60fps},
    };
    for (auto const& c : cases) {
        RP188_STRUCT reg;
        EXPECT_FALSE(CRP188(c.frames, c.seconds, c.minutes, c.hours, c.format).GetRP188Reg(reg))
            << c.hours << ":" << c.minutes << ":" << c.seconds << ":" << c.frames << " in " << c.format;
    }
    // Midnight encodes and decodes as text, but a default register must decode to nothing.
    EXPECT_FALSE(CRP188::decode(RP188_STRUCT{}));
}
