// The timeline window on a real X server: two tabs of generated raw clips, grabbed from the screen. The
// program starts a private Xvfb and runs Qt's xcb platform on it; without Xvfb the case skips.
#include "clip/kinds/LazyClip.h"
#include "support/K7QFixture.h"
#include "support/XvfbDisplay.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/timeline/SlugThumbnailTile.h"
#include "ui/timeline/TimelineControlView.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TrackControlItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include "../TimelineUiTestSupport.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QScrollBar>

#include <cstdlib>
#include <set>

namespace {

// The static inside the function is built on the first call, so the holder does not depend on the
// order of static initialisation. It stays null until the environment's SetUp fills it, and later
// code dereferences it without a null check.
std::unique_ptr<pellix::test::XvfbDisplay>& display()
{
    static std::unique_ptr<pellix::test::XvfbDisplay> xvfb;
    return xvfb;
}

class TimelineXvfbEnvironment : public ::testing::Environment
{
public:
    // Order matters here: the X server has to run before its display name can be exported, and Qt
    // reads both variables when the application object is built, so timelineApp() comes last. If
    // Xvfb does not start, the early return leaves the environment untouched and no application is
    // made; the fixture then skips.
    void SetUp() override
    {
        display() = std::make_unique<pellix::test::XvfbDisplay>("1280x800x24");
        if (!display()->running())
            return;
        ::setenv("DISPLAY", display()->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        timelineApp();
    }
    // The application is a client of the private X server, so it is destroyed before the server
    // goes away.
    void TearDown() override
    {
        testapplication::holder().reset();
        display().reset();
    }
};

::testing::Environment* const s_timelineXvfb =
    ::testing::AddGlobalTestEnvironment(new TimelineXvfbEnvironment);

// How many different colours a region of the picture holds, sampled every other pixel.
int colours(QImage const& image, QRect const& region)
{
    std::set<QRgb> seen;
    // Clipping keeps every pixel() call inside the image. A region wholly outside gives an empty
    // rectangle whose right and bottom lie before its left and top, so neither loop runs and the
    // result is 0. With a step of 2, a row with x from 0 to 9 is sampled at 0, 2, 4, 6 and 8.
    QRect const r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

class TimelineWindowScreenshotTest : public TimelineUiTest
{
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the body can rely on
    // a live display and a started context.
    void SetUp() override
    {
        if (!display()->running())
            GTEST_SKIP() << "Xvfb cannot be started here";
        pellix::test::startSharedTimelineContext();
    }
};

TEST_F(TimelineWindowScreenshotTest, TwoTabsShowHeadersRulerThumbnailsAndThePlayHead)
{
    pellix::test::TempDir dir;
    k7q::ClipSpec format = pellix::test::tinySpec();
    format.width = 256;
    format.height = 128;
    pellix::test::K7QFixtureOptions options;
    options.frames = 24;
    options.scene = true;
    QList<SequencePtr> sequences;
    for (char const* name : {"first", "second"}) {
        QString const path = QString::fromStdString(pellix::test::makeK7QClip(dir.file(name), format, options));
        boost::shared_ptr<TOVA::Clip> const clip = boost::make_shared<TOVA::LazyClip>(path, 0)->getClip();
        ASSERT_TRUE(clip && clip->is_loaded());
        SequencePtr const made = TimelineUiTest::sequence({TIMELINE::TrackVideo, TIMELINE::TrackAudio});
        made->setName(QString::fromLatin1(name));
        made->getTracks().front()->Add({TIMELINE::SlugPtr(new TIMELINE::Slug(clip, 0, 0, 0))}, {});
        sequences.append(made);
    }
    settings->thumbnailStyle = 1; // filmstrip
    // Declared before the window, which holds a pointer to it, so it is destroyed after the
    // window.
    ThumbnailRenderQueue queue;
    queue.start();
    timeline_win window(settings, &queue);
    window.resize(1100, 400);
    window.move(20, 20);
    // The second sequence is opened last because the steps below use the current view together
    // with sequences.at(1).
    window.openSequence(QModelIndex(), sequences.at(0), 2);
    window.openSequence(QModelIndex(), sequences.at(1), 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TimelineView* const view = window.currentView()->getView();
    view->scaleTrackWidth(20.0);
    view->doZoomX();
    // Scrolled to the start so that the slug and frame 10 lie in the visible part that is grabbed.
    view->horizontalScrollBar()->setValue(0);
    view->setFrame(sequences.at(1), 10);

    // Wait for the filmstrip's decoded tiles.
    SlugItem* const slug = view->getTrackItems().front()->slugItems().front();
    QElapsedTimer waited;
    waited.start();
    // qWait keeps the event loop turning, so finished tiles can reach the slug while this polls
    // every 50 ms. The wait ends at six tiles or after a minute; the assertion below then asks for
    // at least one.
    while ((slug->tileSet()->empty() || slug->tileSet()->tiles().size() < 6) && waited.elapsed() < 60000)
        QTest::qWait(50);
    ASSERT_FALSE(slug->tileSet()->empty());

    // The header column with its labels, the ruler's ticks, the slug with its pictures. The window paints
    // the tiles a moment after they came: the screen is grabbed until it shows them.
    TimelineControlView* const headers = window.currentView()->getControlView();
    // All rectangles are brought into window coordinates, because the grabbed picture has its
    // origin at the window's top left corner.
    QRect const headerRect(headers->mapTo(&window, QPoint(0, 0)), headers->size());
    QPoint const viewOrigin = view->viewport()->mapTo(&window, QPoint(0, 0));
    QRect const ruler(viewOrigin, QSize(view->viewport()->width(), 18));
    // mapFromScene() returns a polygon in viewport coordinates. Its bounding box is moved by the
    // viewport's origin and cut to the visible part, so that a slug wider than the view does not
    // count pixels beyond it.
    QRect const slugRect = view->mapFromScene(slug->sceneBoundingRect())
                               .boundingRect()
                               .translated(viewOrigin)
                               .intersected(QRect(viewOrigin, view->viewport()->size()));
    QImage shot;
    // Each poll overwrites shot, so after the wait it holds the last grab, and the checks below
    // look at that same picture.
    auto const painted = [&] {
        shot = window.screen()->grabWindow(window.winId()).toImage();
        return !shot.isNull() && colours(shot, slugRect) > 20;
    };
    EXPECT_TRUE(QTest::qWaitFor(painted, 60000)) << "the slug's pictures were never painted";
    ASSERT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(dir.file("timeline.png")));
    // Only the upper half of the header column is sampled: a column 300 high is cut to its first
    // 150 rows.
    EXPECT_GT(colours(shot, headerRect.adjusted(0, 0, 0, -headerRect.height() / 2)), 3);
    EXPECT_EQ(headers->trackItems().front()->label(), QStringLiteral("V1"));
    EXPECT_GT(colours(shot, ruler), 2);
    EXPECT_GT(colours(shot, slugRect), 20);

    // The orange play-head at frame 10.
    QPoint const head = view->mapFromScene(QPointF(view->scale().mapToView(10), 60)) + viewOrigin;
    bool orange = false;
    // Five columns around the computed position are tried, which absorbs small rounding
    // differences in the mapping. The thresholds take (230, 150, 40) but refuse white, whose green
    // of 255 is over the limit.
    for (int dx = -2; dx <= 2 && !orange; ++dx) {
        QRgb const pixel = shot.pixel(head.x() + dx, head.y());
        orange = qRed(pixel) > 200 && qGreen(pixel) > 100 && qGreen(pixel) < 190 && qBlue(pixel) < 80;
    }
    EXPECT_TRUE(orange);
    window.closeAllTabs();
    queue.clear();
}

} // namespace
