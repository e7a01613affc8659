/*
 * Exercises how a SlugItem fills itself with thumbnail tiles: how many a layout asks for, when it
 * asks, and what becomes of late, failed or orphaned work. For a clip, renderThumbnail makes one
 * job a tile and gives it to a ThumbnailRenderQueue; a finished job hands its tile to the item's
 * tile set. A spacer skips the queue and gets its tiles at once. Most tests leave the queue
 * unstarted so that waiting jobs can be read; the two that decode a real clip start it. Each
 * layout has a generation number, by which tiles of an earlier one are turned away.
 */
#include "ui/timeline/SlugThumbnailTile.h"

#include "clip/kinds/LazyClip.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/timeline/SlugThumbnailRenderJobs.h"
#include "ui/widgets/ThumbnailRenderQueue.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include "TimelineUiTestSupport.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>

using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;

namespace {

// These are the values of settings->thumbnailStyle, which decides whether a slug shows a name, a
// picture or both.
constexpr int NamePlusThumbnail = 0;
constexpr int Filmstrip = 1;
constexpr int NameOnly = 2;

// A clip whose file went away.
class OfflineClip : public LabelledTestClip
{
public:
    using LabelledTestClip::LabelledTestClip;
    void setOffline() { m_loaded = false; }
};

// A clip whose making of the n-th thumbnail job finds no memory, as the job's allocation would.
class NoMemoryClip : public LabelledTestClip
{
public:
    using LabelledTestClip::LabelledTestClip;
    int getClipType() const override
    {
        // Nothing is counted while failAt is 0. With failAt at 4, three calls pass and the fourth
        // throws. This relies on a layout asking for the type once for each job; more calls would
        // move the failure to an earlier job.
        if (failAt > 0 && ++asked == failAt)
            throw std::bad_alloc();
        return LabelledTestClip::getClipType();
    }
    void failAtJob(int job)
    {
        // The count starts over, so the job number refers to the next layout and not to all calls
        // so far.
        asked = 0;
        failAt = job;
    }

private:
    // Mutable because getClipType is const and still has to count.
    mutable int asked = 0;
    int failAt = 0;
};

class SlugThumbnailTest : public TimelineUiTest
{
protected:
    // One video track, its view on a queue that is not started, so the queued jobs wait to be looked at.
    void show(TIMELINE::SlugPtr const& slug, int style, double scale, double height)
    {
        settings->thumbnailStyle = style;
        timeline = sequence({TrackVideo, TrackAudio});
        timeline->getTracks().front()->Add({slug}, {});
        // A test may call show several times. The view of the call before is deleted here, and
        // item points to a deleted object until it is set again below.
        v.reset(new TimelineView(settings, &queue, &zoomSlider, &heightSlider));
        v->resize(900, 300);
        v->show();
        v->setTimeLine(timeline);
        v->scaleTrackWidth(scale);
        v->doZoomX();
        TrackItem* const track = v->getTrackItems().front();
        track->setHeight(height);
        item = track->slugItems().front();
        // The item takes over the new track height before the layout, since the size of the tiles
        // depends on it.
        item->resizeToTrack();
        // Lays the tiles out right away, without waiting for a paint or a timer.
        item->renderThumbnail();
    }
    std::vector<long> frames() const
    {
        std::vector<long> result;
        // The cast is unchecked and fits only the jobs of a clip's slug. A spacer has no jobs, so
        // the loop does not run for it.
        for (auto const& job : item->renderJobs())
            result.push_back(static_cast<ClipSlugThumbnailRenderJob*>(job.get())->inner()->frame());
        return result;
    }
    std::vector<double> offsets() const
    {
        std::vector<double> result;
        for (auto const& job : item->renderJobs())
            result.push_back(static_cast<ClipSlugThumbnailRenderJob*>(job.get())->inner()->offset());
        return result;
    }
    static TIMELINE::SlugPtr clipSlug(long frames)
    {
        // The clip is 100 frames longer than the part in use, which runs from 0 to frames - 1.
        boost::shared_ptr<LabelledTestClip> const clip(
            new LabelledTestClip(frames + 100, QStringLiteral("A")));
        clip->setInAndOut(0, frames - 1);
        return TIMELINE::SlugPtr(new TIMELINE::Slug(clip, 0, 0, 0));
    }

