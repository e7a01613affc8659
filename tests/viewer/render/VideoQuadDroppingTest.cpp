/*
 * Tests how a video quad skips frames when the measured rate falls behind the play rate. Setters
 * queue parameter changes, and updatePlaybackParameters() drains that queue and moves the request
 * cursor, so the first tests call it by hand and read the cursor. The later ones start the cache
 * and look at which frames the source was asked for. Scene state changes take effect through
 * updateDisplayParameters(), or through the draw loop where one runs.
 */
#include "VideoQuadTestSupport.h"

#include "core/CapturedLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace SCENE;
using pellix::test::DrawLoop;
using pellix::test::eventually;
using pellix::test::FakeEngine;
using pellix::test::makeTimeline;

namespace {

using Changes = std::vector<ParameterChange>;

// A quad on a timeline of 100 frames whose request cursor stands at a frame, in a play mode and state.
void prepare(FakeEngine& quad, uint64_t at, PlayMode mode, float rate, bool playing, bool allow)
{
    // The timeline is applied by the first update, so the cursor already stands at its frame
    // before mode, state and dropping are set. Dropping is allowed last and applied by the closing
    // update; the assertion makes sure that none of this moved the cursor, as the cases count from
    // it.
    quad.frames = 100;
    quad.setTimeline(makeTimeline(), at, false);
    quad.updatePlaybackParameters();
    quad.setPlayMode(mode, rate);
    if (playing)
        quad.setSceneState(Playing);
    quad.updateDisplayParameters();
    quad.setAllowDroppingFrames(allow);
    quad.updatePlaybackParameters();
    ASSERT_EQ(quad.requestCursor(), at);
}

// A newer change goes to the front, so the clip mode, set first, ends up last. Repeated calls of
// one kind in a row leave a single entry: two drop requests and two changes of the dropping flag
// appear once each. Requested parameters follow a setter at once, active ones only when the queue
// is drained.
TEST(VideoQuadDropping, SettersJumpThePlaybackQueueAndMergeRuns)
{
    FakeEngine quad;
    quad.setClipMode(TOVA::ModeHalf);
    quad.setUsePrecache(false);
    quad.setAllowDroppingFrames(true);
    quad.setAllowDroppingFrames(false);
    quad.setDropNextRequest();
    quad.setDropNextRequest();
    quad.fpsUpdateNotification(20.0f);
    EXPECT_EQ(quad.pendingPlaybackChanges(), (Changes{FpsChanged, DropNextRequest, AllowDroppingChanged,
                                                      UsePrecacheChanged, ClipModeChanged}));
    EXPECT_FALSE(quad.requestedParams().allowDroppingFrames);
    EXPECT_FALSE(quad.requestedParams().usePrecache);
    EXPECT_TRUE(quad.activeParams().usePrecache) << "not before the precache takes it";

    // Either flag reloads the frame on both sides.
    for (bool const precache : {true, false}) {
        FakeEngine fresh;
        if (precache)
            fresh.setUsePrecache(false);
        else
            fresh.setAllowDroppingFrames(true);
        fresh.updatePlaybackParameters();
        // One expression serves both rounds because the defaults are opposite: precache starts on
        // and dropping off. Turning precache off leaves both false, and allowing dropping leaves
        // both true.
        EXPECT_EQ(fresh.activeParams().usePrecache, !precache);
        EXPECT_EQ(fresh.activeParams().allowDroppingFrames, !precache);
        EXPECT_TRUE(fresh.activeParams().forceReload);
        EXPECT_TRUE(fresh.requestedParams().forceReload);
    }
}

// The shortfall is the play rate minus the measured rate: 24 - 20.5 = 3.5 skips 3 frames and
// carries 0.5 over. Each skipped frame counts as one step of the play mode, so PlayMode3 from 98
// goes 3 × 2 on to 104, which wraps to 4 of 100, and PlayMode6 from 2 goes back to -4, which wraps
// to 96. A rate ahead of the play rate leaves a negative remainder and skips nothing, and one that
// is not a number is ignored. The wild rate is cut to 1000000000 frames, a multiple of 100, so the
// cursor ends where it began.
TEST(VideoQuadDropping, AMeasuredRateBehindThePlayRateSkipsTheWholeFramesLost)
{
    struct Case
    {
        char const* what;
        PlayMode mode;
        uint64_t at;
        float measured;
        bool playing, allow;
        uint64_t cursor;
        float remainder;
        int logged; // whole frames in the log line, 0 for none
    } const cases[] = {
        {"3.5 behind", PlayMode1, 10, 20.5f, true, true, 13, 0.5f, 3},
        {"not allowed", PlayMode1, 10, 20.5f, true, false, 10, 0.0f, 0},
        {"paused", PlayMode1, 10, 20.5f, false, true, 10, 0.0f, 0},
        {"reverse", PlayMode4, 10, 20.5f, true, true, 7, 0.5f, 3},
        {"fast reverse wraps", PlayMode6, 2, 20.5f, true, true, 96, 0.5f, 3},
        {"fast forward wraps", PlayMode3, 98, 20.5f, true, true, 4, 0.5f, 3},
        {"exactly two behind", PlayMode1, 10, 22.0f, true, true, 12, 0.0f, 2},
        {"less than a frame", PlayMode1, 10, 23.5f, true, true, 10, 0.5f, 0},
        {"ahead", PlayMode1, 10, 30.0f, true, true, 10, -6.0f, 0},
        {"no rate", PlayMode1, 10, std::numeric_limits<float>::quiet_NaN(), true, true, 10, 0.0f, 0},
        {"wild rate", PlayMode1, 10, -1.0e30f, true, true, 10, 0.0f, 1000000000},
    };
    for (Case const& c : cases) {
        FakeEngine quad;
        prepare(quad, c.at, c.mode, 24.0f, c.playing, c.allow);
        // Capturing starts after the preparation, so only lines from the drain below are counted.
        CapturedLog const log;
        quad.fpsUpdateNotification(c.measured);
        quad.updatePlaybackParameters();
        EXPECT_EQ(quad.requestCursor(), c.cursor) << c.what;
        EXPECT_FLOAT_EQ(quad.dropAccumulator(), c.remainder) << c.what;
        EXPECT_EQ(log.count("Dropping "), c.logged ? 1 : 0) << c.what;
        if (c.logged) {
            EXPECT_EQ(log.count("Dropping " + std::to_string(c.logged) + " frames"), 1) << c.what;
        }
    }

    // A burst of rates is applied once, with the latest; a drain without a new rate drops nothing.
    FakeEngine quad;
    // Adding both shortfalls would give 2 + 3.5 = 5.5 and put the cursor on 15; taking the latest
    // alone gives 13. The second drain finds no new rate and leaves it there.
    prepare(quad, 10, PlayMode1, 24.0f, true, true);
    CapturedLog const log;
    quad.fpsUpdateNotification(22.0f);
    quad.fpsUpdateNotification(20.5f);
    quad.updatePlaybackParameters();
    quad.updatePlaybackParameters();
    EXPECT_EQ(quad.requestCursor(), 13u);
    EXPECT_EQ(log.count("Dropping "), 1);
}

// One step is the play mode's own: 1 forward for PlayMode1, 2 for PlayMode3 and 1 back for
// PlayMode5. Paused or with dropping not allowed, the request has no effect on the cursor.
TEST(VideoQuadDropping, DropNextRequestSkipsOneStepOnlyWhileDroppingPlays)
{
    struct Case
    {
        PlayMode mode;
        bool playing, allow;
        uint64_t cursor;
    } const cases[] = {{PlayMode1, true, true, 11},
                       {PlayMode3, true, true, 12},
                       {PlayMode5, true, true, 9},
                       {PlayMode1, true, false, 10},
                       {PlayMode1, false, true, 10}};
    for (Case const& c : cases) {
        FakeEngine quad;
        prepare(quad, 10, c.mode, 24.0f, c.playing, c.allow);
        quad.setDropNextRequest();
        quad.updatePlaybackParameters();
        EXPECT_EQ(quad.requestCursor(), c.cursor)
            << c.mode << " playing " << c.playing << " allow " << c.allow;
    }
}

// Plays a timeline of 200 frames with a budget of six frames ahead, reports a measured rate of 20.5 after
// a few frames were shown, and returns the frames requested after the first one.
std::vector<int64_t> requestSteps(bool allow, PlayMode mode)
{
    FakeEngine quad;
    quad.frames = 200;
    quad.pool = pellix::test::countedFrameBytes() * 12;
    quad.setAllowDroppingFrames(allow);
    quad.setTimeline(makeTimeline(), mode == PlayMode1 ? 0 : 199, false);
    quad.setPlayMode(mode, 24.0f);
    quad.updateDisplayParameters();
    CapturedLog const log;
    DrawLoop draw(quad);
    quad.startCache();
    // Playing starts only once a frame is on screen, and the rate is reported after ten, so the
    // drop falls into running playback and not into the start.
    EXPECT_TRUE(eventually([&] { return draw.shown().size() >= 1; }));
    quad.setSceneState(Playing);
    EXPECT_TRUE(eventually([&] { return draw.shown().size() >= 10; }));
    quad.fpsUpdateNotification(20.5f);
    EXPECT_TRUE(eventually([&] { return quad.getSceneState() == Paused; })) << "plays to the end";
    // The cache is stopped before the accumulator and the list of requests are read, so they no
    // longer change under the checks.
    quad.stopCache();
    EXPECT_EQ(log.count("Dropping 3 frames"), allow ? 1 : 0);
    EXPECT_FLOAT_EQ(quad.dropAccumulator(), allow ? 0.5f : 0.0f);

    std::vector<int64_t> result;
    auto const requests = quad.source.requests();
    // Differences are taken modulo the 200 frames, and the added 200 keeps them from going
    // negative. Forward from 199 to 0 gives 1, and one frame back, from 199 to 198, gives 199.
    for (size_t i = 1; i < requests.size(); ++i)
        result.push_back((int64_t(requests[i].frame) - int64_t(requests[i - 1].frame) + 200) % 200);
    return result;
}

// Dropping 3 frames adds them to the ordinary step: 1 + 3 = 4 forward, and 4 back is 196 modulo
// 200. Exactly one such jump may occur, with single steps everywhere else; without dropping there
// are single steps only.
TEST(VideoQuadDropping, PlayingBehindMovesTheNextRequestByTheFramesDropped)
{
    for (PlayMode const mode : {PlayMode1, PlayMode4}) {
        int64_t const step = mode == PlayMode1 ? 1 : 199;
        int64_t const jump = mode == PlayMode1 ? 4 : 196;
        std::vector<int64_t> const dropped = requestSteps(true, mode);
        EXPECT_EQ(std::count(dropped.begin(), dropped.end(), jump), 1) << mode;
        EXPECT_EQ(std::count(dropped.begin(), dropped.end(), step), int64_t(dropped.size()) - 1) << mode;
        std::vector<int64_t> const kept = requestSteps(false, mode);
        EXPECT_EQ(std::count(kept.begin(), kept.end(), step), int64_t(kept.size())) << mode;
    }
}

// The source holds its answers back, so the requests made so far show how far ahead the quad asks:
// one while paused, then four with four decoders once it plays.
TEST(VideoQuadDropping, WithoutPrecachePlaybackAsksOnlyAsManyFramesAsDecoders)
{
    FakeEngine quad;
    quad.frames = 200;
    quad.decoders = 4;
    quad.source.hold = true;
    quad.setUsePrecache(false);
    quad.setTimeline(makeTimeline(), 0, false);
    quad.startCache();
    ASSERT_TRUE(eventually([&] { return quad.source.requests().size() == 1; }));
    quad.setSceneState(Playing);
    quad.updateDisplayParameters();
    ASSERT_TRUE(eventually([&] { return quad.source.requests().size() >= 4; }));
    // Reaching four does not show that asking has ended, so this pause gives a fifth request time
    // to turn up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(quad.source.requests().size(), 4u) << "no buffer of thirty without the precache";
    EXPECT_EQ(quad.cacheState(), CacheKeepUp);

    // Paused, it sleeps until something changes, and a stop still ends it at once.
    quad.setSceneState(Paused);
    quad.updateDisplayParameters();
    quad.source.hold = false;
    quad.source.release();
    auto const start = std::chrono::steady_clock::now();
    quad.stopCache();
    // A sleep the stop did not wake would never end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

} // namespace
