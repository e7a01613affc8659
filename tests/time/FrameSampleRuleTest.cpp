/*
 * Checks the arithmetic that ties video frames to audio samples. A float rate first becomes an
 * exact fraction; sampleOfFrame then gives a frame's first sample as the floor of frame * sample
 * rate * den / num, and frameOfSample maps a sample back to its frame. Working from the frame
 * number, not from a sum of rounded frame lengths, is what keeps long counts exact.
 */
#include "time/FrameSampleRule.h"

#include <gtest/gtest.h>

using TIMELINE::FrameRate;

TEST(FrameSampleRule, FloatRatesBecomeExactFractions)
{
    struct Case
    {
        float rate;
        uint32_t num, den;
    };
    const Case cases[] = {{24.0f, 24, 1},        {25.0f, 25, 1},        {23.976f, 24000, 1001},
                          {29.97f, 30000, 1001}, {59.94f, 60000, 1001}, {47.952f, 48000, 1001},
                          {12.5f, 12500, 1000}};
    for (const Case& c : cases) {
        const FrameRate r = FrameRate::fromFloat(c.rate);
        EXPECT_EQ(r.num, c.num) << c.rate;
        EXPECT_EQ(r.den, c.den) << c.rate;
    }
    EXPECT_FALSE(FrameRate::fromFloat(0.0f).isValid());
    EXPECT_FALSE(FrameRate::fromFloat(-24.0f).isValid());
}

TEST(FrameSampleRule, SamplesFollowTheFloorRuleWithoutDrift)
{
    const FrameRate ntsc{30000, 1001};
    // An hour of 29.97 frames (107892) is 3599.9964 s of audio, with no per-frame rounding on top.
    EXPECT_EQ(TIMELINE::sampleOfFrame(107892, 48000, ntsc), 172799827);
    // A frame at 30000/1001 lasts 1601.6 samples: frame 1 starts at 1601 and frame -1 at -1602,
    // since floor goes down and not toward zero.
    EXPECT_EQ(TIMELINE::sampleOfFrame(1, 48000, ntsc), 1601);
    EXPECT_EQ(TIMELINE::sampleOfFrame(5, 48000, ntsc), 8008);
    EXPECT_EQ(TIMELINE::sampleOfFrame(-1, 48000, ntsc), -1602);
    EXPECT_EQ(TIMELINE::sampleOfFrame(240, 48000, FrameRate{24, 1}), 480000);
    EXPECT_EQ(TIMELINE::sampleOfFrame(10, 48000, FrameRate{0, 1}), 0);
    int64_t total = 0;
    for (int64_t n = 0; n < 5; ++n)
        total += TIMELINE::samplesInFrame(n, 48000, ntsc);
    EXPECT_EQ(total, 8008);
    // Huge counts do not overflow.
    EXPECT_EQ(TIMELINE::sampleOfFrame(int64_t(1) << 40, 192000, FrameRate{24000, 1001}),
              int64_t((__int128(1) << 40) * 192000 * 1001 / 24000));
}

TEST(FrameSampleRule, FrameOfSampleInvertsTheRule)
{
    for (const FrameRate rate :
         {FrameRate{24, 1}, FrameRate{30000, 1001}, FrameRate{24000, 1001}, FrameRate{50, 1}}) {
        for (int64_t n = -300; n < 300; ++n) {
            const int64_t first = TIMELINE::sampleOfFrame(n, 48000, rate);
            // Both ends of the frame are tried: at 30000/1001 frame 0 holds samples 0 to 1600.
            const int64_t next = TIMELINE::sampleOfFrame(n + 1, 48000, rate);
            EXPECT_EQ(TIMELINE::frameOfSample(first, 48000, rate), n);
            EXPECT_EQ(TIMELINE::frameOfSample(next - 1, 48000, rate), n);
        }
    }
}
