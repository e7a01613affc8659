#include "VideoQuadTestSupport.h"
#include "support/CapturingLogSink.h"

#include "core/Logger.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <numeric>

using namespace SCENE;
using pellix::test::DrawLoop;
using pellix::test::DrawPass;
using pellix::test::eventually;
using pellix::test::FakeEngine;
using pellix::test::makeTimeline;

namespace {

using Changes = std::vector<ParameterChange>;

// The precache counts a frame right after asking for it, while its decode may be setting the picture's
// sizes (and, for ProRes and DNx, the host image they come from): it counts the picture as the decode
// began until the decode ends well, then as it ended; a failed decode keeps its begin's.
TEST(VideoQuadBudget, AFrameIsCountedAsItsDecodeBeganUntilTheDecodeEndsWell)
{
    struct Row
    {
        char const* name;
        uint32_t hostType;
        uint64_t width, height, hostBytes;
        bool success;
        uint64_t endPicture;
    };
    uint64_t const begun = 64 * 36 * 4;
    Row const rows[] = {
        {"ProRes", 0xFFFF0000u, 64, 36, 1000000, true, 1000000},
        {"DNx", 0x0FFF0001u, 64, 36, 300001, true, 300001},
        {"BGRA larger", ZarnImageProcessing::PixelType_BRA8, 128, 72, 128 * 72 * 4, true, 128 * 72 * 4},
        {"ProRes failed", 0xFFFF0000u, 64, 36, 1000000, false, begun},
    };
    auto const counted = [](uint64_t picture) { return (picture + 4095) / 4096 * 4096 + 12288; };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto image = boost::make_shared<TOVA::TovaZarnImage>(64u, 36u, ZarnImage::BGRA8);
        TOVA::FrameList list;
        TOVA::Frame frame;
        frame.image = image;
        list.append(frame);
        EXPECT_EQ(SCENE::VideoQuadEngine::heldBytes(list), counted(begun)) << "as made";
        image->beginAsync();
        auto host = boost::make_shared<ZarnImageProcessing::HostImageParameter>();
        host->width = row.width;
        host->height = row.height;
        host->pixelType = ZarnImageProcessing::PixelType(row.hostType);
        host->bufferSize = row.hostBytes;
        ASSERT_TRUE(image->setHostImage(host));
        EXPECT_EQ(SCENE::VideoQuadEngine::heldBytes(list), counted(begun)) << "while the decode writes";
        image->endAsync(row.success, {});
        EXPECT_EQ(SCENE::VideoQuadEngine::heldBytes(list), counted(row.endPicture)) << "ended";
    }
}

TEST(VideoQuadQueues, BurstsCollapseAtTheFrontClipModeOnceRamPercentEach)
{
    FakeEngine quad;
    auto a = makeTimeline(), b = makeTimeline();
    quad.setRamPercent(0.3);
    quad.setTimeline(a, 1, false);
    quad.setTimeline(b, 2, false);
    quad.setTimeline(b, 7, true);
    quad.setClipMode(TOVA::ModeHalf);
    quad.setClipMode(TOVA::ModeHalf);
    quad.setRamPercent(0.4);
    quad.setRamPercent(0.6);
    EXPECT_EQ(quad.pendingPlaybackChanges(), (Changes{TimelineChanged, RamPercentChanged, ClipModeChanged,
                                                      RamPercentChanged, RamPercentChanged}));
    VideoQuadConfigurationParameters const r = quad.requestedParams();
    EXPECT_EQ(r.timeline, b);
    EXPECT_EQ(r.frame, 7u);
    EXPECT_TRUE(r.forceReload);
    EXPECT_EQ(quad.pauses, (std::vector<int>{10000, 10000, 10000}));

    // An empty timeline still queues, but asks for no pause.
    quad.setTimeline({}, 0, false);
    EXPECT_EQ(quad.pauses.size(), 3u);
    EXPECT_EQ(quad.pendingPlaybackChanges().front(), TimelineChanged);

    // The clip mode already requested queues nothing; each RAM change reads the latest value.
    quad.updatePlaybackParameters();
    quad.setClipMode(TOVA::ModeHalf);
    EXPECT_TRUE(quad.pendingPlaybackChanges().empty());
    EXPECT_DOUBLE_EQ(quad.activeParams().ramPercent, 0.6);
}

