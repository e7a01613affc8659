#include "support/CapturingLogSink.h"
#include "SceneTestSupport.h"

#include "viewer/render/FramePacing.h"

#include "core/Logger.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <string>

using namespace SCENE;
using scenetest::FakeClock;

namespace {

class FramePacingTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FramePacing pacing{clock};

    // One pass whose drawing ended after `drawing` µs.
    void pass(int64_t drawing, bool repeated)
    {
        clock->advance(drawing);
        pacing.markPassEnd();
        pacing.delayBetweenFrames(repeated, {});
        pacing.updateFpsDisplayValues(repeated, Playing);
        pacing.endPass();
    }
};

using pellix::test::CapturingSink;

} // namespace

TEST_F(FramePacingTest, IntervalsEarlyAndLateThresholdsAndRepeatRuleAtThreeRates)
{
    struct Case
    {
        float fps;
        uint64_t interval, half, tenth;
    };
    for (Case const& c : {Case{23.976025f, 41708, 20854, 4170}, Case{25.0f, 40000, 20000, 4000},
                          Case{59.94f, 16683, 8341, 1668}}) {
        SCOPED_TRACE(c.fps);
        pacing.setFramerateLock(c.fps);
        EXPECT_EQ(pacing.frameInterval(), c.interval);
        EXPECT_EQ(pacing.halfFrameInterval(), c.half);
        EXPECT_EQ(pacing.tenthFrameInterval(), c.tenth);

        // Ready exactly half an interval before due: shown at once.
        pacing.resetTimingInfo();
        clock->waits.clear();
        pass(int64_t(c.interval - c.half), false);
        EXPECT_TRUE(clock->waits.empty());
        EXPECT_EQ(pacing.counters().framesWithoutDelay, 1u);

        // One microsecond earlier: sleeps until due.
        pacing.resetTimingInfo();
        int64_t const start = clock->now();
        pass(int64_t(c.interval - c.half - 1), false);
        ASSERT_EQ(clock->waits.size(), 1u);
        EXPECT_EQ(clock->waits[0], int64_t(c.half + 1));
        EXPECT_EQ(pacing.counters().passEnd, start + int64_t(c.interval));
        EXPECT_EQ(pacing.counters().delayCount, 1u);

        // Repeats: at most tenth / 2 after the previous pass, no sleep; later, a tenth of an interval.
        clock->waits.clear();
        pass(int64_t(c.tenth / 2), true);
        EXPECT_TRUE(clock->waits.empty());
        pass(int64_t(c.tenth / 2 + 1), true);
        ASSERT_EQ(clock->waits.size(), 1u);
        EXPECT_EQ(clock->waits[0], int64_t(c.tenth));
        EXPECT_EQ(pacing.counters().repeatCount, 2u);
        EXPECT_EQ(pacing.counters().repeatedFrames, 1u);
    }
    pacing.setFramerateLock(0.0f);
    EXPECT_FLOAT_EQ(pacing.frameRateLock(), 23.976025f);
}

TEST_F(FramePacingTest, StallsRestartTheScheduleOnlyAfterRepeats)
{
    int64_t const I = int64_t(pacing.frameInterval());
    pacing.resetTimingInfo();
    // A run of repeats longer than an interval: the next new frame restarts from its own pass end.
    pass(1000, false);
    for (int i = 0; i < 20; ++i)
        pass(10000, true);
    pass(1000, false);
    auto c = pacing.counters();
    EXPECT_EQ(c.nextDue, c.passEnd);
    EXPECT_EQ(c.lateFrames, 1u);

    // A slow new frame without repeats: the lag remains and the following frames come without sleeping.
    pacing.resetTimingInfo();
    clock->waits.clear();
    pass(I, false);
    pass(3 * I, false);
    pass(1000, false);
    pass(1000, false);
    EXPECT_TRUE(clock->waits.empty());
    EXPECT_EQ(pacing.counters().framesWithoutDelay, 4u);
}

// A schedule opened by a late first frame: the frames after it each wait their interval instead of
// following it at once to catch up with the reset.
TEST_F(FramePacingTest, AScheduleOpenedByItsFirstFrameHoldsEachFrameForItsInterval)
{
    int64_t const I = int64_t(pacing.frameInterval());
    pacing.resetTimingInfo();
    clock->waits.clear();
    clock->advance(3 * I);
    pacing.markPassEnd();
    pacing.scheduleFromThisPass();
    pacing.delayBetweenFrames(false, {});
    pacing.endPass();
    for (int i = 0; i < 3; ++i)
        pass(1000, false);
    ASSERT_EQ(clock->waits.size(), 4u);
    EXPECT_EQ(clock->waits[0], I);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(clock->waits[i], I - 1000) << i;
}

TEST_F(FramePacingTest, MeasuredRateOverThirtyFramesAndAZeroWindowIsSkipped)
{
    pacing.setFramerateLock(25.0f);
    pacing.resetTimingInfo();
    for (int i = 0; i < 30; ++i)
        pass(20000, false); // each sleeps to its due time: 40 ms apart
    EXPECT_NEAR(pacing.actualFrameRate(), 25.0f, 0.01f);
    EXPECT_NEAR(pacing.displayFrameRate(), 25.0f, 0.01f);

    // Thirty frames in no time measure nothing (no division by zero).
    FramePacing frozen(clock);
    frozen.resetTimingInfo();
    for (int i = 0; i < 30; ++i) {
        frozen.markPassEnd();
        frozen.updateFpsDisplayValues(false, Playing);
    }
    EXPECT_EQ(frozen.actualFrameRate(), 0.0f);
}

