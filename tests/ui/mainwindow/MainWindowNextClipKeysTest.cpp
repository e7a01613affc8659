// Down and Up right after a project opens, with no click anywhere: the viewer shows the project's timeline
// and the keys move it from clip to clip, Right still stepping a frame. While a tree, list, table or text
// field holds the keyboard, Down stays that widget's.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/LazyClip.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/BinSparseTreeView.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace mainwindowtest {
namespace {

char const* const kChildVariable = "PELLIX_NEXT_CLIP_KEYS_CHILD";
char const* const kProjectVariable = "PELLIX_NEXT_CLIP_KEYS_PROJECT";
char const* const kClipsVariable = "PELLIX_NEXT_CLIP_KEYS_CLIPS";

// Frames of each clip of the edit: its clips start at 0, 10 and 20.
constexpr uint64_t kFrames = 10;

class MainWindowNextClipKeysTest : public MainWindowClipsTest
{
protected:
    // Three clips one after the other on a new timeline, saved as a project by a window that then quits.
    void saveEdit()
    {
        // Three clips of one card, as a camera names them.
        for (unsigned clip = 1; clip <= 3; ++clip) {
            k7q::ClipSpec spec = pellix::test::tinySpec();
            spec.clip = clip;
            paths << QString::fromStdString(
                pellix::test::makeK7QClip(folder(QStringLiteral("card")).toStdString(), spec, kFrames));
        }
        file = QString::fromStdString(dir.file("edit.plx"));
        WiredWindow w;
        w.start();
        w->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        ASSERT_NE(timeline, nullptr);
        QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCoreApplication::processEvents();
        ASSERT_EQ(timeline->getSequences().size(), 1);
        QList<boost::shared_ptr<TOVA::LazyClip>> clips;
        for (QString const& path : paths)
            clips << boost::make_shared<TOVA::LazyClip>(ClipFactory::clip(path, 2), 2);
        timeline->appendClipsAndNotify(clips);
        pellix::test::ModalScript script;
        script.chooseFile(file);
        w.menu()->saveProjectAsAction->trigger();
        ASSERT_TRUE(script.done());
        ASSERT_TRUE(QFileInfo::exists(file));
        w->close();
        // The quit: what the application does when its last window goes.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    }

    // A fresh window, shown, and File > Open Project on the file. The window manager then gives the
    // keyboard back to the window the dialog belonged to.
    static void openProject(WiredWindow& w, QString const& project)
    {
        w.start();
        w->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        pellix::test::ModalScript script;
        script.chooseFile(project);
        w.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    }

    static QString shownClip(WiredWindow& w)
    {
        Clipptr_t const clip = w.viewer->getCurrentClip();
        return clip ? QFileInfo(clip->path()).absoluteFilePath() : QString();
    }

    // The viewer on the opened project's timeline at its first frame; then the keys pressed where the
    // keyboard is, as the user presses them without a click.
    static void walkTheEdit(WiredWindow& w, QStringList const& clips)
    {
        ASSERT_EQ(clips.size(), 3);
        auto const on = [&](uint64_t frame, int clip) {
            TIMELINE::frame_t const shown = w.viewer->getFrame();
            return shown.source && !shown.source->isViewerTimeline() && shown.frame == frame &&
                   shownClip(w) == QFileInfo(clips.at(clip)).absoluteFilePath();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return on(0, 0); }, 20000))
            << "the viewer shows frame " << w.viewer->getFrame().frame << " of "
            << shownClip(w).toStdString();
        struct Step
        {
            Qt::Key key;
            char const* name;
            uint64_t frame;
            int clip;
        };
        Step const steps[] = {
            {Qt::Key_Down, "Down", kFrames, 1},           {Qt::Key_Down, "Down again", 2 * kFrames, 2},
            {Qt::Key_Right, "Right", 2 * kFrames + 1, 2}, {Qt::Key_Up, "Up", 2 * kFrames, 2},
            {Qt::Key_Up, "Up again", kFrames, 1},
        };
        for (Step const& step : steps) {
            SCOPED_TRACE(step.name);
            QWidget* const keys = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
            QTest::keyClick(keys, step.key);
            ASSERT_TRUE(QTest::qWaitFor([&] { return on(step.frame, step.clip); }, 20000))
                << "pressed on a " << keys->metaObject()->className() << ", the viewer shows frame "
                << w.viewer->getFrame().frame << " of " << shownClip(w).toStdString();
        }
    }

    QStringList paths;
    QString file;
};

// The child's half of the case below: the project as a fresh process opens it from disk.
TEST_F(MainWindowNextClipKeysTest, ChildOpensTheProjectAndWalksItsClips)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by the case below";
    WiredWindow w;
    ASSERT_NO_FATAL_FAILURE(openProject(w, QString::fromLocal8Bit(std::getenv(kProjectVariable))));
    walkTheEdit(w, QString::fromLocal8Bit(std::getenv(kClipsVariable)).split(QLatin1Char('\n')));
}

