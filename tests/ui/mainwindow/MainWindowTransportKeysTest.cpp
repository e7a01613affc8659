// The viewer's transport keys in the real window, over a clip opened from the file browser: every arrow
// press steps one frame however fast the presses come, and Space right after opening plays from the first
// frame on, every frame in turn.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace mainwindowtest {
namespace {

class MainWindowTransportKeysTest : public MainWindowClipsTest
{
protected:
    QString clipAt(QString const& where, unsigned fps, uint64_t frames) const
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.fpsNumerator = fps;
        spec.fpsDenominator = 1;
        return QString::fromStdString(pellix::test::makeK7QClip(folder(where).toStdString(), spec, frames));
    }

    static uint64_t shownFrame(WiredWindow& w) { return w.viewer->getFrame().frame; }

    static bool waitForShown(WiredWindow& w, uint64_t frame)
    {
        return QTest::qWaitFor([&] { return w.viewer->getFrame().source && shownFrame(w) == frame; }, 10000);
    }

    // The window active and the viewer holding the keyboard, as after a click on the picture.
    static QWidget* focusViewer(WiredWindow& w)
    {
        QApplication::setActiveWindow(w.window.get());
        w.viewer->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }
};

TEST_F(MainWindowTransportKeysTest, EveryArrowPressStepsOneFrameHoweverFastThePressesCome)
{
    WiredWindow w;
    w.start();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    openFromFileBrowser(w, clipAt("steps", 25, 40));
    ASSERT_TRUE(waitForShown(w, 0));
    QWidget* const keys = focusViewer(w);
    ASSERT_TRUE(keys && (keys == w.viewer || w.viewer->isAncestorOf(keys)));

    struct Case
    {
        Qt::Key key;
        int gapMs; // 0: as fast as the keyboard's queue hands them over
        uint64_t from;
        uint64_t to;
    };
    Case const cases[] = {
        {Qt::Key_Right, 20, 0, 10}, {Qt::Key_Left, 20, 10, 0},   {Qt::Key_Right, 0, 0, 10},
        {Qt::Key_Left, 0, 10, 0},   {Qt::Key_Right, 150, 0, 10},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.key == Qt::Key_Right ? "Right" : "Left") + " every " +
                     std::to_string(c.gapMs) + " ms");
        ASSERT_EQ(shownFrame(w), c.from);
        for (int press = 0; press < 10; ++press) {
            QTest::keyClick(keys, c.key);
            if (c.gapMs > 0)
                QTest::qWait(c.gapMs);
        }
        EXPECT_TRUE(waitForShown(w, c.to)) << "at " << shownFrame(w);
        // Nothing more is on its way.
        QTest::qWait(300);
        EXPECT_EQ(shownFrame(w), c.to);
        ASSERT_TRUE(waitForShown(w, c.to));
    }
}

// Space at once on a clip just opened plays the frames from the first, in turn and each no sooner than its
// time: frame n comes no earlier than n - 1 frames' time less half a frame after the first (one frame's
// slack for a first frame shown before the play began), so the frames decoded while the clip opened do
// not follow the first at once. A loaded machine may only show them later, and the play then catches up
// or drops frames to keep its time. At 30 and at 60 frames per second.
TEST_F(MainWindowTransportKeysTest, SpaceRightAfterOpeningShowsEveryFrameFromTheFirstInTurn)
{
    WiredWindow w;
    w.start();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    for (unsigned fps : {30u, 60u}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        openFromFileBrowser(w, clipAt(QString("space%1").arg(fps), fps, 60));
        QWidget* const keys = focusViewer(w);
        ASSERT_TRUE(keys && (keys == w.viewer || w.viewer->isAncestorOf(keys)));
        QTest::keyClick(keys, Qt::Key_Space);

        // The frame on screen as the drawing sets it, polled: each frame came after the poll before the
        // one that saw it, and before that one.
        boost::shared_ptr<SCENE::VideoQuadMetal> const quad = w.viewer->view()->videoQuad();
        struct Shown
        {
            uint64_t frame;
            int64_t notBeforeMicros;
            int64_t atMicros;
        };
        std::vector<Shown> shown;
        QElapsedTimer clock;
        clock.start();
        int64_t lastPoll = 0;
        bool fromTheFirst = false;
        while (clock.elapsed() < 60000 && !(fromTheFirst && shown.back().frame >= 12)) {
            int64_t const before = clock.nsecsElapsed() / 1000;
            uint64_t const frame = quad->displayedFrame();
            if (shown.empty() || shown.back().frame != frame)
                shown.push_back({frame, lastPoll, clock.nsecsElapsed() / 1000});
            lastPoll = before;
            fromTheFirst = fromTheFirst || frame == 0;
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        w.viewer->pause();
        QTest::qWait(100);

        std::string seen;
        for (Shown const& s : shown)
            seen += std::to_string(s.frame) + "@" + std::to_string(s.atMicros / 1000) + "ms ";
        // What the picture showed before the clip's first frame was the clip before.
        auto first = std::find_if(shown.begin(), shown.end(), [](Shown const& s) { return s.frame == 0; });
        ASSERT_NE(first, shown.end()) << seen;
        int64_t const interval = 1000000 / int64_t(fps);
        for (auto s = first; s + 1 != shown.end() && s->frame < 10; ++s) {
            EXPECT_GT((s + 1)->frame, s->frame) << seen;
            int64_t const due =
                first->notBeforeMicros + int64_t((s + 1)->frame - 1) * interval - interval / 2;
            EXPECT_GE((s + 1)->atMicros, due)
                << "frame " << (s + 1)->frame << " came before its time: " << seen;
        }
        EXPECT_GE(shown.back().frame, 10u) << seen;
    }
}

} // namespace
} // namespace mainwindowtest
