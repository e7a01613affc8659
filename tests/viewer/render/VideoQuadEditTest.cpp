// A timeline of generated raw clips held whole by the precache and then edited: frames whose source stands
// somewhere in the edited timeline come back without a render, the frames the edit changed are rendered
// again and show the new timeline's pictures, also while edits arrive as the precache runs.
#include "VideoQuadTestSupport.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/kinds/K7QClip.h"
#include "core/ZarnResources.h"
#include "look/K7QClipLookSettings.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"
#include "timeline/TrackUndoState.h"

#include <QDir>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>

using namespace SCENE;
using pellix::test::eventually;

namespace {

// The real frame lists of the timeline, each request counted.
class CountingEngine : public VideoQuadEngine
{
public:
    CountingEngine() : VideoQuadEngine(nullptr) {}
    ~CountingEngine() override { shutdownThreads(); }

    std::vector<uint64_t> rendered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rendered;
    }
    // A request as the precache makes it, for the position given.
    TIMELINE::frame_t requestAt(uint64_t frame)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        TIMELINE::frame_t request = *m_last;
        request.frame = (unsigned long)frame;
        return request;
    }

protected:
    TOVA::FrameList requestFrameList(TIMELINE::frame_t const& request) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_rendered.push_back(request.frame);
            m_last = std::make_unique<TIMELINE::frame_t>(request);
        }
        return VideoQuadEngine::requestFrameList(request);
    }
    uint64_t memoryPoolMaxSize() const override { return uint64_t(1) << 30; }
    uint64_t recommendedDecodeCount() const override { return 2; }
    void pauseExports(int) override {}

private:
    std::mutex m_mutex;
    std::vector<uint64_t> m_rendered;
    std::unique_ptr<TIMELINE::frame_t> m_last;
};

// A slug that counts the looks at it: the work of finding what a position shows.
class CountingSlug : public TIMELINE::Slug
{
public:
    using TIMELINE::Slug::Slug;
    bool isHidden() const override
    {
        ++visits;
        return TIMELINE::Slug::isHidden();
    }
    static std::atomic<size_t> visits;
};
std::atomic<size_t> CountingSlug::visits{0};