TEST_F(FramePacingTest, LadderSteps)
{
    // Disabled: nothing moves.
    pacing.autoAdjustFramerate(AutoAdjustFromMax);
    EXPECT_FLOAT_EQ(pacing.frameRateLock(), 23.976025f);

    pacing.autoAdjustFramerateEnable(true, false, 23.976f);
    EXPECT_FLOAT_EQ(pacing.autoAdjustNumerator(), 23000.0f);
    EXPECT_EQ(pacing.autoAdjustDenominatorIndex(), 0);
    EXPECT_FLOAT_EQ(pacing.frameRateLock(), 23.976025f); // unchanged until the first step

    // The first step down is accepted; a second within 500 ms is not.
    pacing.autoAdjustFramerate(AutoAdjustStepDown);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerate(), 22000.0f / 1000.0f);
    clock->advance(499'000);
    pacing.autoAdjustFramerate(AutoAdjustStepDown);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerate(), 22.0f);
    clock->advance(1000);
    pacing.autoAdjustFramerate(AutoAdjustStepDown);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerate(), 22000.0f / 1001.0f);
    EXPECT_FLOAT_EQ(pacing.frameRateLock(), 22000.0f / 1001.0f);
    EXPECT_EQ(pacing.frameInterval(), uint64_t(1000000.0f / (22000.0f / 1001.0f)));

    // A step up less than 60 s after any change does nothing; at 60 s it flips back.
    clock->advance(59'999'000);
    pacing.autoAdjustFramerate(AutoAdjustStepUp);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerate(), 22000.0f / 1001.0f);
    clock->advance(1000);
    pacing.autoAdjustFramerate(AutoAdjustStepUp);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerate(), 22.0f);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerateStableSeconds(), 0.0f);
    clock->advance(1'234'567);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerateStableSeconds(), 1.234f);

    // The first step up after enabling is not held back.
    pacing.autoAdjustFramerateEnable(true, false, 24.0f);
    pacing.autoAdjustFramerate(AutoAdjustStepUp);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerate(), 24.0f);

    // From max.
    pacing.autoAdjustFramerateEnable(true, true, 24.0f);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerate(), 140000.0f / 1001.0f);
    EXPECT_FLOAT_EQ(pacing.frameRateLock(), 140000.0f / 1001.0f);
}

TEST_F(FramePacingTest, LadderBoundsAlternateDenominators)
{
    pacing.autoAdjustFramerateEnable(true, false, 24.0f);
    pacing.autoAdjustFramerate(AutoAdjustReset);
    EXPECT_FLOAT_EQ(pacing.getAutoAdjustFramerate(), 1.0f);
    float floor[3];
    for (float& f : floor) {
        clock->advance(500'000);
        pacing.autoAdjustFramerate(AutoAdjustStepDown);
        f = pacing.getAutoAdjustFramerate();
    }
    EXPECT_FLOAT_EQ(floor[0], 1000.0f / 1001.0f);
    EXPECT_FLOAT_EQ(floor[1], 1.0f);
    EXPECT_FLOAT_EQ(floor[2], 1000.0f / 1001.0f);

    pacing.autoAdjustFramerateEnable(true, false, 199.5f);
    float top[4];
    for (float& f : top) {
        clock->advance(60'000'000);
        pacing.autoAdjustFramerate(AutoAdjustStepUp);
        f = pacing.getAutoAdjustFramerate();
    }
    EXPECT_FLOAT_EQ(top[0], 199.0f);
    EXPECT_FLOAT_EQ(top[1], 200000.0f / 1001.0f);
    EXPECT_FLOAT_EQ(top[2], 200.0f);
    EXPECT_FLOAT_EQ(top[3], 200000.0f / 1001.0f);
}

TEST_F(FramePacingTest, PlaybackReportGoesToTheLogFromFourFrames)
{
    auto sink = boost::make_shared<CapturingSink>();
    Logger::Instance().addSink(sink);

    EXPECT_FALSE(pacing.playbackReport(4096, 2048).has_value()); // no render thread ran yet

    pacing.setFramerateLock(25.0f);
    pacing.resetTimingInfo();
    pass(17000, false);
    EXPECT_FALSE(pacing.playbackReport(4096, 2048).has_value()) << "one frame has no rate";
    EXPECT_EQ(pacing.displayFrameRate(), 0.0f);

    pacing.resetTimingInfo();
    for (int i = 0; i < 3; ++i)
        pass(40000, false);
    auto const three = pacing.playbackReport(4096, 2048);
    ASSERT_TRUE(three.has_value());
    EXPECT_NEAR(*three, 25.0f, 0.01f);
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        EXPECT_TRUE(sink->lines.empty());
    }

    pass(40000, false);
    pass(10000, true);
    pass(10000, true);
    auto const four = pacing.playbackReport(4096, 2048);
    ASSERT_TRUE(four.has_value());
    Logger::Instance().removeAllSinks();
    std::lock_guard<std::mutex> lock(sink->mutex);
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_EQ(sink->lines[0].first, 5);
    std::string const& line = sink->lines[0].second;
    EXPECT_NE(line.find("Played 4 4096x2048 frames in 0.18"), std::string::npos) << line;
    EXPECT_NE(line.find("target FPS = 25.000000"), std::string::npos) << line;
    EXPECT_NE(line.find("\n\t1 frames repeated a total of 2 times"), std::string::npos) << line;
    EXPECT_NE(line.find("\n\ttotal frames that weren't ready when required 0"), std::string::npos) << line;
}

TEST_F(FramePacingTest, FormatPosixTimeShowsMicroseconds)
{
    using namespace boost::posix_time;
    ptime const t(boost::gregorian::date(2026, 1, 2), hours(3) + minutes(4) + seconds(5) + microseconds(6));
    EXPECT_EQ(FramePacing::formatPosixTime(t), "03:04:05.000006");
}
