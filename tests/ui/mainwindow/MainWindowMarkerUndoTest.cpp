// Undo and redo of what a user sets in the real window: a marker's step changes the clip it was made for
// whichever sequence tab is current, and an in point's undo gives back the in point only.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/LazyClip.h"
#include "support/ModalScript.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/timeline/TimelineTabWidget.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/markers/MarkerListModel.h"
#include "ui/tools/markers/MarkerListView.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/tools/markers/MarkerWidgetView.h"
#include "ui/widgets/TovaPushButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QTest>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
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

// The names and ratings of a clip's markers, in its order.
QStringList markersOf(Clipptr_t const& clip)
{
    QStringList names;
    if (clip)
        for (boost::shared_ptr<K7QMarker> const& marker : clip->getMarkers())
            names << QStringLiteral("%1 *%2").arg(marker->getName()).arg(marker->getRating());
    return names;
}

Clipptr_t firstClipOf(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence)
{
    if (!sequence || sequence->getTracks().isEmpty() || sequence->getTracks().front()->getSlugs().isEmpty())
        return {};
    return sequence->getTracks().front()->getSlugs().front()->getClip();
}

enum class Edit
{
    Add,
    Remove,
    Rate
};

// The tab current on the edit, on its undo and on its redo.
struct MarkerStep
{
    Edit edit;
    int editTab;
    int undoTab;
    int redoTab;
};

std::string describe(MarkerStep const& c)
{
    static char const* const edits[] = {"Add", "Remove", "Rate"};
    return std::string(edits[int(c.edit)]) + "OnTab" + std::to_string(c.editTab) + "UndoneOnTab" +
           std::to_string(c.undoTab) + "RedoneOnTab" + std::to_string(c.redoTab);
}

void PrintTo(MarkerStep const& c, std::ostream* out)
{
    *out << describe(c);
}

std::string markerStepName(::testing::TestParamInfo<MarkerStep> const& info)
{
    return describe(info.param);
}

class MainWindowMarkerStepTest : public MainWindowMarkerUndoTest,
                                 public ::testing::WithParamInterface<MarkerStep>
{
};