    // Declared before the view and so destroyed after it, because the view is given a pointer to
    // the queue.
    ThumbnailRenderQueue queue;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    std::unique_ptr<TimelineView> v;
    SlugItem* item = nullptr;
};

TEST_F(SlugThumbnailTest, TilesLayOutPerStyleAndScale)
{
    struct Case
    {
        char const* name;
        int style;
        double scale;
        double height;
        std::vector<double> offsets;
        std::vector<long> frames;
        double tileHeight;
    };
    // Tiles are twice as wide as high, 100 pixels at height 50. At 2 pixels a frame, 300 frames
    // are 600 pixels: six tiles, 50 frames apart. At 3 they are 900 pixels: nine tiles. Their step
    // of 100 / 3 is cut to 33 before it is multiplied, so the last tile shows frame 8 * 33 = 264
    // and not 266. The single tile beside a name is 10 pixels lower than the track.
    Case const cases[] = {
        {"filmstrip at 2 pixels a frame",
         Filmstrip,
         2.0,
         50.0,
         {0, 100, 200, 300, 400, 500},
         {0, 50, 100, 150, 200, 250},
         50.0},
        {"filmstrip at 3: cut at every step",
         Filmstrip,
         3.0,
         50.0,
         {0, 100, 200, 300, 400, 500, 600, 700, 800},
         {0, 33, 66, 99, 132, 165, 198, 231, 264},
         50.0},
        {"name plus thumbnail: one tile", NamePlusThumbnail, 2.0, 50.0, {0}, {0}, 40.0},
        {"name: none", NameOnly, 2.0, 50.0, {}, {}, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        show(clipSlug(300), c.style, c.scale, c.height);
        EXPECT_EQ(offsets(), c.offsets);
        EXPECT_EQ(frames(), c.frames);
        for (auto const& job : item->renderJobs())
            EXPECT_EQ(static_cast<ClipSlugThumbnailRenderJob*>(job.get())->inner()->height(), c.tileHeight);
        // The queue is not running, so no job can have delivered a tile yet.
        EXPECT_TRUE(item->tileSet()->empty());
    }
}

TEST_F(SlugThumbnailTest, SpacersTileTheirPictureAtOnceAcrossTheWholeSlug)
{
    // A spacer whose own in-point is not 0: its strip still starts at its left end.
    TIMELINE::SlugPtr const spacer(new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), 0, 50, 249));
    show(spacer, Filmstrip, 2.0, 50.0);
    EXPECT_TRUE(item->renderJobs().isEmpty());
    int const tileWidth = item->spacerSlugImage().width();
    // The width is a divisor below, so a null picture has to stop the test here.
    ASSERT_GT(tileWidth, 0);
    QVector<SlugThumbnailTilePtr> const tiles = item->tileSet()->tiles();
    // The division rounds up so that the strip reaches the end of the 200 frames, 400 pixels. With
    // a picture 30 wide, say, (400 + 29) / 30 gives 14 tiles, the last one at 390 and partly
    // beyond the edge.
    ASSERT_EQ(tiles.size(), (400 + tileWidth - 1) / tileWidth);
    EXPECT_EQ(tiles.back()->getOffset(), double((tiles.size() - 1) * tileWidth));
    EXPECT_EQ(tiles.front()->image(), item->spacerSlugImage());

