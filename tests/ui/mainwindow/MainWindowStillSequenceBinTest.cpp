// A still sequence listed by the file browser and added to the current bin: one clip, shown in the bin.
#include "MainWindowClips.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "support/StillSequenceFixture.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/model/BrowserFilter.h"
#include "ui/project/ZarnTovaProject.h"

#include <QItemSelectionModel>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

// Takes a folder of stills from the file browser into the active bin and on into a saved project.
// The browser loads the folder, its one listed row is selected, and the add command runs on that
// selection. The result is then read in three places in turn: the project's undo stack and content
// count, the bin's filtered view, and the project file as a separate loader reads it back.
class MainWindowStillSequenceBinTest : public MainWindowClipsTest
{
};

// Six TIFF frames listed as one sequence, Add to Current Bin: one undo step, one entry, listed once the bin's
// TIFF/DPX box is on, and one entry in the saved project.
TEST_F(MainWindowStillSequenceBinTest, AStillSequenceAddedFromTheFileBrowserIsOneClipTheBinShows)
{
    QString const frames = folder(QStringLiteral("plates"));
    // Frames 0 to 5 become plate_1001.tif to plate_1006.tif, an unbroken run, so the numbering
    // gives no reason to split them.
    for (int frame = 0; frame < 6; ++frame)
        pellix::test::writeStill(
            QStringLiteral("%1/plate_%2.tif").arg(frames).arg(1001 + frame).toStdString(), 16, 8, frame);

    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    FileBrowser* const files = window.getBrowserView()->getFileBrowserWidget()->currentBrowser();
    ASSERT_NE(files, nullptr);
    // Switched on before the folder is set, so that the folder is listed as sequences from the
    // start.
    files->setShowStillSequences(true);
    // The spy exists before the load begins. The count is looked at first because wait() answers
    // only to a signal still to come.
    QSignalSpy ended(files, &FileBrowser::endedFolderLoading);
    files->setDirectory(frames);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(60000));
    files->switchToListView();
    FileBrowserSortTableModel* const sort = files->getSortModel();
    // Any row ends the wait, so six single frames fail the next check at once instead of running
    // into the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sort->rowCount() > 0; }, 60000));
    ASSERT_EQ(sort->rowCount(), 1) << "the browser lists the frames as one sequence";
    auto* const table = files->findChild<FileBrowserTableView*>();
    ASSERT_NE(table, nullptr);
    table->selectionModel()->select(sort->index(0, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(files->getSelectedLazyClips().size(), 1);
    // As after the browser drew its thumbnail: the clip is loaded.
    ASSERT_TRUE(files->getSelectedLazyClips().first()->getClip());

    BinBrowser* const bin = window.getBrowserView()->getBinBrowserWidget()->getActiveBin();
    ASSERT_NE(bin, nullptr);
    ZarnTovaProjectPtr const project = bin->getProject();
    // Both baselines are taken just before the add, so the checks below measure this one command.
    int const entriesBefore = project->getModel()->getRoot()->getContentCount();
    int const steps = project->getUndoStack()->count();
    files->contextOpenInCurrentBin();
    QCoreApplication::processEvents();

    EXPECT_EQ(project->getUndoStack()->count(), steps + 1);
    EXPECT_EQ(project->getModel()->getRoot()->getContentCount(), entriesBefore + 1) << "one add, one clip";
    // The bit is added to the flags in force, so filters already on stay on.
    bin->filter(bin->getSortModel()->getFilterFlags() | 512);
    BinTreeSortModel* const shown = bin->getSortModel();
    QModelIndex const shownRoot = shown->mapFromSource(bin->getRootIndex());
    int sequences = 0;
    // Rows are walked in the sort model and mapped back, so an entry the filter hides is not
    // counted.
    for (int row = 0; row < shown->rowCount(shownRoot); ++row) {
        auto const item = bin->getModel()->getItemPtr(shown->mapToSource(shown->index(row, 0, shownRoot)));
        if (item && item->isStillSequenceClip())
            ++sequences;
    }
    EXPECT_EQ(sequences, 1) << "the bin does not list the sequence it was given";

    QString const file = QString::fromStdString(dir.file("plates.plx"));
    ASSERT_TRUE(project->saveTo(ZarnTovaProject::SaverPtr(new ZarnProject::ProjectSaver), file, true));
    ZarnProject::ProjectLoader loader;
    loader.loadZip(file);
    ASSERT_TRUE(loader.getProjectRoot());
    QStringList saved;
    for (auto const& entry : loader.getProjectRoot()->toBinClip()->getContents())
        saved << entry->getPath();
    // The match is on part of the path, so a project that saved each frame as an entry would give
    // six here.
    EXPECT_EQ(saved.filter(QStringLiteral("plate")).size(), 1)
        << saved.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