// Two sequences in tabs, a clip on each. A marker added (M over the viewer), removed (Delete in the marker
// table) or re-rated (3 in the table) on one tab's clip; Ctrl+Z and Ctrl+Shift+Z pressed with either
// tab current: each step changes that clip once, the table follows it whenever it shows that clip, and the
// project saved and opened in a fresh window holds what the last step left.
TEST_P(MainWindowMarkerStepTest, AMarkerStepChangesItsClipWhicheverTabIsCurrent)
{
    MarkerStep const& c = GetParam();
    int const e = c.editTab;
    QString const paths[2] = {rawClip(QStringLiteral("first")), rawClip(QStringLiteral("second"))};
    if (c.edit != Edit::Add) {
        boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip(paths[e], 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        clip->setAutoSaveEnabled(false);
        clip->addMarker(MarkerFactory::makeMarker(0, 0, QStringLiteral("Marker 01"), QString(), QString()));
        ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    }
    QStringList before, done;
    switch (c.edit) {
    case Edit::Add:
        done = QStringList{"Marker 01 *0"};
        break;
    case Edit::Remove:
        before = QStringList{"Marker 01 *0"};
        break;
    case Edit::Rate:
        before = QStringList{"Marker 01 *0"};
        done = QStringList{"Marker 01 *3"};
        break;
    }
    QString const file = QString::fromStdString(dir.file("markers.plx"));
    QString editedId;
    {
        WiredWindow w;
        w.start();
        w->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        ASSERT_NE(timeline, nullptr);
        for (int i = 0; i < 2 && timeline->getSequences().size() < 2; ++i) {
            QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+N")));
            QCoreApplication::processEvents();
        }
        QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> const sequences = timeline->getSequences();
        ASSERT_EQ(sequences.size(), 2);
        for (int i = 0; i < 2; ++i) {
            timeline->tabWidget()->setCurrentIndex(i);
            timeline->appendClipsAndNotify(
                {boost::make_shared<TOVA::LazyClip>(ClipFactory::clip(paths[i], 2), 2)});
        }
        Clipptr_t const clips[2] = {firstClipOf(sequences.at(0)), firstClipOf(sequences.at(1))};
        ASSERT_TRUE(clips[0] && clips[1]);
        ASSERT_EQ(markersOf(clips[e]), before);
        editedId = sequences.at(e)->getId();

        auto* const markers = w->findChild<MarkerWidget*>();
        ASSERT_NE(markers, nullptr);
        MarkerListModel* const table = markers->model();
        // The tab as the user clicks it; the viewer then shows its sequence and the table its clip. The
        // viewer's first picture of a sequence is a decode, which an instrumented build beside a loaded
        // machine takes tens of seconds for: the deadline is the suites' for a picture.
        auto const showTab = [&](int index) {
            QList<QAbstractButton*> const& tabs = timeline->tabWidget()->tabButtons();
            ASSERT_EQ(tabs.size(), 2);
            QTest::mouseClick(tabs.at(index), Qt::LeftButton);
            ASSERT_EQ(timeline->tabWidget()->currentIndex(), index);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return w.viewer->getFrame().source == sequences.at(index) &&
                           table->getViewerClip() == clips[index];
                },
                60000))
                << "tab " << index << ": the viewer shows its sequence "
                << (w.viewer->getFrame().source == sequences.at(index)) << ", the table its clip "
                << (table->getViewerClip() == clips[index]);
        };
        // The table's rows, as its viewer-clip list shows them.
        auto const listed = [&] {
            QStringList names;
            for (int row = 0; row < table->rowCount(); ++row)
                if (table->getClipAtRow(row) == clips[e]) {
                    boost::shared_ptr<K7QMarker> const marker = table->getMarkerAtRow(row);
                    names << QStringLiteral("%1 *%2").arg(marker->getName()).arg(marker->getRating());
                }
            return names;
        };
        MarkerListView* const list = markers->view()->listView();
        auto const selectFirstRow = [&] {
            QAbstractItemModel* const shown = list->model();
            ASSERT_GT(shown->rowCount(), 0);
            list->selectionModel()->select(shown->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            list->setFocus(Qt::OtherFocusReason);
        };

        ASSERT_NO_FATAL_FAILURE(showTab(e));
        switch (c.edit) {
        case Edit::Add:
            QTest::keyClick(focusViewer(w), Qt::Key_M);
            break;
        case Edit::Remove:
            ASSERT_NO_FATAL_FAILURE(selectFirstRow());
            QTest::keyClick(list, Qt::Key_Delete);
            break;
        case Edit::Rate:
            ASSERT_NO_FATAL_FAILURE(selectFirstRow());
            QTest::keyClick(list, Qt::Key_3);
            break;
        }
        ASSERT_EQ(markersOf(clips[e]), done);
        EXPECT_EQ(listed(), done);

        ASSERT_NO_FATAL_FAILURE(showTab(c.undoTab));
        QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
        EXPECT_EQ(markersOf(clips[e]), before);
        EXPECT_TRUE(markersOf(clips[1 - e]).isEmpty());
        ASSERT_NO_FATAL_FAILURE(showTab(c.redoTab));
        QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
        EXPECT_EQ(markersOf(clips[e]), done);
        EXPECT_TRUE(markersOf(clips[1 - e]).isEmpty());
        ASSERT_NO_FATAL_FAILURE(showTab(e));
        EXPECT_EQ(listed(), done);

        pellix::test::ModalScript script;
        script.chooseFile(file);
        w.menu()->saveProjectAsAction->trigger();
        ASSERT_TRUE(script.done());
        ASSERT_TRUE(QFileInfo::exists(file));
        w->close();
    }
    WiredWindow w;
    w.start();
    {
        pellix::test::ModalScript script;
        script.chooseFile(file);
        w.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    QCoreApplication::processEvents();
    boost::shared_ptr<TIMELINE::TimeLine_Core> reopened;
    for (boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence :
         Access::timelineWindow(*w.window)->getSequences())
        if (sequence->getId() == editedId)
            reopened = sequence;
    ASSERT_TRUE(reopened);
    Clipptr_t clip;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(clip = firstClipOf(reopened)); }, 20000));
    EXPECT_EQ(markersOf(clip), done);
}