    // The right end of the slug shows the strip too.
    QImage painted(400, 50, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::black);
    QPainter painter(&painted);
    item->paint(&painter, nullptr, nullptr);
    painter.end();
    // The second picture has the same black ground and outline but no strip, so a pixel that
    // differs has to come from a tile.
    QImage bare(painted.size(), painted.format());
    bare.fill(Qt::black);
    QPainter plain(&bare);
    plain.setBrush(Qt::NoBrush);
    plain.setPen(QColor("#666666"));
    plain.drawRect(QRectF(0, 0, 400, 50));
    plain.end();
    int differing = 0;
    // A strip moved left by the in point, 50 frames or 100 pixels, would end at 300 and leave this
    // range bare. The range stops at 397 to keep clear of the outline at the right edge.
    for (int x = 300; x < 398; ++x)
        differing += painted.pixel(x, 25) != bare.pixel(x, 25) ? 1 : 0;
    EXPECT_GT(differing, 0);
}

TEST_F(SlugThumbnailTest, ATileOfAnEarlierLayoutIsDroppedWhenItArrivesLate)
{
    TIMELINE::SlugPtr const spacer(new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), 0, 0, 99));
    show(spacer, Filmstrip, 2.0, 50.0);
    // The item gives out its tile set as const, but the test has to add a tile the way a late job
    // would.
    SlugThumbnailTileSet* const tiles = const_cast<SlugThumbnailTileSet*>(item->tileSet());
    int const before = tiles->tiles().size();
    int const old = tiles->generation();
    item->renderThumbnail();
    // Each layout raises the generation by one, which makes everything numbered old out of date.
    ASSERT_EQ(tiles->generation(), old + 1);
    tiles->addTile(SpacerSlugThumbnailRenderJob::create(QImage(10, 10, QImage::Format_RGB32), 0, 0, old));
    // The new layout has as many tiles as the one before, so a count that is still the same means
    // the late tile was not added.
    EXPECT_EQ(tiles->tiles().size(), before);
}

TEST_F(SlugThumbnailTest, AnOfflineClipShowsTheBadClipPicture)
{
    boost::shared_ptr<OfflineClip> const clip(new OfflineClip(100, QStringLiteral("gone")));
    clip->setOffline();
    ClipSlugThumbnailRenderJob job(clip, 0, 0.0, 40.0, 0);
    SlugThumbnailTilePtr tile;
    QObject::connect(&job, &ClipSlugThumbnailRenderJob::thumbnailCreated,
                     [&](SlugThumbnailTilePtr const& made) { tile = made; });
    job.start();
    // With no file to decode, the job is done as soon as start returns; nothing has to be waited
    // for.
    EXPECT_TRUE(job.isFinished());
    job.finish();
    ASSERT_TRUE(tile);
    // A tile 40 high is 80 wide. The stock picture is stretched to that size without regard to its
    // own proportions.
    EXPECT_EQ(tile->image(), StockThumbnailFactory::createBadClipImage().scaled(80, 40, Qt::IgnoreAspectRatio,
                                                                                Qt::SmoothTransformation));
}

TEST_F(SlugThumbnailTest, ABurstOfRequestsRendersOnceASecondAfterTheLast)
{
    show(clipSlug(100), Filmstrip, 2.0, 50.0);
    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    item->paint(&painter, nullptr, nullptr); // the first paint renders and arms the scheduling
    painter.end();
    // The copy keeps the old jobs alive, so a new job can't get the address of an old one and pass
    // for it in the comparison below.
    auto const first = item->renderJobs();
    item->scheduleRender();
    // Half a second is shorter than the delay, so the first request is still waiting when the
    // second one replaces it.
    QTest::qWait(500);
    item->scheduleRender();
    QElapsedTimer sinceLast;
    sinceLast.start();
    // The minute is only a limit that keeps a failing test from hanging; the loop normally ends
    // after about a second.
    while (item->renderJobs() == first && sinceLast.elapsed() < 60000)
        QTest::qWait(5);
    qint64 const cameAfter = sinceLast.elapsed();
    EXPECT_NE(item->renderJobs(), first);
    // A second after the last request (a coarse timer may fire 5 % early); one counted from the first would
    // have come half a second after it.
    EXPECT_GE(cameAfter, 950);
}