TEST(VideoQuadQueues, DisplayQueueIsFifoAndEqualFrameTypesQueueNothing)
{
    FakeEngine quad;
    quad.setActiveFrameType(1); // already requested
    quad.setDisplayModeAndActiveFrameType(0, 1);
    quad.setSceneState(Playing);
    quad.setPlayMode(PlayMode4, 25.0f);
    quad.setActiveFrameType(4);
    quad.setDisplayModeAndActiveFrameType(0, 3);
    quad.setLoop(true);
    EXPECT_EQ(quad.pendingDisplayChanges(),
              (Changes{SceneStateChanged, PlayModeChanged, ActiveFrameTypeChanged,
                       DisplayModeAndFrameTypeChanged, LoopChanged}));
    EXPECT_EQ(quad.pauses, (std::vector<int>{10000}));
    EXPECT_EQ(quad.getSceneState(), Playing);
    EXPECT_EQ(quad.getNextPlayMode(), PlayMode4);

    quad.updateDisplayParameters();
    VideoQuadConfigurationParameters const a = quad.activeParams();
    EXPECT_EQ(a.sceneState, Playing);
    EXPECT_EQ(a.playMode, PlayMode4);
    EXPECT_DOUBLE_EQ(a.playRate, 25.0);
    EXPECT_EQ(a.activeFrameType, 3);
    EXPECT_TRUE(a.loop);
    // The frame-type and display-mode change refreshes the frame.
    EXPECT_EQ(quad.pendingPlaybackChanges(), (Changes{TimelineChanged}));
}

TEST(VideoQuadQueues, ATimelineChangePausesOnlyAPlayFromBeforeIt)
{
    struct Case
    {
        char const* name;
        bool playFirst; // Play pressed before the timeline was asked for
        SceneState expected;
    };
    for (Case const& c : {Case{"play, then a new position", true, Paused},
                          Case{"a new position, then play while it loads", false, Playing}}) {
        SCOPED_TRACE(c.name);
        FakeEngine quad;
        auto const timeline = makeTimeline();
        if (c.playFirst) {
            quad.setSceneState(Playing);
            quad.updateDisplayParameters();
        }
        quad.setTimeline(timeline, 3, false);
        if (!c.playFirst) {
            quad.setSceneState(Playing);
            quad.updateDisplayParameters();
        }
        quad.updatePlaybackParameters();
        EXPECT_EQ(quad.activeParams().sceneState, c.expected);
        EXPECT_EQ(quad.getSceneState(), c.expected);
    }
}

TEST(VideoQuadQueues, ADisplayRefreshWhilePlayingKeepsPlayingAtTheFrameOnScreen)
{
    FakeEngine quad;
    auto const timeline = makeTimeline();
    quad.setTimeline(timeline, 0, false);
    quad.updatePlaybackParameters();
    quad.setSceneState(Playing);
    quad.updateDisplayParameters();
    // Play has run on to frame 7.
    for (uint64_t f : {0u, 7u}) {
        FrameDisplayInfo shown;
        shown.frame = f;
        shown.timeline = timeline;
        quad.frameShown(shown);
    }
    struct Case
    {
        char const* name;
        std::function<void()> change;
    };
    for (Case const& c : {Case{"display mode", [&] { quad.setDisplayMode(1); }},
                          Case{"display mode and eye", [&] { quad.setDisplayModeAndActiveFrameType(0, 3); }},
                          Case{"monitor transform", [&] {
                                   quad.setOutputMonitorTransform({true, 2, 1003, 18, 1000});
                               }}}) {
        SCOPED_TRACE(c.name);
        c.change();
        quad.updateDisplayParameters();
        EXPECT_EQ(quad.pendingPlaybackChanges(), (Changes{TimelineChanged}));
        EXPECT_EQ(quad.requestedParams().frame, 7u);
        quad.updatePlaybackParameters();
        EXPECT_EQ(quad.getSceneState(), Playing);
        EXPECT_EQ(quad.activeParams().frame, 7u);
    }
    // The transform already asked for queues nothing.
    quad.setOutputMonitorTransform({true, 2, 1003, 18, 1000});
    EXPECT_TRUE(quad.pendingDisplayChanges().empty());
}

// A redraw asked for while a new source waits for the precache (a tab just switched, its clips just
// added) asks again for that source: the one still on screen is the source just left, and asked for again
// it would stand in for good. Once taken, the redraw asks for the frame the new source shows.
TEST(VideoQuadQueues, ARedrawAsksForTheSourceLastRequestedNotTheOneLeft)
{
    struct Case
    {
        char const* name;
        std::function<void(FakeEngine&)> redraw;
    };
    for (Case const& c : {Case{"redraw", [](FakeEngine& quad) { quad.refreshDisplay(); }},
                          Case{"redraw after an edit", [](FakeEngine& quad) { quad.refreshAfterEdit(); }}}) {
        SCOPED_TRACE(c.name);
        FakeEngine quad;
        auto const left = makeTimeline(), next = makeTimeline();
        quad.setTimeline(left, 2, false);
        quad.updatePlaybackParameters();
        FrameDisplayInfo shown;
        shown.frame = 2;
        shown.timeline = left;
        quad.frameShown(shown);
        quad.setTimeline(next, 5, false);

        c.redraw(quad);
        VideoQuadConfigurationParameters const asked = quad.requestedParams();
        EXPECT_EQ(asked.timeline, next);
        EXPECT_EQ(asked.frame, 5u);
        EXPECT_TRUE(asked.forceReload);
        quad.updatePlaybackParameters();
        EXPECT_EQ(quad.activeParams().timeline, next);

        shown.frame = 5;
        shown.timeline = next;
        quad.frameShown(shown);
        c.redraw(quad);
        EXPECT_EQ(quad.requestedParams().timeline, next);
        EXPECT_EQ(quad.requestedParams().frame, 5u);
        quad.updatePlaybackParameters();
        EXPECT_EQ(quad.activeParams().timeline, next);
    }
}

