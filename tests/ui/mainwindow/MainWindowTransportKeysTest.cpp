// The viewer's transport keys in the real window, over a clip opened from the file browser: every arrow
// press steps one frame however fast the presses come.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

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

} // namespace
} // namespace mainwindowtest