// A layout of a slug's filmstrip that finds no memory part way, asked for by the first paint or by the
// timer after a change of the clip's look, leaves no tile or job of it and is said; asked again, it is laid
// out whole.
TEST_F(SlugThumbnailTest, ALayoutThatFindsNoMemoryLeavesNoPartOfItAndIsSaid)
{
    auto const paint = [this] {
        // The size of the canvas does not matter, since the layout follows from the call to paint
        // and not from what is drawn.
        QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        item->paint(&painter, nullptr, nullptr);
    };
    struct Road
    {
        char const* what;
        bool paintedBefore;
        std::function<void(NoMemoryClip&)> ask;
    };
    Road const roads[] = {
        {"the first paint", false, [&](NoMemoryClip&) { paint(); }},
        {"a change of the look", true, [](NoMemoryClip& clip) { clip.colorCorrectionChanged(); }},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.what);
        boost::shared_ptr<NoMemoryClip> const clip(new NoMemoryClip(400, QStringLiteral("A")));
        // The 300 frames at 2 pixels each make 600 pixels, the six tiles of 100 that are checked
        // below.
        clip->setInAndOut(0, 299);
        show(TIMELINE::SlugPtr(new TIMELINE::Slug(clip, 0, 0, 0)), Filmstrip, 2.0, 50.0);
        ASSERT_EQ(item->renderJobs().size(), 6);
        // The scheduling is armed by the first paint, so a change of the look leads to a new
        // layout only in an item that has been painted.
        if (road.paintedBefore)
            paint();
        pellix::test::ModalScript script;
        // The answer has to be ready before the layout is asked for, because a modal message holds
        // up the caller until someone closes it.
        script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
        // Failing at the fourth of six jobs means that three are already made, so a part left
        // behind would be seen.
        clip->failAtJob(4);
        road.ask(*clip);
        // The road through the timer fails only after its delay, so the message has to be waited
        // for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
        EXPECT_EQ(script.seen().front().text,
                  QStringLiteral("Not enough memory to make a thumbnail.\nNothing was changed."));
        EXPECT_TRUE(item->renderJobs().isEmpty());
        EXPECT_TRUE(item->tileSet()->empty());
        // The queue has to be empty as well: neither the jobs of the broken layout nor the six
        // from before may stay in it.
        EXPECT_TRUE(queue.noJobs());
        // Turns the failure off, so that the same item can show it is able to lay itself out
        // again.
        clip->failAtJob(0);
        item->renderThumbnail();
        EXPECT_EQ(item->renderJobs().size(), 6);
    }
}