TEST(VideoQuadQueues, ClipModeZeroIsEighthAndAlwaysRefreshes)
{
    FakeEngine quad;
    quad.setClipMode(TOVA::ModeEighthAlt);
    quad.updatePlaybackParameters();
    EXPECT_EQ(quad.getClipMode(), TOVA::ModeEighth);
    EXPECT_TRUE(quad.pendingPlaybackChanges().empty()); // the refresh it added was applied in the same drain
    EXPECT_EQ(quad.cacheState(), CacheInstantUpdate);
}

TEST(VideoQuadQueues, MemoryCallbackLogsAndBudgetGivesTheWindow)
{
    auto sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    FakeEngine quad;
    quad.onMaxMemoryChanged(80);
    Logger::Instance().removeAllSinks();
    EXPECT_TRUE(sink->contains("Maximum memory percentage changed to: 80%"));
    EXPECT_DOUBLE_EQ(quad.requestedParams().ramPercent, 0.8);

    // Half of a 64 GiB pool: 151 frame lists of 216 MiB; decode mode 2 gives four times as many.
    EXPECT_EQ(quad.calculateBaseFrameListCount(0.5), 151u);
    quad.updatePlaybackParameters();
    quad.setRamPercent(0.5);
    quad.setClipMode(TOVA::ModeHalf);
    quad.updatePlaybackParameters();
    EXPECT_EQ(quad.cacheWindow(), 604u);
    quad.pool = 0;
    EXPECT_EQ(quad.calculateBaseFrameListCount(0.5), 2u);
}

TEST(VideoQuadQueues, NamesStepsAndStereoModes)
{
    struct
    {
        int mode;
        char const* text;
    } const names[] = {{3, "1/2"}, {0, "1/8"}, {5, "Unknown"}, {-2, "Custom"}, {16, "1/16"}, {1, "Full"}};
    for (auto const& n : names)
        EXPECT_EQ(clipModeText(TOVA::Mode(n.mode)).toStdString(), n.text) << n.mode;
    int const steps[] = {1, 1, 1, 2, -1, -1, -2, 1};
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(playModeStep(PlayMode(m)), steps[m]) << m;
    EXPECT_EQ(stereoCompositingMode(0), -1);
    EXPECT_EQ(stereoCompositingMode(3), 3);
    EXPECT_EQ(stereoCompositingMode(8), -1);
    EXPECT_EQ(stereoCompositingMode(14), 17);
    EXPECT_EQ(stereoCompositingMode(15), -1);
}

TEST(VideoQuadQueues, TimelineLengthRule)
{
    FakeEngine quad;
    EXPECT_EQ(quad.computeTimelineTotal({}), 0u);
    quad.frames = 0;
    EXPECT_EQ(quad.computeTimelineTotal(makeTimeline()), 2u);
    quad.frames = 300;
    quad.videoFrames = 120;
    EXPECT_EQ(quad.computeTimelineTotal(makeTimeline(true)), 120u);
    EXPECT_EQ(quad.computeTimelineTotal(makeTimeline(false)), 300u);
}

TEST(VideoQuadStopTest, EndsOfTheTimelinePerPlayMode)
{
    struct Case
    {
        int mode;
        uint64_t frame;
        bool loop;
        bool stops;
    } const cases[] = {{1, 8, false, false}, {1, 9, false, true}, {3, 7, false, false}, {3, 8, false, true},
                       {4, 1, false, false}, {4, 0, false, true}, {6, 2, false, false}, {6, 1, false, true},
                       {1, 9, true, false},  {4, 0, true, false}, {5, 0, false, true},  {2, 9, false, true}};
    auto timeline = makeTimeline();
    for (Case const& c : cases) {
        FakeEngine quad;
        quad.setTimeline(timeline, 0, false);
        quad.updatePlaybackParameters();
        quad.setPlayMode(PlayMode(c.mode), 24);
        quad.setLoop(c.loop);
        quad.setSceneState(Playing);
        quad.updateDisplayParameters();
        FrameDisplayInfo record;
        record.frame = c.frame;
        record.timeline = timeline;
        EXPECT_EQ(quad.runStopTest(record), c.stops) << c.mode << " at " << c.frame << " loop " << c.loop;
        EXPECT_EQ(quad.getSceneState(), c.stops ? Paused : Playing);
    }
    // A record without a timeline stops playback even when looping.
    FakeEngine quad;
    quad.setLoop(true);
    quad.updateDisplayParameters();
    EXPECT_TRUE(quad.runStopTest(FrameDisplayInfo()));
}