std::vector<uint8_t> pixels(TOVA::FrameList const& frames)
{
    if (frames.isEmpty() || !frames.first().image)
        return {};
    auto const& image = frames.first().image;
    image->waitForAsync(-1);
    size_t const size = size_t(image->getImageWidth()) * size_t(image->getImageHeight()) * 4;
    auto const* bytes = reinterpret_cast<uint8_t const*>(image->getImageBuffer());
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

class VideoQuadEdit : public ::testing::Test
{
protected:
    static constexpr long kFrames = 10;

    static void SetUpTestSuite()
    {
        ZarnResourcesInit();
        pellix::test::SharedTimelineContextOptions options;
        options.maxMemory = 512ull << 20;
        pellix::test::startSharedTimelineContext(options);
    }

    void SetUp() override
    {
        timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
        track = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
    }

    void TearDown() override { engine.stop(); }

    // A clip of its own brightness, so that the pictures of two clips never match.
    boost::shared_ptr<TOVA::K7QClip> makeClip(unsigned number)
    {
        auto clip = boost::make_shared<TOVA::K7QClip>(makeClipFile(number));
        EXPECT_TRUE(clip->is_loaded());
        return clip;
    }

    QString makeClipFile(unsigned number, long frames = kFrames)
    {
        std::string const folder = dir.path() + "/clip" + std::to_string(number);
        QDir().mkpath(QString::fromStdString(folder));
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = number;
        pellix::test::K7QFixtureOptions options;
        options.frames = uint64_t(frames);
        options.mosaic = [number](k7q::ClipSpec const& s, unsigned track, uint64_t frame) {
            std::vector<uint16_t> m = pellix::test::fixtureMosaic(s, track, frame);
            for (uint16_t& v : m)
                v = uint16_t(v / 64 + number * 700);
            return m;
        };
        return QString::fromStdString(pellix::test::makeK7QClip(folder, spec, options));
    }

    TIMELINE::SlugPtr append(unsigned number)
    {
        auto const slug = boost::make_shared<TIMELINE::Slug>(makeClip(number), (unsigned long)track->Total(),
                                                             0, (unsigned long)(kFrames - 1));
        track->Insert(slug);
        return slug;
    }

    // The precache holds every frame of the timeline and renders nothing more.
    ::testing::AssertionResult settled()
    {
        size_t last = size_t(-1);
        bool const ok = eventually(
            [&] {
                size_t const count = engine.rendered().size();
                bool const stable = count == last;
                last = count;
                if (!stable)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // An edit not yet taken by the precache leaves the old frames held and nothing rendering.
                return stable && engine.pendingPlaybackChanges().empty() &&
                       engine.displayListSize() + 1 >= engine.timelineTotal() &&
                       engine.cacheState() != CacheInstantUpdate;
            },
            120000);
        if (!ok)
            return ::testing::AssertionFailure()
                   << "held " << engine.displayListSize() << " of " << engine.timelineTotal();
        return ::testing::AssertionSuccess();
    }

    std::map<uint64_t, std::vector<uint8_t>> held()
    {
        std::map<uint64_t, std::vector<uint8_t>> shown;
        for (FrameDisplayInfoPtr const& record : engine.displayListCopy())
            shown[record->frame] = pixels(record->frames);
        return shown;
    }

    // Each held frame against the same position rendered now, apart from the precache.
    void expectHeldFramesShowTheTimeline()
    {
        std::map<uint64_t, std::vector<uint8_t>> const shown = held();
        EXPECT_GE(shown.size() + 1, size_t(timeline->Total()));
        for (auto const& [frame, bytes] : shown) {
            ASSERT_LT(frame, timeline->Total());
            std::vector<uint8_t> const fresh = pixels(timeline->getFrameList(engine.requestAt(frame)));
            ASSERT_FALSE(fresh.empty());
            EXPECT_TRUE(bytes == fresh) << "timeline frame " << frame;
        }
    }

    std::vector<uint64_t> renderedSince(size_t from)
    {
        std::vector<uint64_t> const all = engine.rendered();
        return {all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end()};
    }

    pellix::test::TempDir dir;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    TIMELINE::TrackPtr track;
    CountingEngine engine;
};

TEST_F(VideoQuadEdit, ADeleteRendersNothingAndItsUndoOnlyTheSlugItPutsBack)
{
    append(1);
    TIMELINE::SlugPtr const middle = append(2);
    append(3);
    engine.setClipMode(TOVA::Mode(1));
    engine.setTimeline(timeline, 0, false);
    engine.startCache();
    pellix::test::DrawLoop draw(engine);
    ASSERT_TRUE(settled());
    std::vector<uint64_t> const first = engine.rendered();
    ASSERT_EQ(std::set<uint64_t>(first.begin(), first.end()).size(), size_t(3 * kFrames));
    std::map<uint64_t, std::vector<uint8_t>> const before = held();

    // The last slug's frames move down into the middle one's place: all of them are held already.
    boost::shared_ptr<TIMELINE::TrackUndoState> const undo = TIMELINE::newTrackUndoState();
    size_t mark = engine.rendered().size();
    track->RippleDelete(TIMELINE::SlugList() << middle, (unsigned long)kFrames, (unsigned long)kFrames, undo);
    ASSERT_EQ(timeline->Total(), static_cast<unsigned long>(2 * kFrames));
    engine.setTimelineEdited(timeline, 0);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(renderedSince(mark).empty())
        << "rendered again: " << ::testing::PrintToString(renderedSince(mark));
    expectHeldFramesShowTheTimeline();
    std::map<uint64_t, std::vector<uint8_t>> const after = held();
    for (uint64_t f = uint64_t(kFrames); f < uint64_t(2 * kFrames); ++f)
        if (before.count(f) && after.count(f)) {
            EXPECT_TRUE(before.at(f) != after.at(f)) << "frame " << f << " still shows the deleted slug";
        }

    // The undo puts the middle slug back: its ten frames alone are rendered, the others only move.
    mark = engine.rendered().size();
    undo->undo(track);
    ASSERT_EQ(timeline->Total(), static_cast<unsigned long>(3 * kFrames));
    engine.setTimelineEdited(timeline, 0);
    ASSERT_TRUE(settled());
    std::vector<uint64_t> const again = renderedSince(mark);
    EXPECT_EQ(std::set<uint64_t>(again.begin(), again.end()).size(), again.size());
    EXPECT_EQ(again.size(), size_t(kFrames)) << ::testing::PrintToString(again);
    for (uint64_t f : again)
        EXPECT_TRUE(f >= uint64_t(kFrames) && f < uint64_t(2 * kFrames)) << "frame " << f;
    expectHeldFramesShowTheTimeline();
    std::map<uint64_t, std::vector<uint8_t>> const restored = held();
    for (auto const& [frame, bytes] : restored)
        if (before.count(frame)) {
            EXPECT_TRUE(before.at(frame) == bytes) << "frame " << frame;
        }
}

TEST_F(VideoQuadEdit, ALookChangedOrARefreshThatIsNoEditRendersAgain)
{
    append(1);
    auto const second = append(2);
    engine.setClipMode(TOVA::Mode(1));
    engine.setTimeline(timeline, 0, false);
    engine.startCache();
    pellix::test::DrawLoop draw(engine);
    ASSERT_TRUE(settled());

    // A look edited with the slugs: its clip's frames are rendered again, the other clip's are kept.
    auto const look = boost::static_pointer_cast<TOVA::K7QClip>(second->getClip())->getK7QLookSettings();
    look->getIps()->ExposureCompensation += 1.5f;
    size_t mark = engine.rendered().size();
    engine.setTimelineEdited(timeline, 0);
    ASSERT_TRUE(settled());
    std::vector<uint64_t> again = renderedSince(mark);
    EXPECT_EQ(again.size(), size_t(kFrames));
    for (uint64_t f : again)
        EXPECT_GE(f, uint64_t(kFrames));
    expectHeldFramesShowTheTimeline();

    // A forced refresh of another kind, even with an edit's after it before the precache runs, renders
    // every frame.
    mark = engine.rendered().size();
    engine.setTimeline(timeline, 0, true);
    engine.setTimelineEdited(timeline, 0);
    ASSERT_TRUE(settled());
    again = renderedSince(mark);
    EXPECT_EQ(std::set<uint64_t>(again.begin(), again.end()).size(), size_t(2 * kFrames));
}

// A paused viewer whose clip's look changes by a road that tells the engine of no edit (an undo made while
// another clip was shown): each way a frame of the look gone could reach the screen shows the new look
// instead, through a seek onto a frame held and the frame on screen when the viewer hears of the change.
TEST_F(VideoQuadEdit, AFrameOfALookChangedSinceItWasAskedForIsNeverShown)
{
    append(1);
    auto const second = append(2);
    auto const clip = boost::static_pointer_cast<TOVA::K7QClip>(second->getClip());
    auto const look = clip->getK7QLookSettings();
    engine.setClipMode(TOVA::Mode(1));
    engine.setTimeline(timeline, 0, false);
    engine.startCache();
    pellix::test::DrawLoop draw(engine);
    ASSERT_TRUE(settled());

    auto const changeLook = [&] {
        look->getIps()->ExposureCompensation += 1.0f;
        clip->colorCorrectionChanged();
    };
    // The picture drawn at `frame` is the timeline's now.
    auto const showsFresh = [&](uint64_t frame) {
        std::vector<uint8_t> const fresh = pixels(timeline->getFrameList(engine.requestAt(frame)));
        std::vector<uint8_t> drawn;
        bool const ok = eventually([&] {
            FrameDisplayInfoPtr const current = draw.current();
            if (!current || current->frame != frame || current->timeline != timeline)
                return false;
            drawn = pixels(current->frames);
            return drawn == fresh;
        });
        return ok && !fresh.empty();
    };
    // From a frame shown, each road ends at a frame of the clip.
    struct Road
    {
        char const* name;
        uint64_t from;
        uint64_t frame;
        std::function<void(uint64_t)> run;
    };
    Road const roads[] = {
        {"a seek onto a frame held", 2, uint64_t(kFrames) + 3,
         [&](uint64_t frame) {
             changeLook();
             engine.setTimeline(timeline, (unsigned long)frame, false);
         }},
        {"the frame on screen, once the viewer hears", uint64_t(kFrames) + 3, uint64_t(kFrames) + 3,
         [&](uint64_t) {
             changeLook();
             engine.lookChanged();
         }},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.name);
        engine.setTimeline(timeline, (unsigned long)road.from, false);
        ASSERT_TRUE(showsFresh(road.from));
        ASSERT_TRUE(settled());
        ASSERT_NO_FATAL_FAILURE(road.run(road.frame));
        EXPECT_TRUE(showsFresh(road.frame)) << "a frame of the look gone stays on screen";
        ASSERT_TRUE(settled());
        expectHeldFramesShowTheTimeline();
    }
}