TEST_F(SlugThumbnailTest, AFilmstripOfARawClipShowsItsDecodedFramesAndHoldsTheClipOpen)
{
    pellix::test::startSharedTimelineContext();
    pellix::test::TempDir dir;
    k7q::ClipSpec format = pellix::test::tinySpec();
    // The frames are twice as wide as high, the same shape as the 80 by 40 tiles.
    format.width = 256;
    format.height = 128;
    pellix::test::K7QFixtureOptions options;
    options.frames = 12;
    options.scene = true;
    QString const path = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), format, options));
    boost::shared_ptr<TOVA::Clip> const clip = boost::make_shared<TOVA::LazyClip>(path, 0)->getClip();
    ASSERT_TRUE(clip && clip->is_loaded());

    // A started job refuses to let the clip close until it has finished.
    {
        ClipSlugThumbnailRenderJob job(clip, 3, 0.0, 40.0, 0);
        job.start();
        EXPECT_FALSE(clip->aboutToClose());
        QElapsedTimer waited;
        waited.start();
        while (!job.isFinished() && waited.elapsed() < 60000)
            QTest::qWait(10);
        // The job holds the clip open from start on and has let go of it by the time finish
        // returns, so only then does the clip agree to close.
        job.finish();
        EXPECT_TRUE(clip->aboutToClose());
    }

    queue.start();
    // The clip's 12 frames at 20 pixels are 240 pixels wide, enough for three tiles of 80.
    show(TIMELINE::SlugPtr(new TIMELINE::Slug(clip, 0, 0, 0)), Filmstrip, 20.0, 40.0);
    int const expected = item->renderJobs().size();
    ASSERT_GT(expected, 1);
    QElapsedTimer waited;
    waited.start();
    // Finished tiles reach the item through the event loop of this thread, so the wait has to keep
    // that loop running.
    while (item->tileSet()->tiles().size() < expected && waited.elapsed() < 60000)
        QTest::qWait(20);
    QVector<SlugThumbnailTilePtr> const tiles = item->tileSet()->tiles();
    ASSERT_EQ(tiles.size(), expected);
    // Scaled in the same way as a tile, so that a frame that failed to decode would match it
    // exactly.
    QImage const bad = StockThumbnailFactory::createBadDecodeImage().scaled(80, 40, Qt::IgnoreAspectRatio,
                                                                            Qt::SmoothTransformation);
    for (SlugThumbnailTilePtr const& tile : tiles) {
        EXPECT_EQ(tile->getSize(), QSize(80, 40));
        EXPECT_NE(tile->image(), bad);
        // Every fourth pixel in both directions gives 20 * 10 = 200 samples a tile.
        std::set<QRgb> colours;
        for (int y = 0; y < 40; y += 4)
            for (int x = 0; x < 80; x += 4)
                colours.insert(tile->image().pixel(x, y));
        EXPECT_GT(colours.size(), 8u); // a picture, not a flat fill
    }
    // The clip and the folder with its file go at the end of this test, before the fixture's queue
    // does, so the queue is emptied while they still exist.
    queue.clear();
}

} // namespace

namespace {

// A view closed while the queue's thread still decodes its slug's tiles: every job is deleted on the
// window's thread, where it lives, however late the queue lets it go.
// A long sequence in a view: only the slugs the view paints ask for their pictures, whichever road asks the
// items to render again (the items the view makes turn by turn after the first batch, a new track height,
// a refresh of the display settings); a slug scrolled into sight asks at its first paint.
TEST_F(SlugThumbnailTest, OnlySlugsOnScreenAskForTheirPictures)
{
    settings->thumbnailStyle = NamePlusThumbnail;
    timeline = sequence({TrackVideo, TrackAudio});
    constexpr int Slugs = 1000;
    QList<TIMELINE::SlugPtr> slugs;
    for (int i = 0; i < Slugs; ++i) {
        TIMELINE::SlugPtr const slug = clipSlug(48);
        // The slugs stand end to end: the first at 0, the second at 48, the last at 999 * 48 =
        // 47952.
        slug->SetOffset(48 * i);
        slugs.append(slug);
    }
    timeline->getTracks().front()->Add(slugs, {});
    v.reset(new TimelineView(settings, &queue, &zoomSlider, &heightSlider));
    v->resize(900, 300);
    v->show();
    v->setTimeLine(timeline);
    // At 1 pixel a frame a slug is 48 pixels wide, so 900 / 48, or about 19, fit across the view.
    v->scaleTrackWidth(1.0);
    v->doZoomX();
    TrackItem* const track = v->getTrackItems().front();
    QElapsedTimer waited;
    waited.start();
    // The items are made in batches from the event loop, so the test has to let it run until the
    // last batch is done.
    while (!track->slugItemsMade() && waited.elapsed() < 60000)
        QTest::qWait(5);
    ASSERT_EQ(track->slugItems().size(), Slugs);
    // Items that asked for pictures; every one of them painted.
    auto const asking = [track] {
        int count = 0;
        int unpainted = 0;
        for (SlugItem const* item : track->slugItems())
            if (!item->renderJobs().isEmpty()) {
                ++count;
                unpainted += item->wasPainted() ? 0 : 1;
            }
        EXPECT_EQ(unpainted, 0) << "items never painted asked for pictures";
        return count;
    };
    struct Road
    {
        char const* name;
        std::function<void()> ask;
    };
    // The first road does nothing when called, because making the items was already the request
    // that is looked at.
    Road const roads[] = {
        {"the items made after the first batch", [] {}},
        {"a new track height", [track] { track->setHeight(60.0); }},
        {"a refresh of the display settings", [this] { v->refresh(); }},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.name);
        road.ask();
        // Unlike update, repaint draws before it returns, so the slugs in sight have asked by the
        // next line.
        v->viewport()->repaint();
        int const count = asking();
        EXPECT_GT(count, 0) << "the slugs in sight ask";
        // The limit is loose on purpose: it leaves room for a few slugs outside the view but not
        // for all 1000 of them.
        EXPECT_LT(count, 100) << "of " << Slugs << " slugs, 900 pixels show about 20";
    }
    SlugItem* const last = track->slugItems().back();
    // The last slug is far to the right of the view, so none of the three roads may have made it
    // ask.
    EXPECT_TRUE(last->renderJobs().isEmpty());
    v->ensureVisible(last);
    v->viewport()->repaint();
    EXPECT_TRUE(last->wasPainted());
    EXPECT_FALSE(last->renderJobs().isEmpty()) << "a slug scrolled into sight asks at its first paint";
}