INSTANTIATE_TEST_SUITE_P(Rows, MainWindowMarkerStepTest,
                         ::testing::Values(MarkerStep{Edit::Add, 0, 1, 0}, MarkerStep{Edit::Add, 0, 1, 1},
                                           MarkerStep{Edit::Add, 0, 0, 1}, MarkerStep{Edit::Add, 1, 0, 1},
                                           MarkerStep{Edit::Remove, 0, 1, 0},
                                           MarkerStep{Edit::Remove, 0, 0, 1}, MarkerStep{Edit::Rate, 0, 1, 0},
                                           MarkerStep{Edit::Rate, 0, 0, 1}),
                         markerStepName);

// On a clip opened alone, Set In Point at frame 10 then Ctrl+Z: the in point is back, and nothing else
// moves: the picture is the one shown before, both markers are on the slider, and `]` reaches the next one.
// Ctrl+Shift+Z sets the in point again, the picture moving only as far as the in point cuts it off.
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
    // The frame last put on screen, which the marker keys step from.
    long displayed = -1;
    QObject::connect(w.viewer, &VideoWindow::sigSliderFrameNumChanged, w.window.get(),
                     [&displayed](int frame) { displayed = frame; });
    auto const on = [&](long frame) { return shown() == frame && displayed == frame; };
    auto const clipFrame = [&] {
        TIMELINE::frame_t const frame = w.viewer->getFrame();
        return frame.source ? frame.source->getClipFrame(long(frame.frame)).clipFrame : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider == std::vector<long>{6, 14}; }, 20000));
    w.viewer->scrubToFrame(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return on(10); }, 20000));
    TovaPushButton* in = nullptr;
    for (TovaPushButton* button : w.viewer->findChildren<TovaPushButton*>())
        if (button->objectName() == QLatin1String("setInPointButton"))
            in = button;
    ASSERT_NE(in, nullptr);
    QTest::mouseClick(in, Qt::LeftButton);
    ASSERT_EQ(clip->getIn(), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return on(0) && slider == std::vector<long>{4}; }, 20000))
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return on(10); }, 20000)) << "frame " << shown();
    EXPECT_EQ(clipFrame(), 10);
    // The marker table lists both at their timeline frames again, which the marker keys go by.
    auto* const markers = w->findChild<MarkerWidget*>();
    ASSERT_NE(markers, nullptr);
    auto const listed = [&] {
        std::vector<long> frames;
        MarkerListModel* const table = markers->model();
        for (int row = 0; row < table->rowCount(); ++row)
            frames.push_back(
                table->data(table->index(row, MarkerListModel::getTimelineFrameNumberColumn())).toLongLong());
        return frames;
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return listed() == std::vector<long>{6, 14};
        },
        20000))
        << "markers listed " << listed().size();
    QTest::keyClick(focusViewer(w), Qt::Key_BracketRight);
    EXPECT_TRUE(QTest::qWaitFor([&] { return on(14); }, 20000)) << "frame " << shown();
    QTest::keyClick(focusViewer(w), Qt::Key_BracketLeft);
    EXPECT_TRUE(QTest::qWaitFor([&] { return on(6); }, 20000)) << "frame " << shown();

    QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_EQ(clip->getIn(), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return slider == std::vector<long>{4}; }, 20000))
        << "markers on the slider " << slider.size();
    // The picture at frame 6 is cut off: the viewer shows the nearest one left, the new in point.
    EXPECT_TRUE(QTest::qWaitFor([&] { return on(0); }, 20000)) << "frame " << shown();
    EXPECT_EQ(clipFrame(), 10);
    EXPECT_EQ(clip->getMarkers().size(), 2);
}

} // namespace
} // namespace mainwindowtest