TEST_F(VideoQuadEdit, ASlugOnTheTrackAboveHidesWhatItCoversAndShowsItWhenDeleted)
{
    // The first track's slug starts in the middle of the second track's and covers the rest of it.
    TIMELINE::TrackPtr const below = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
    auto const longer = boost::make_shared<TIMELINE::Slug>(makeClip(1), 0, 0, (unsigned long)(kFrames - 1));
    below->Insert(longer);
    auto const above = boost::make_shared<TIMELINE::Slug>(makeClip(2), 4, 0, (unsigned long)(kFrames - 1));
    track->Insert(above);
    ASSERT_EQ(timeline->findSlug(5), TIMELINE::SlugPtr(above));
    ASSERT_EQ(timeline->findSlug(3), TIMELINE::SlugPtr(longer));
    engine.setClipMode(TOVA::Mode(1));
    engine.setTimeline(timeline, 0, false);
    engine.startCache();
    pellix::test::DrawLoop draw(engine);
    ASSERT_TRUE(settled());
    expectHeldFramesShowTheTimeline();

    // Gone, it shows the frames under it: those are rendered, the first four kept.
    size_t const mark = engine.rendered().size();
    track->Delete(TIMELINE::SlugList() << above, TIMELINE::newTrackUndoState());
    engine.setTimelineEdited(timeline, 0);
    ASSERT_TRUE(settled());
    std::vector<uint64_t> const again = renderedSince(mark);
    EXPECT_EQ(std::set<uint64_t>(again.begin(), again.end()), (std::set<uint64_t>{4, 5, 6, 7, 8, 9}))
        << ::testing::PrintToString(engine.rendered());
    expectHeldFramesShowTheTimeline();
}