TEST_F(SlugThumbnailTest, JobsOfAClosedViewAreDeletedOnTheWindowsThread)
{
    pellix::test::startSharedTimelineContext();
    pellix::test::TempDir dir;
    k7q::ClipSpec format = pellix::test::tinySpec();
    format.width = 256;
    format.height = 128;
    pellix::test::K7QFixtureOptions options;
    options.frames = 24;
    QString const path = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), format, options));
    boost::shared_ptr<TOVA::Clip> const clip = boost::make_shared<TOVA::LazyClip>(path, 0)->getClip();
    ASSERT_TRUE(clip && clip->is_loaded());

    queue.start();
    show(TIMELINE::SlugPtr(new TIMELINE::Slug(clip, 0, 0, 0)), Filmstrip, 20.0, 40.0);
    // Atomic because the lambda below runs on whichever thread deletes a job, which could be the
    // queue's.
    std::atomic<int> destroyed{0};
    std::atomic<int> elsewhere{0};
    QThread* const window = QThread::currentThread();
    int count = 0;
    // Only the view and the queue hold the jobs.
    for (auto const& job : item->renderJobs()) {
        // The connection names no receiver, so the lambda runs directly on the thread that emits
        // the signal, the one deleting the job. A receiver living on the window's thread would
        // have the call moved there and hide the difference. The loop takes the jobs by reference,
        // since a copy would keep them alive.
        QObject::connect(static_cast<ClipSlugThumbnailRenderJob*>(job.get()), &QObject::destroyed,
                         [&destroyed, &elsewhere, window] {
                             // A wrong thread is counted before the deletion itself, so once
                             // destroyed reaches count, elsewhere is complete too.
                             if (QThread::currentThread() != window)
                                 ++elsewhere;
                             ++destroyed;
                         });
        ++count;
    }
    ASSERT_GT(count, 1);
    // The first tile is in: the queue is at work on the others when the view goes.
    QElapsedTimer waited;
    waited.start();
    // The short wait of 1 ms notices the first tile early, while the other jobs are still queued
    // or being decoded.
    while (item->tileSet()->tiles().isEmpty() && waited.elapsed() < 60000)
        QTest::qWait(1);
    v.reset();
    // The item went with the view, so the fixture's pointer to it is cleared.
    item = nullptr;
    waited.restart();
    // A deletion handed over to this thread is carried out only while its event loop runs, which
    // qWait sees to.
    while (destroyed < count && waited.elapsed() < 60000)
        QTest::qWait(10);
    EXPECT_EQ(destroyed, count);
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