// Plays from a frame in a mode and returns the frames the drawing showed.
std::vector<uint64_t> play(FakeEngine& quad, uint64_t from, PlayMode mode, size_t count)
{
    auto timeline = makeTimeline();
    quad.setTimeline(timeline, from, false);
    quad.setPlayMode(mode, 24);
    // The mode is in place before the first frame: a later change re-renders the frame on screen.
    quad.updateDisplayParameters();
    DrawLoop draw(quad);
    quad.startCache();
    EXPECT_TRUE(eventually([&] { return draw.shown().size() >= 1; })) << "first frame";
    quad.setSceneState(Playing);
    EXPECT_TRUE(eventually([&] { return draw.shown().size() >= count || quad.getSceneState() == Paused; }));
    quad.stopCache();
    return draw.shown();
}

TEST(VideoQuadPrecache, ForwardAndReversePlayShowEveryFrameInOrderAndStopAtTheEnd)
{
    {
        FakeEngine quad;
        std::vector<uint64_t> const shown = play(quad, 0, PlayMode1, 10);
        std::vector<uint64_t> want(10);
        std::iota(want.begin(), want.end(), 0);
        EXPECT_EQ(shown, want);
        EXPECT_EQ(quad.getSceneState(), Paused);
    }
    {
        FakeEngine quad;
        std::vector<uint64_t> const shown = play(quad, 9, PlayMode4, 10);
        std::vector<uint64_t> want(10);
        std::iota(want.rbegin(), want.rend(), 0);
        EXPECT_EQ(shown, want);
    }
}

// The precache asks for frames from a thread below the window's, so that on a busy machine the window is
// served first and playback drops frames instead.
TEST(VideoQuadPrecache, AsksForFramesFromAThreadBelowTheWindow)
{
    FakeEngine quad;
    play(quad, 0, PlayMode1, 4);
    auto const requests = quad.source.requests();
    ASSERT_FALSE(requests.empty());
    int const wanted = std::min(19, zarn::os::threadNiceValue() + zarn::os::kWorkerNiceSteps);
    for (auto const& request : requests)
        EXPECT_EQ(request.threadNice, wanted) << "frame " << request.frame;
}

TEST(VideoQuadPrecache, RequestsWrapAtBothEnds)
{
    // Forward from the last frame asks for frame 0 next; fast reverse from frame 1 for the last one.
    for (auto const& [start, mode, second] : {std::tuple{9u, PlayMode1, 0u}, std::tuple{1u, PlayMode6, 9u}}) {
        FakeEngine quad;
        quad.setTimeline(makeTimeline(), start, false);
        quad.setPlayMode(mode, 24);
        quad.updateDisplayParameters();
        quad.startCache();
        ASSERT_TRUE(eventually([&] { return quad.source.requests().size() >= 2; }));
        quad.stopCache();
        auto const requests = quad.source.requests();
        EXPECT_EQ(requests[0].frame, start);
        EXPECT_EQ(requests[0].type, TOVA::RequestViewer);
        EXPECT_EQ(requests[1].frame, second);
        EXPECT_EQ(requests[1].type, TOVA::RequestPlayback);
        ASSERT_EQ(requests[0].outputs.size(), 1u);
        EXPECT_EQ(requests[0].outputs[0].pixelType, ZarnImage::BGRA8);
        EXPECT_EQ(requests[0].outputs[0].width, -1);
    }
}

TEST(VideoQuadPrecache, PausedSeekOntoAHeldFrameRequestsNothingNew)
{
    FakeEngine quad;
    auto timeline = makeTimeline();
    quad.frames = 40;
    quad.setTimeline(timeline, 0, false);
    quad.startCache();
    // Paused, keep up fills the list ahead of frame 0.
    ASSERT_TRUE(eventually([&] { return quad.displayListSize() >= 6; }));
    ASSERT_TRUE(eventually([&] { return quad.cacheState() == CacheKeepUp; }));
    quad.setTimeline(timeline, 3, false);
    ASSERT_TRUE(eventually([&] { return quad.cacheState() == CacheWait; }));
    size_t const before = quad.source.requests().size();
    auto const list = quad.displayListCopy();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front()->frame, 3u);
    EXPECT_TRUE(list.front()->immediate);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // well inside the 750 ms wait
    EXPECT_EQ(quad.source.requests().size(), before);
    quad.stopCache();

    // Onto the frame on screen, just behind the held ones: nothing new either, and the held ones stay.
    FakeEngine drawn;
    drawn.frames = 40;
    // Frames 1 to 7 follow frame 0; later ones stay decoding, so the list never holds the whole timeline.
    drawn.source.holdFrom = 8;
    DrawPass draw(drawn);
    drawn.setTimeline(timeline, 0, false);
    drawn.startCache();
    ASSERT_TRUE(eventually([&] {
        draw.pass();
        return drawn.displayListSize() == 7 && drawn.cacheState() == CacheKeepUp;
    }));
    ASSERT_EQ(draw.shown(), std::vector<uint64_t>{0});
    size_t const requested = drawn.source.requests().size();
    drawn.setTimeline(timeline, 0, false);
    ASSERT_TRUE(eventually(
        [&] { return drawn.pendingPlaybackChanges().empty() && drawn.cacheState() != CacheInstantUpdate; }));
    auto const held = drawn.displayListCopy();
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front()->frame, 1u);
    draw.pass();
    EXPECT_EQ(drawn.source.requests().size(), requested);
    EXPECT_EQ(draw.shown(), std::vector<uint64_t>{0});
    drawn.stopCache();
}

