/*
 * Checks the conversion between frame counts and time code text in both directions, including
 * rates above 30, where two frames share one number.
 */
#include "k7q/Timecode.h"

#include <gtest/gtest.h>

namespace {

TEST(Timecode, RendersLikeTheApplicationsTimeCodes)
{
    struct Case
    {
        int64_t frames;
        double rate;
        const char* text;
    };
    // At 48, frame 172,801 halves to 86,400, one hour at 24; being odd, it is the second of its
    // pair and takes colons.
    const Case cases[] = {
        {0, 24, "00:00:00:00"},
        {10 * 3600 * 24 + 23, 24, "10:00:00:23"},
        {10 * 3600 * 24 + 24, 24, "10:00:01:00"},
        {25, 23.976, "00:00:01:01"},
        {24 * 86400 + 5, 24, "00:00:00:05"}, // wraps at 24 hours
        {0, 0, "00:00:00:00"},               // rate 0 counts as 24
        {3600 * 48, 48, "01.00.00.00"},      // first of a pair above 30 fps
        {3600 * 48 + 1, 48, "01:00:00:00"},
        {121, 60, "00:00:02:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(k7q::timecodeText(c.frames, c.rate), c.text) << c.frames << " @ " << c.rate;
    }
}

TEST(Timecode, ParsesTextsBackAndRejectsMalformedOnes)
{
    int64_t frames = -1;
    ASSERT_TRUE(k7q::parseTimecode("10:00:00:00", 24, frames));
    EXPECT_EQ(frames, 10 * 3600 * 24);
    ASSERT_TRUE(k7q::parseTimecode("01:00:00;05", 25, frames));
    EXPECT_EQ(frames, 3600 * 25 + 5);
    ASSERT_TRUE(k7q::parseTimecode("01:00:00:01", 48, frames));
    // The text names a pair, and parsing gives its first frame: 86,401 · 2 = 172,802.
    EXPECT_EQ(frames, (3600 * 24 + 1) * 2);
    for (const char* bad :
         {"", "10:00:00", "10:00:00:24", "24:00:00:00", "aa:00:00:00", "10:00:00:00x", "100:0:0:0"}) {
        EXPECT_FALSE(k7q::parseTimecode(bad, 24, frames)) << bad;
    }
}

} // namespace
