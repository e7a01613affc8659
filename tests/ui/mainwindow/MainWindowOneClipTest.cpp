// One file, one clip: a clip in the viewer, a bin and the file browser at once, in either order, graded in
// the viewer, saved, and the saved project read back from disk.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "project/ProjectLoader.h"
#include "support/ModalScript.h"
#include "ui/app/PlxApplication.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/FileBrowserContextMenu.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

class MainWindowOneClipTest : public MainWindowClipsTest
{
protected:
    // The bin's entry whose file is `path`; empty when the bin has none.
    static boost::shared_ptr<TOVA::LazyClip> entryFor(boost::shared_ptr<TOVA::BinClip> const& bin,
                                                      QString const& path)
    {
        for (int i = 0; bin && i < bin->getContentCount(); ++i)
            if (boost::shared_ptr<TOVA::LazyClip> const entry = bin->getContentAt(i))
                if (QFileInfo(entry->getPath()) == QFileInfo(path))
                    return entry;
        return {};
    }
    static boost::shared_ptr<TOVA::LazyClip> binNamed(boost::shared_ptr<TOVA::BinClip> const& bin,
                                                      QString const& name)
    {
        for (int i = 0; bin && i < bin->getContentCount(); ++i)
            if (boost::shared_ptr<TOVA::LazyClip> const entry = bin->getContentAt(i))
                if (entry->isBinClip() && entry->getName() == name)
                    return entry;
        return {};
    }
    enum class Order
    {
        CommandLineThenFolder,
        BrowserThenFolder,
        FolderThenBrowser,
        BrowserThenAddToCurrentBin,
    };
    static char const* nameOf(Order order)
    {
        switch (order) {
        case Order::CommandLineThenFolder:
            return "handed over on the command line, then its folder opened";
        case Order::BrowserThenFolder:
            return "opened from the file browser, then its folder opened";
        case Order::FolderThenBrowser:
            return "its folder opened, then the clip opened from the file browser";
        case Order::BrowserThenAddToCurrentBin:
            return "opened from the file browser, then added to the current bin from there";
        }
        return "";
    }
    // The browser's "Add to Current Bin" on the row of `path`, clicked first, as its context menu gives it.
    static void addToCurrentBin(WiredWindow& w, QString const& path)
    {
        FileBrowser* const browser = w->getBrowserView()->getFileBrowserWidget()->currentBrowser();
        auto* const table = browser->findChild<FileBrowserTableView*>();
        ASSERT_NE(table, nullptr);
        FileBrowserSortTableModel* const sort = browser->getSortModel();
        QModelIndex name;
        for (int row = 0; row < sort->rowCount() && !name.isValid(); ++row)
            if (QFileInfo(sort->index(row, FileBrowserTableColumns::PathIndex).data().toString()) ==
                QFileInfo(path))
                name = sort->index(row, FileBrowserTableColumns::FilenameIndex);
        ASSERT_TRUE(name.isValid());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(name).center());
        ASSERT_EQ(browser->getSelectedLazyClips().size(), 1);
        QMenu menu;
        browser->getContextMenu()->populateMenu(&menu, true, nullptr);
        for (QAction* const action : menu.actions())
            if (action->text() == QLatin1String("Add to Current Bin") && action->isEnabled()) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no Add to Current Bin";
    }
    void openTheFolder(WiredWindow& w, QString const& clips)
    {
        ModalScript script;
        script.chooseFile(clips);
        w.menu()->openFolderAction->trigger();
        EXPECT_TRUE(script.done());
    }
    static FileBrowserTableModel* browserModel(WiredWindow& w)
    {
        return w->getBrowserView()->getFileBrowserWidget()->currentBrowser()->getModel();
    }
    // The file browser's row of `path` once the browser lists `folder`, with its picture asked for as a
    // paint does and arrived; `other` is a row it must not be (one listed before the browser went away).
    static boost::shared_ptr<TOVA::LazyClip> shownRow(WiredWindow& w, QString const& folder,
                                                      QString const& path,
                                                      TOVA::LazyClip const* other = nullptr)
    {
        FileBrowser* const browser = w->getBrowserView()->getFileBrowserWidget()->currentBrowser();
        if (QFileInfo(browser->getCurrentDirectory()) != QFileInfo(folder))
            browser->setDirectory(folder);
        FileBrowserTableModel* const model = browser->getModel();
        boost::shared_ptr<TOVA::LazyClip> row;
        bool const listed = QTest::qWaitFor(
            [&] {
                for (int r = 0; r < model->rowCount(); ++r)
                    if (QFileInfo(model->getClipPath(r)) == QFileInfo(path) &&
                        model->getLazyClip(r).get() != other) {
                        row = model->getLazyClip(r);
                        (void)model->index(r, 0).data(Qt::DecorationRole);
                        BrowserClipThumbnailHandler const* const handler = model->findHandler(row.get());
                        return handler && handler->hasPicture();
                    }
                return false;
            },
            60000);
        EXPECT_TRUE(listed) << "no picture for the browser's row of " << path.toStdString();
        return listed ? row : nullptr;
    }
    // The mean grey of the row's picture, 0 to 255; -1 without one.
    static double brightnessOf(WiredWindow& w, boost::shared_ptr<TOVA::LazyClip> const& row)
    {
        BrowserClipThumbnailHandler* const handler = row ? browserModel(w)->findHandler(row.get()) : nullptr;
        QImage const image =
            handler ? handler->getThumbnail().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
        if (image.isNull())
            return -1;
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        return sum / (double(image.width()) * image.height());
    }

    // Clip A of a folder of two is in the viewer and in the bin the folder made, in the given order; a grade
    // in the viewer is the bin's clip's, the file browser's thumbnail of A follows it at once and when the
    // browser lists A again, and the saved project reads back with it.
    void gradeOneClipInTheViewerBinAndBrowser(Order order, QString const& day)
    {
        k7q::ClipSpec first = pellix::test::tinySpec();
        k7q::ClipSpec second = pellix::test::tinySpec();
        second.clip = first.clip + 1;
        QString const clips = folder(day + QStringLiteral("/clips"));
        QString const a = QString::fromStdString(pellix::test::makeK7QClip(clips.toStdString(), first, 6));
        QString const b = QString::fromStdString(pellix::test::makeK7QClip(clips.toStdString(), second, 6));
        ASSERT_NE(a, b);
        QString const folderOfA = QFileInfo(a).absolutePath();

        WiredWindow w;
        w.start();
        TovaMainWindow& window = *w.window;
        window.show();
        if (order == Order::FolderThenBrowser) {
            openTheFolder(w, clips);
            openFromFileBrowser(w, a);
        } else if (order == Order::CommandLineThenFolder) {
            // As a path given on the command line arrives: relative to the folder the program started in.
            QString const cwd = QDir::currentPath();
            ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));
            plxApplication()->openFile(QDir(QString::fromStdString(dir.path())).relativeFilePath(a));
            QDir::setCurrent(cwd);
        } else {
            openFromFileBrowser(w, a);
        }
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const shown = w.viewer->getCurrentClip();
                return shown && QFileInfo(shown->path()) == QFileInfo(a);
            },
            60000))
            << "the clip handed over is not in the viewer";
        Clipptr_t const viewed = w.viewer->getCurrentClip();
        bool const added = order == Order::BrowserThenAddToCurrentBin;
        if (added) {
            addToCurrentBin(w, a);
            if (HasFatalFailure())
                return;
        } else if (order != Order::FolderThenBrowser)
            openTheFolder(w, clips);

        ZarnTovaProjectPtr const project = window.getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        // Added to the current bin: the project's top, which shows first.
        boost::shared_ptr<TOVA::BinClip> const root = project->getModel()->getRoot();
        boost::shared_ptr<TOVA::LazyClip> const bin = added ? nullptr : binNamed(root, "clips");
        boost::shared_ptr<TOVA::BinClip> const holder = added ? root : bin ? bin->toBinClip() : nullptr;
        ASSERT_TRUE(holder);
        boost::shared_ptr<TOVA::LazyClip> const entryA = entryFor(holder, a);
        ASSERT_TRUE(entryA);
        EXPECT_EQ(bool(entryFor(holder, b)), !added);
        EXPECT_EQ(entryA->getClip(), viewed) << "the bin and the viewer hold two clips for one file";

        boost::shared_ptr<TOVA::LazyClip> const row = shownRow(w, folderOfA, a);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->getClip(), viewed) << "the file browser draws a clip of its own";
        double const before = brightnessOf(w, row);
        ASSERT_GE(before, 0);

        ColorCorrection* const grading = Access::colorCorrection(window);
        ASSERT_NE(grading, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == viewed; }, 60000));
        ClipLookSettings& look = *viewed->getLookSettings();
        grading->onExposureAdjustDelta(look.ExposureAdjust().get(), -2.5);
        ASSERT_FLOAT_EQ(float(look.ExposureAdjust().get()), -2.5f);
        ASSERT_TRUE(entryA->getClip() && entryA->getClip()->getLookSettings());
        EXPECT_FLOAT_EQ(float(entryA->getClip()->getLookSettings()->ExposureAdjust().get()), -2.5f)
            << "the bin's clip does not hold the grade";

        // Two and a half stops down: the picture is plainly darker, at once and when listed again.
        double const margin = 10;
        EXPECT_TRUE(QTest::qWaitFor([&] { return brightnessOf(w, row) < before - margin; }, 60000))
            << "the browser's thumbnail did not follow the grade: " << before << " then "
            << brightnessOf(w, row);
        w->getBrowserView()->getFileBrowserWidget()->currentBrowser()->setDirectory(clips);
        ASSERT_TRUE(QTest::qWaitFor([&] { return browserModel(w)->rowOf(row.get()) < 0; }, 60000));
        boost::shared_ptr<TOVA::LazyClip> const again = shownRow(w, folderOfA, a, row.get());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->getClip(), viewed) << "the browser listed the file again as a clip of its own";
        EXPECT_LT(brightnessOf(w, again), before - margin)
            << "the browser listed the file again with a stale look";

        QString const file = QString::fromStdString(dir.file((day + QStringLiteral(".plx")).toStdString()));
        {
            ModalScript script;
            script.chooseFile(file);
            w.menu()->saveProjectAsAction->trigger();
            EXPECT_TRUE(script.done());
        }
        ASSERT_TRUE(QFileInfo::exists(file));

        // Read back from disk as a reopen does.
        ZarnProject::ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_FALSE(loader.foundError()) << loader.getErrorMessages().join('\n').toStdString();
        boost::shared_ptr<TOVA::BinClip> const savedRoot =
            loader.getProjectRoot() ? loader.getProjectRoot()->toBinClip() : nullptr;
        boost::shared_ptr<TOVA::LazyClip> const savedBin = added ? nullptr : binNamed(savedRoot, "clips");
        boost::shared_ptr<TOVA::LazyClip> const saved = entryFor(added      ? savedRoot
                                                                 : savedBin ? savedBin->toBinClip()
                                                                            : nullptr,
                                                                 a);
        ASSERT_TRUE(saved);
        Clipptr_t const reread = saved->getClip();
        ASSERT_TRUE(reread && reread->getLookSettings());
        EXPECT_FLOAT_EQ(float(reread->getLookSettings()->ExposureAdjust().get()), -2.5f);

        // Another project shown: the browser lets the graded clip go and draws the file's own look again.
        w.menu()->newProjectAction->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.getBrowserView()->getBinBrowserWidget()->getActiveProject() != project; },
            60000));
        boost::shared_ptr<TOVA::LazyClip> const own = shownRow(w, folderOfA, a, again.get());
        ASSERT_TRUE(own);
        EXPECT_NE(own->getClip(), viewed) << "the browser still draws the clip of a project that went";
        EXPECT_GT(brightnessOf(w, own), before - margin);
    }
};

// A file in the viewer, a bin and the file browser is one clip whichever came first: the clip handed over
// (on the command line or from the browser) is the one the bin gets when its folder comes in, and a file the
// bin holds opens from the browser as the bin's clip. The grade made in the viewer is what the project saves
// and reads back, and what the browser's thumbnail draws, not the look a copy had when it was read.
TEST_F(MainWindowOneClipTest, AGradeMadeInTheViewerIsTheBinsAndTheBrowsersWhicheverCameFirst)
{
    int day = 0;
    for (Order const order : {Order::CommandLineThenFolder, Order::BrowserThenFolder,
                              Order::FolderThenBrowser, Order::BrowserThenAddToCurrentBin}) {
        SCOPED_TRACE(nameOf(order));
        gradeOneClipInTheViewerBinAndBrowser(order, QStringLiteral("day%1").arg(++day));
        if (HasFatalFailure())
            return;
    }
}

} // namespace
