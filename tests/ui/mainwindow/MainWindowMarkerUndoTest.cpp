// Undo and redo of what a user sets in the real window: a marker's step changes the clip it was made for
// whichever sequence tab is current, and an in point's undo gives back the in point only.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "timeline/TimeLine_Core.h"
#include "ui/tools/markers/MarkerListModel.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/widgets/TovaPushButton.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace mainwindowtest {
namespace {

class MainWindowMarkerUndoTest : public MainWindowClipsTest
{
protected:
    // The window active and the viewer holding the keyboard, as after a click on the picture.
    static QWidget* focusViewer(WiredWindow& w)
    {
        QApplication::setActiveWindow(w.window.get());
        w.viewer->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }
};

// On a clip opened alone, Set In Point at frame 10 then Ctrl+Z: the in point is back, and nothing else
// moves: the picture is the one shown before, both markers are on the slider, and `]` reaches the next one.
// Ctrl+Shift+Z sets the in point again with the same picture.
TEST_F(MainWindowMarkerUndoTest, UndoingSetInPointGivesBackTheInPointOnly)
{
    QString const path = rawClip("in");
    {
        boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip(path, 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        clip->setAutoSaveEnabled(false);
        for (long frame : {6L, 14L})
            clip->addMarker(MarkerFactory::makeMarker(frame, 0, QStringLiteral("Marker %1").arg(frame),
                                                      QString(), QString()));
        ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    }
    WiredWindow w;
    w.start();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    // What the viewer's slider is handed last: the timeline frame of each marker it shows.
    std::vector<long> slider;
    QObject::connect(w.viewer, &VideoWindow::setTimeMarkers, w.window.get(), [&slider](void* markers) {
        slider.clear();
        if (auto const* list = static_cast<QList<boost::shared_ptr<K7QMarker>>*>(markers))
            for (boost::shared_ptr<K7QMarker> const& marker : *list)
                slider.push_back(marker->getFrameNumber());
    });
    openFromFileBrowser(w, path);
    Clipptr_t const clip = w.viewer->getCurrentClip();
    ASSERT_TRUE(clip);
    auto const shown = [&] { return long(w.viewer->getFrame().frame); };
    auto const clipFrame = [&] {
        TIMELINE::frame_t const frame = w.viewer->getFrame();
        return frame.source ? frame.source->getClipFrame(long(frame.frame)).clipFrame : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider == std::vector<long>{6, 14}; }, 20000));
    w.viewer->scrubToFrame(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == 10; }, 20000));
    TovaPushButton* in = nullptr;
    for (TovaPushButton* button : w.viewer->findChildren<TovaPushButton*>())
        if (button->objectName() == QLatin1String("setInPointButton"))
            in = button;
    ASSERT_NE(in, nullptr);
    QTest::mouseClick(in, Qt::LeftButton);
    ASSERT_EQ(clip->getIn(), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == 0 && slider == std::vector<long>{4}; }, 20000))
        << "frame " << shown() << ", markers on the slider " << slider.size();
    EXPECT_EQ(clipFrame(), 10);

    QWidget* const keys = focusViewer(w);
    ASSERT_TRUE(keys && (keys == w.viewer || w.viewer->isAncestorOf(keys)));
    QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(clip->getIn(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return slider == std::vector<long>{6, 14};
        },
        20000))
        << "markers on the slider " << slider.size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == 10; }, 20000)) << "frame " << shown();
    EXPECT_EQ(clipFrame(), 10);
    QTest::keyClick(focusViewer(w), Qt::Key_BracketRight);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == 14; }, 20000)) << "frame " << shown();
    QTest::keyClick(focusViewer(w), Qt::Key_BracketLeft);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == 6; }, 20000)) << "frame " << shown();

    QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_EQ(clip->getIn(), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return slider == std::vector<long>{4}; }, 20000))
        << "markers on the slider " << slider.size();
    EXPECT_EQ(clip->getMarkers().size(), 2);
}

} // namespace
} // namespace mainwindowtest