TEST_F(VideoQuadEdit, EditsWhileThePrecacheRunsLeaveNoFrameOfAnEarlierTimeline)
{
    std::vector<TIMELINE::SlugPtr> slugs;
    for (unsigned i = 1; i <= 6; ++i)
        slugs.push_back(append(i));
    engine.setClipMode(TOVA::Mode(1));
    engine.setTimeline(timeline, 0, false);
    engine.startCache();
    pellix::test::DrawLoop draw(engine);

    // Deletes and their undos, each shown at once, while the precache renders and reuses frames.
    std::mt19937 random(7);
    for (int round = 0; round < 24; ++round) {
        size_t const index = random() % slugs.size();
        TIMELINE::SlugPtr const gone = slugs[index];
        boost::shared_ptr<TIMELINE::TrackUndoState> const undo = TIMELINE::newTrackUndoState();
        track->RippleDelete(TIMELINE::SlugList() << gone, gone->Start(), (unsigned long)kFrames, undo);
        engine.setTimelineEdited(timeline, (unsigned long)(random() % timeline->Total()));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        if (round % 3 != 2) {
            undo->undo(track);
            engine.setTimelineEdited(timeline, 0);
        } else {
            // Kept out: later rounds delete from what is left.
            slugs.erase(slugs.begin() + std::ptrdiff_t(index));
            if (slugs.size() < 2)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    }
    engine.setTimelineEdited(timeline, 0);
    ASSERT_TRUE(settled());
    expectHeldFramesShowTheTimeline();
}

// The work of a delete and its undo in the middle of a timeline of `count` two-frame slugs over three
// files, the precache holding all of it: the slugs looked at and the renders.
struct EditWork
{
    size_t deleteVisits = 0, undoVisits = 0, deleteRenders = 0, undoRenders = 0;
};

class VideoQuadEditWork : public VideoQuadEdit
{
protected:
    EditWork editInTheMiddle(int count)
    {
        auto const edited = boost::make_shared<TIMELINE::TimeLine_Core>(false);
        TIMELINE::TrackPtr const onto = edited->AppendNewTrack(TIMELINE::TrackVideo, true);
        // Each slug shows a clip of its own, as slugs do, opened from one of three files.
        QStringList files;
        for (unsigned i = 1; i <= 3; ++i)
            files << makeClipFile(i, 2);
        std::vector<TIMELINE::SlugPtr> slugs;
        for (int i = 0; i < count; ++i) {
            auto const clip = boost::make_shared<TOVA::K7QClip>(files[i % files.size()]);
            EXPECT_TRUE(clip->is_loaded());
            slugs.push_back(boost::make_shared<CountingSlug>(clip, (unsigned long)onto->Total(), 0, 1));
            onto->Insert(slugs.back());
        }
        CountingEngine counting;
        counting.setClipMode(TOVA::Mode(1));
        counting.setTimeline(edited, 0, false);
        counting.startCache();
        pellix::test::DrawLoop draw(counting);
        // Settled once the precache has the edit (a loaded machine may hand it over late, when the old
        // list would look complete) and holds every frame of the timeline.
        auto const settle = [&] {
            size_t last = size_t(-1);
            return eventually(
                [&] {
                    size_t const rendered = counting.rendered().size();
                    bool const stable = rendered == last;
                    last = rendered;
                    if (!stable)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    return stable && counting.pendingPlaybackChanges().empty() &&
                           counting.timelineTotal() == uint64_t(onto->Total()) &&
                           counting.displayListSize() + 1 >= counting.timelineTotal() &&
                           counting.cacheState() != CacheInstantUpdate;
                },
                120000);
        };
        EditWork work;
        EXPECT_TRUE(settle());
        TIMELINE::SlugPtr const middle = slugs[size_t(count / 2)];
        boost::shared_ptr<TIMELINE::TrackUndoState> const undo = TIMELINE::newTrackUndoState();
        size_t visits = CountingSlug::visits.load();
        size_t renders = counting.rendered().size();
        // The frames rendered so far, by their place before the edit: a frame the precache had not reached
        // yet when the timeline looked settled (a busy machine) is rendered later, once, and is no edit's
        // work.
        std::set<uint64_t> held;
        for (uint64_t const frame : counting.rendered())
            held.insert(frame);
        uint64_t const cut = uint64_t(middle->Start());
        uint64_t const gap = uint64_t(middle->Duration());
        auto const renderedSince = [&](size_t from) {
            std::vector<uint64_t> const all = counting.rendered();
            return std::vector<uint64_t>(all.begin() + std::ptrdiff_t(from), all.end());
        };
        // The viewer tells of an edit on a timer, a while after the timeline's own signals: meanwhile the
        // precache must not fill the room the edit made with frames it holds already.
        auto const noticeLater = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            counting.setTimelineEdited(edited, 0);
        };
        onto->RippleDelete(TIMELINE::SlugList() << middle, middle->Start(), middle->Duration(), undo);
        noticeLater();
        EXPECT_TRUE(settle());
        work.deleteVisits = CountingSlug::visits.load() - visits;
        // Counted: frames rendered again, each by its place before the delete.
        for (uint64_t const frame : renderedSince(renders)) {
            uint64_t const before = frame >= cut ? frame + gap : frame;
            if (!held.insert(before).second)
                ++work.deleteRenders;
        }
        renders = counting.rendered().size();
        visits = CountingSlug::visits.load();
        undo->undo(onto);
        noticeLater();
        EXPECT_TRUE(settle());
        work.undoVisits = CountingSlug::visits.load() - visits;
        // Counted: the frames put back, and any frame rendered again.
        for (uint64_t const frame : renderedSince(renders))
            if ((frame >= cut && frame < cut + gap) || !held.insert(frame).second)
                ++work.undoRenders;
        counting.stop();
        return work;
    }
};

TEST_F(VideoQuadEditWork, AnEditOfOneSlugLooksAtEachSlugAFewTimesAndRendersOnlyWhatItPutsBack)
{
    for (int count : {30, 120}) {
        EditWork const work = editInTheMiddle(count);
        std::string const counts =
            std::to_string(count) + " slugs: visits " + std::to_string(work.deleteVisits) + ", undo " +
            std::to_string(work.undoVisits) + "; renders " + std::to_string(work.deleteRenders) + ", undo " +
            std::to_string(work.undoRenders);
        // A search slug by slug for each run of frames would look at every slug once per slug.
        EXPECT_LE(work.deleteVisits, size_t(4 * count)) << counts;
        EXPECT_LE(work.undoVisits, size_t(4 * count)) << counts;
        EXPECT_EQ(work.deleteRenders, size_t(0)) << counts;
        EXPECT_EQ(work.undoRenders, size_t(2)) << counts;
    }
}

} // namespace