// Frame 0 on screen, then a seek to 10 asked for and held: only the first frame decodes by itself, the
// rest wait for release().
void seekToTenWhileItDecodes(FakeEngine& quad, DrawPass& draw)
{
    quad.frames = 30;
    quad.source.holdFrom = 1;
    auto const timeline = makeTimeline();
    quad.setTimeline(timeline, 0, false);
    quad.startCache();
    ASSERT_TRUE(eventually([&] {
        draw.pass();
        return !draw.shown().empty();
    }));
    quad.setTimeline(timeline, 10, false);
    auto const lastRequest = [&] { return quad.source.requests().back(); };
    ASSERT_TRUE(
        eventually([&] { return lastRequest().frame == 10 && lastRequest().type == TOVA::RequestViewer; }));
}

TEST(VideoQuadPrecache, ARefreshWhileASeekDecodesKeepsTheSeek)
{
    // While the frame of a seek decodes, the drawing still draws the old one. A refresh in that time
    // redraws the frame asked for, whichever way it comes.
    struct
    {
        char const* name;
        std::function<void(FakeEngine&, DrawPass&)> refresh;
    } const cases[] = {
        {"monitor transform",
         [](FakeEngine& quad, DrawPass& draw) {
             quad.setOutputMonitorTransform({true, 1, 1003, 18, 1000});
             draw.pass();
             EXPECT_EQ(quad.requestedParams().frame, 10u);
         }},
        {"play mode",
         [](FakeEngine& quad, DrawPass& draw) {
             quad.setPlayMode(PlayMode4, 24);
             draw.pass();
         }},
        {"display refresh", [](FakeEngine& quad, DrawPass&) { quad.refreshDisplay(); }},
        // The viewer's redraw a moment after an in or out point moved it: the seek is that move's.
        {"edit", [](FakeEngine& quad, DrawPass&) { quad.refreshAfterEdit(); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine quad;
        DrawPass draw(quad);
        ASSERT_NO_FATAL_FAILURE(seekToTenWhileItDecodes(quad, draw));
        auto const lastRequest = [&] { return quad.source.requests().back(); };
        size_t const seekRequests = quad.source.requests().size();
        draw.pass(); // frame 0 drawn again
        c.refresh(quad, draw);
        ASSERT_TRUE(eventually([&] { return quad.source.requests().size() > seekRequests; }));
        EXPECT_EQ(lastRequest().frame, 10u);

        quad.source.holdFrom = size_t(-1);
        quad.source.release();
        EXPECT_TRUE(eventually([&] {
            draw.pass();
            return quad.displayedFrame() == 10 && quad.cacheState() != CacheIdle;
        }));
        draw.pass();
        EXPECT_EQ(draw.shown().back(), 10u);
        quad.stopCache();
    }

    // A seek whose frame fails (a damaged frame) moves onto it all the same, shown without a picture, so
    // that a step can pass it: it is the frame to refresh from then on.
    FakeEngine quad;
    DrawPass draw(quad);
    ASSERT_NO_FATAL_FAILURE(seekToTenWhileItDecodes(quad, draw));
    quad.source.release(false);
    ASSERT_TRUE(eventually([&] {
        CacheState const state = quad.cacheState();
        return state != CacheIdle && state != CacheInstantUpdate;
    }));
    EXPECT_TRUE(eventually([&] {
        draw.pass();
        return quad.displayedFrame() == 10;
    }));
    quad.refreshDisplay();
    EXPECT_EQ(quad.requestedParams().frame, 10u);
    quad.stopCache();
}

// Another timeline put on screen (a project opened in its place) while a frame of the one left still waits
// to be drawn: what the new timeline is asked for next is a frame of its own, drawn and told, on every road
// that asks for one. The frame left stood for the new timeline's at its position, or came first in play.
TEST(VideoQuadPrecache, AFrameOfTheTimelineLeftNeverStandsForOneOfTheNewTimeline)
{
    struct
    {
        char const* name;
        uint64_t at;
        std::function<void(FakeEngine&, SCENE::VideoQuadEngine::TimelinePtr const&)> ask;
    } const cases[] = {
        {"a seek onto the position the frame left had", 10,
         [](FakeEngine& quad, auto const& timeline) { quad.setTimeline(timeline, 10, false); }},
        {"play from the start", 0, [](FakeEngine& quad, auto const&) { quad.setSceneState(Playing); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine quad;
        quad.frames = 30;
        auto const left = makeTimeline(), opened = makeTimeline();
        quad.setTimeline(left, 10, true);
        quad.startCache();
        // Frame 10 of the timeline left is ready; no pass has drawn it yet.
        ASSERT_TRUE(eventually([&] { return quad.displayListSize() == 1 && quad.cacheState() == CacheWait; }));
        quad.setTimeline(opened, 0, true);
        ASSERT_TRUE(eventually([&] {
            return quad.pendingPlaybackChanges().empty() && quad.cacheState() != CacheInstantUpdate &&
                   quad.displayListSize() > 0;
        }));
        for (FrameDisplayInfoPtr const& held : quad.displayListCopy())
            EXPECT_EQ(held->timeline, opened) << "frame " << held->frame << " of the timeline left is held";
        c.ask(quad, opened);
        DrawPass draw(quad);
        std::vector<FrameDisplayInfoPtr> drawn;
        EXPECT_TRUE(eventually([&] {
            draw.pass();
            FrameDisplayInfoPtr const now = draw.current();
            if (now && (drawn.empty() || drawn.back() != now))
                drawn.push_back(now);
            return now && now->timeline == opened && now->frame == c.at;
        }));
        for (FrameDisplayInfoPtr const& record : drawn)
            EXPECT_EQ(record->timeline, opened) << "frame " << record->frame << " of the timeline left drawn";
        quad.stopCache();
    }
}

TEST(VideoQuadPrecache, ASeekBackWhileAnEarlierSeekDecodesEndsOnTheFrameAskedFor)
{
    // A scrub from 0 to 10 to 20: the frame of 10 has decoded and waits to be drawn while 20 still
    // decodes. Back onto 10 itself (held) or onto 9 (just behind it, but not on screen), the screen ends
    // on the frame asked for and keep-up goes on after it.
    for (uint64_t const back : {10u, 9u}) {
        SCOPED_TRACE(back);
        FakeEngine quad;
        quad.frames = 30;
        quad.source.holdFrom = 1;
        auto timeline = makeTimeline();
        DrawPass draw(quad);
        // The delay indicator: shown with each frame a seek requests, gone once that frame is in view.
        std::atomic<bool> delayShown{false};
        quad.frameRequested.connect([&] { delayShown = true; });
        quad.frameInView.connect([&] { delayShown = false; });
        quad.setTimeline(timeline, 0, false);
        quad.startCache();
        ASSERT_TRUE(eventually([&] {
            draw.pass();
            return !draw.shown().empty();
        }));
        auto const seek = [&](uint64_t frame) {
            quad.setTimeline(timeline, frame, false);
            return eventually([&] {
                auto const last = quad.source.requests().back();
                return last.frame == frame && last.type == TOVA::RequestViewer;
            });
        };
        ASSERT_TRUE(seek(10));
        ASSERT_TRUE(seek(20));
        quad.source.releaseFrame(10);
        ASSERT_TRUE(eventually([&] {
            auto const list = quad.displayListCopy();
            return !list.empty() && list.front()->frame == 10;
        }));

        quad.setTimeline(timeline, back, false);
        // The seek is taken once no change waits and the instant update has run.
        ASSERT_TRUE(eventually([&] {
            return quad.pendingPlaybackChanges().empty() && quad.cacheState() != CacheInstantUpdate;
        }));
        quad.source.holdFrom = size_t(-1);
        quad.source.release();
        // Done once every frame queued for the screen is drawn and keep-up has filled the list.
        ASSERT_TRUE(eventually([&] {
            draw.pass();
            auto const list = quad.displayListCopy();
            return list.size() >= 3 && !list.front()->immediate;
        }));
        draw.pass();
        EXPECT_EQ(draw.shown().back(), back);
        EXPECT_EQ(quad.displayedFrame(), back);
        auto const next = quad.displayListCopy();
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(next.front()->frame, back + 1);
        EXPECT_FALSE(delayShown.load());
        quad.stopCache();
    }
}

TEST(VideoQuadPrecache, AtMostMaxInFlightAndBufferingHoldsAtMostThirty)
{
    {
        // Paused with frames in hand, keep up decodes at most maxInFlight at once.
        FakeEngine quad;
        quad.frames = 200;
        quad.decoders = 3;
        // The instant frame and a first buffer of 30 decode at once; what follows is held.
        quad.source.holdFrom = 31;
        quad.setTimeline(makeTimeline(), 0, false);
        quad.startCache();
        ASSERT_TRUE(eventually([&] { return quad.displayListSize() >= 31; }));
        ASSERT_TRUE(eventually([&] { return quad.source.requests().size() >= 34; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(quad.source.inFlight(), 3u);
        EXPECT_EQ(quad.source.requests().size(), 34u);
        quad.source.release();
        quad.stopCache();
    }
    {
        // Playing with nothing to show, the buffer pass requests up to 30 and waits for all of them.
        FakeEngine quad;
        quad.frames = 200;
        quad.source.hold = true;
        quad.setTimeline(makeTimeline(), 0, false);
        quad.startCache();
        ASSERT_TRUE(
            eventually([&] { return quad.source.requests().size() == 1; })); // a timeline change pauses
        quad.setSceneState(Playing);
        quad.updateDisplayParameters();
        ASSERT_TRUE(eventually([&] { return quad.cacheState() == CacheCheckBufferQueue; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(quad.source.requests().size(), 30u);
        EXPECT_EQ(quad.displayListSize(), 0u) << "nothing released before the buffer is decoded";
        quad.source.hold = false;
        quad.source.release();
        ASSERT_TRUE(eventually([&] { return quad.displayListSize() >= 30; }));
        quad.stopCache();
    }
}

// Frames hold more than their pictures' bytes: a tiny picture takes a whole page of the pool and every image
// costs its object beside it. Paused over a long timeline, the precache fills its budget with what its frames
// hold and stops within it, for tiny frames and for 4K frames at 1/8 alike.
TEST(VideoQuadPrecache, ThePrecacheStopsWithinItsBudgetCountedInWhatItsFramesHold)
{
    struct Case
    {
        char const* name;
        int width, height;
        uint64_t pool;
    };
    // What the frames hold: the pool blocks of their pictures, in the pages mapped for them.
    struct Held
    {
        uint64_t mapped = 0, counted = 0, largest = 0;
        size_t frames = 0, undercounted = 0, notThePools = 0;
    };
    for (Case const& c :
         {Case{"16x8", 16, 8, uint64_t(8) << 20}, Case{"4K at 1/8", 512, 270, uint64_t(64) << 20}}) {
        SCOPED_TRACE(c.name);
        ZarnImageProcessing::CpuMemoryPool pixels(uint64_t(1) << 30);
        FakeEngine quad;
        quad.frames = 5000;
        quad.source.width = c.width;
        quad.source.height = c.height;
        quad.source.hostPool = &pixels;
        quad.pool = c.pool;
        uint64_t const budget = uint64_t(double(quad.pool) * quad.requestedParams().ramPercent);
        auto const tally = [&] {
            Held h;
            auto const frames = quad.displayListCopy();
            h.frames = frames.size();
            for (FrameDisplayInfoPtr const& info : frames) {
                uint64_t held = 0;
                for (TOVA::Frame const& f : info->frames) {
                    uint64_t const block =
                        f.image && f.image->isDecodeOk() ? pixels.memsize(f.image->getImageBuffer()) : 0;
                    h.notThePools += block == 0;
                    held += (block + 4095) / 4096 * 4096;
                }
                h.undercounted += info->memorySize < held;
                h.mapped += held;
                h.counted += info->memorySize;
                h.largest = std::max(h.largest, info->memorySize);
            }
            return h;
        };
        quad.setTimeline(makeTimeline(), 0, false);
        quad.startCache();
        // Filled: another frame would not fit, nothing is in flight, and the precache, past the pause after
        // its first frame, asks for nothing more over a second. (A second of quiet alone is no sign: the
        // precache waits most of one after its first frame, and a loaded machine stalls it for longer.)
        Held h;
        ASSERT_TRUE(eventually([&] {
            size_t const asked = quad.source.requests().size();
            h = tally();
            if (quad.cacheState() != CacheKeepUp || h.counted + h.largest < budget ||
                quad.source.inFlight() != 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            return asked == quad.source.requests().size();
        })) << "the precache never filled its budget: it holds "
            << h.counted << " of " << budget << " in " << h.frames << " frames";
        h = tally();
        quad.stopCache();
        EXPECT_EQ(h.notThePools, 0u) << "pictures not the pool's";
        EXPECT_EQ(h.undercounted, 0u) << "frames counted as less than they hold, of " << h.frames;
        EXPECT_LE(h.mapped, budget);
        EXPECT_LE(h.counted, budget);
        EXPECT_LT(h.frames, size_t(quad.frames.load())) << "the whole timeline was held";
    }
}

// The turns the precache makes in a second once it has nothing left to do.
uint64_t idleTurns(FakeEngine& quad)
{
    // Settled: keeping up, and nothing requested in a time longer than its waits after a seek.
    EXPECT_TRUE(eventually([&] {
        size_t const requested = quad.source.requests().size();
        bool const keepingUp = quad.cacheState() == CacheKeepUp;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        return keepingUp && quad.cacheState() == CacheKeepUp && requested == quad.source.requests().size() &&
               quad.source.inFlight() == 0;
    }));
    uint64_t const before = quad.precacheTurns();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return quad.precacheTurns() - before;
}

bool requested(FakeEngine& quad, size_t from, uint64_t frame)
{
    return eventually([&] {
        std::vector<pellix::test::RequestRecord> const all = quad.source.requests();
        return std::any_of(all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end(),
                           [&](auto const& r) { return r.frame == frame; });
    });
}

TEST(VideoQuadPrecache, AnIdlePrecacheSleepsUntilAnEditASeekPlayOrALongerTimelineGivesItWork)
{
    {
        // Room for about twelve of the forty frames: play needs frames that are not held yet.
        FakeEngine quad;
        quad.frames = 40;
        quad.pool = 2 * 12 * pellix::test::countedFrameBytes();
        auto const timeline = makeTimeline();
        quad.setTimeline(timeline, 0, false);
        quad.startCache();
        DrawLoop draw(quad);
        EXPECT_LE(idleTurns(quad), 3u) << "paused with its budget full";

        size_t mark = quad.source.requests().size();
        quad.setTimelineEdited(timeline, 5);
        EXPECT_TRUE(requested(quad, mark, 5)) << "the edit";
        EXPECT_TRUE(eventually([&] { return !draw.shown().empty() && draw.shown().back() == 5; }));
        EXPECT_LE(idleTurns(quad), 3u) << "after the edit";

        mark = quad.source.requests().size();
        quad.setTimeline(timeline, 25, false);
        EXPECT_TRUE(requested(quad, mark, 25)) << "the seek";
        EXPECT_TRUE(eventually([&] { return draw.shown().back() == 25; }));
        EXPECT_LE(idleTurns(quad), 3u) << "after the seek";

        // Played to the end, every frame is shown in order, past the ones held when play began.
        size_t const shownMark = draw.shown().size();
        quad.setSceneState(Playing);
        ASSERT_TRUE(eventually([&] { return quad.getSceneState() == Paused && draw.shown().back() == 39; }))
            << "play";
        std::vector<uint64_t> const shown = draw.shown();
        std::vector<uint64_t> played;
        // From the seek's frame on screen when play began.
        for (size_t i = shownMark - 1; i < shown.size(); ++i)
            if (played.empty() || played.back() != shown[i])
                played.push_back(shown[i]);
        std::vector<uint64_t> want(15);
        std::iota(want.begin(), want.end(), 25);
        EXPECT_EQ(played, want);
        EXPECT_LE(idleTurns(quad), 3u) << "after play";
    }
    {
        // The whole timeline held, it grows: the new positions are filled.
        FakeEngine quad;
        quad.frames = 10;
        quad.setTimeline(makeTimeline(), 0, false);
        quad.startCache();
        DrawLoop draw(quad);
        ASSERT_TRUE(eventually([&] { return quad.displayListSize() + 1 >= 10; }));
        EXPECT_LE(idleTurns(quad), 3u) << "paused with the whole timeline held";
        quad.frames = 20;
        quad.onTimelineBoundsChanged();
        EXPECT_TRUE(eventually([&] { return quad.displayListSize() + 1 >= 20; }))
            << "held " << quad.displayListSize();
    }
}

TEST(VideoQuadPrecache, NoBudgetMeansNoProgressAndStopOnAnEmptyTimelineIsPrompt)
{
    FakeEngine quad;
    quad.pool = 0;
    std::vector<float> progress;
    std::mutex mutex;
    quad.addFrameBufferedCallback([&](auto, unsigned long, float p) {
        std::lock_guard<std::mutex> lock(mutex);
        progress.push_back(p);
    });
    quad.setTimeline(makeTimeline(), 0, false);
    quad.startCache();
    ASSERT_TRUE(eventually([&] {
        quad.notificationCheckSlots();
        std::lock_guard<std::mutex> lock(mutex);
        return !progress.empty();
    }));
    quad.stopCache();
    quad.notificationCheckSlots();
    for (float p : progress)
        EXPECT_EQ(p, 0.0f);

    // An empty timeline parks the thread; stopping it returns at once and reports 0 frames.
    FakeEngine idle;
    unsigned long reported = 99;
    idle.addFrameBufferedCallback([&](auto, unsigned long count, float) { reported = count; });
    idle.startCache();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto const start = std::chrono::steady_clock::now();
    idle.stopCache();
    // A parked thread the stop did not wake would never end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    idle.notificationCheckSlots();
    EXPECT_EQ(reported, 0u);
}

TEST(VideoQuadPrecache, SlotsKeepTheLatestValueAndAreRaisedInOrder)
{
    FakeEngine quad;
    std::vector<std::string> order;
    quad.addFrameBufferedCallback(
        [&](auto, unsigned long n, float) { order.push_back("buffered " + std::to_string(n)); });
    quad.addPlaybackStoppedCallback(
        [&](auto, unsigned long n) { order.push_back("stopped " + std::to_string(n)); });
    quad.addFrameUpdateCallback([&](auto, unsigned long n, FrameType, TOVA::FrameList, int source) {
        order.push_back("update " + std::to_string(n) + " " + std::to_string(source));
    });
    quad.playbackStopped({}, 4);
    quad.frameUpdated({}, 5, 1, {});
    quad.frameBufferedUpdate({}, 1, 0);
    quad.frameBufferedUpdate({}, 2, 0);
    quad.notificationCheckSlots();
    quad.notificationCheckSlots();
    EXPECT_EQ(order, (std::vector<std::string>{"buffered 2", "update 5 0", "stopped 4"}));
}

} // namespace