// File > Open Project in a new window after the saving one quit, and in a fresh process: Down at once goes
// to the start of the next clip and again to the one after, Right steps a frame, Up goes back.
TEST_F(MainWindowNextClipKeysTest, DownRightAfterOpeningAProjectGoesToTheNextClipOfItsTimeline)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ASSERT_NO_FATAL_FAILURE(saveEdit());
    {
        SCOPED_TRACE("a new window");
        WiredWindow w;
        ASSERT_NO_FATAL_FAILURE(openProject(w, file));
        walkTheEdit(w, paths);
    }
    {
        SCOPED_TRACE("a fresh process");
        auto const child = pellix::test::runCaseInFreshProcess(
            kChildVariable, QStringLiteral("MainWindowNextClipKeysTest.ChildOpensTheProjectAndWalksItsClips"),
            {{QString::fromLatin1(kProjectVariable), file},
             {QString::fromLatin1(kClipsVariable), paths.join(QLatin1Char('\n'))}});
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }
}

// Right after the open, with the keyboard in the bin, another tree, a list, the file browser's table or a
// text field: Down and Up are the widget's (a view's current row moves) and neither Next Clip nor Previous
// Clip acts. On the picture again, Down is Next Clip.
TEST_F(MainWindowNextClipKeysTest, DownStaysTheFocusedTreeListTableOrTextFieldsOwn)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ASSERT_NO_FATAL_FAILURE(saveEdit());
    WiredWindow w;
    ASSERT_NO_FATAL_FAILURE(openProject(w, file));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shownClip(w) == QFileInfo(paths.at(0)).absoluteFilePath(); }, 20000));

    QAction* next = nullptr;
    QAction* previous = nullptr;
    for (QAction* action : Access::applicationActions(*w.window)->actions()) {
        if (action->objectName() == QLatin1String("player.next_clip"))
            next = action;
        else if (action->objectName() == QLatin1String("player.prev_clip"))
            previous = action;
    }
    ASSERT_TRUE(next && previous);
    QSignalSpy nexts(next, &QAction::triggered);
    QSignalSpy previouses(previous, &QAction::triggered);

    auto const first = [&](std::function<bool(QWidget*)> const& pick) -> QWidget* {
        for (QWidget* widget : w->findChildren<QWidget*>())
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) &&
                pick(widget))
                return widget;
        return nullptr;
    };
    struct Kind
    {
        char const* name;
        QWidget* widget;
    };
    // The file browser on the card, listed as a table.
    FileBrowser* const browser = w->getBrowserView()->getFileBrowserWidget()->currentBrowser();
    ASSERT_NE(browser, nullptr);
    QSignalSpy ended(browser, &FileBrowser::endedFolderLoading);
    browser->setDirectory(QFileInfo(QFileInfo(paths.at(0)).absolutePath()).absolutePath());
    ASSERT_TRUE(ended.count() > 0 || ended.wait(60000));
    browser->switchToListView();
    ASSERT_EQ(browser->getSortModel()->rowCount(), 3);
    Kind const kinds[] = {
        {"the bin",
         first([](QWidget* widget) { return qobject_cast<BinSparseTreeView*>(widget) != nullptr; })},
        {"a tree", first([](QWidget* widget) {
             return qobject_cast<QTreeView*>(widget) && !qobject_cast<BinSparseTreeView*>(widget);
         })},
        {"a list", first([](QWidget* widget) { return qobject_cast<QListView*>(widget) != nullptr; })},
        {"the file browser's table",
         first([](QWidget* widget) { return qobject_cast<FileBrowserTableView*>(widget) != nullptr; })},
        {"a text field", first([](QWidget* widget) {
             auto* const field = qobject_cast<QLineEdit*>(widget);
             return field && !field->isReadOnly() && field->inputMask().isEmpty() &&
                    !qobject_cast<QAbstractSpinBox*>(field->parentWidget()) &&
                    !qobject_cast<QComboBox*>(field->parentWidget());
         })},
    };
    for (Kind const& kind : kinds) {
        ASSERT_NE(kind.widget, nullptr) << kind.name << ": the window shows none";
        SCOPED_TRACE(std::string(kind.name) + ", a " + kind.widget->metaObject()->className());
        QApplication::setActiveWindow(w.window.get());
        kind.widget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), kind.widget);
        auto* const view = qobject_cast<QAbstractItemView*>(kind.widget);
        // The first row and the one Down moves to in the view.
        QModelIndex start;
        QModelIndex below;
        if (auto* const tree = qobject_cast<QTreeView*>(view)) {
            tree->expandAll();
            start = tree->model()->index(0, 0, tree->rootIndex());
            below = tree->indexBelow(start);
        } else if (view && view->model()->rowCount(view->rootIndex()) >= 2) {
            start = view->model()->index(0, 0, view->rootIndex());
            below = view->model()->index(1, 0, view->rootIndex());
        }
        bool const rows = below.isValid();
        if (rows)
            view->setCurrentIndex(start);
        nexts.clear();
        previouses.clear();

        QTest::keyClick(kind.widget, Qt::Key_Down);
        QCoreApplication::processEvents();
        EXPECT_EQ(nexts.count(), 0) << "Down went to Next Clip";
        if (rows) {
            EXPECT_EQ(view->currentIndex(), below) << "Down did not move the view's row";
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCoreApplication::processEvents();
        EXPECT_EQ(previouses.count(), 0) << "Up went to Previous Clip";
        if (rows) {
            EXPECT_EQ(view->currentIndex(), start) << "Up did not move the view's row back";
        }
    }

    QApplication::setActiveWindow(w.window.get());
    w.viewer->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    nexts.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(nexts.count(), 1) << "Down on the picture is not Next Clip";
}

} // namespace
} // namespace mainwindowtest
