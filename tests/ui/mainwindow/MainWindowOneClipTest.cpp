// One file, one clip: a clip handed to the running program, then its folder opened as a bin, graded in the
// viewer, saved, and the saved project read back from disk.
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
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

class MainWindowOneClipTest : public MainWindowClipsTest
{
protected:
    // The clip of `folder`'s bin entry whose file is `path`; empty when the bin has none.
    static boost::shared_ptr<TOVA::LazyClip> entryFor(boost::shared_ptr<TOVA::LazyClip> const& folder,
                                                      QString const& path)
    {
        boost::shared_ptr<TOVA::BinClip> const bin = folder ? folder->toBinClip() : nullptr;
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
    // Opens clip A of a folder of two, then the folder, grades A in the viewer, saves and reads back.
    void gradeAndSaveAfterTheFolderCameIn(bool fromCommandLine)
    {
        k7q::ClipSpec first = pellix::test::tinySpec();
        k7q::ClipSpec second = pellix::test::tinySpec();
        second.clip = first.clip + 1;
        QString const day = fromCommandLine ? QStringLiteral("day1") : QStringLiteral("day2");
        QString const clips = folder(day + QStringLiteral("/clips"));
        QString const a = QString::fromStdString(pellix::test::makeK7QClip(clips.toStdString(), first, 6));
        QString const b = QString::fromStdString(pellix::test::makeK7QClip(clips.toStdString(), second, 6));
        ASSERT_NE(a, b);

        WiredWindow w;
        w.start();
        TovaMainWindow& window = *w.window;
        window.show();
        if (fromCommandLine) {
            // As a path given on the command line arrives: relative to the folder the program started in.
            QString const cwd = QDir::currentPath();
            ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));
            plxApplication()->openFile(QDir(QString::fromStdString(dir.path())).relativeFilePath(a));
            QDir::setCurrent(cwd);
        } else {
            openFromFileBrowser(w, a);
            if (HasFatalFailure())
                return;
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const shown = w.viewer->getCurrentClip();
                return shown && QFileInfo(shown->path()) == QFileInfo(a);
            },
            60000))
            << "the clip handed over is not in the viewer";
        Clipptr_t const viewed = w.viewer->getCurrentClip();

        {
            ModalScript script;
            script.chooseFile(clips);
            w.menu()->openFolderAction->trigger();
            EXPECT_TRUE(script.done());
        }
        ZarnTovaProjectPtr const project = window.getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        boost::shared_ptr<TOVA::LazyClip> const bin = binNamed(project->getModel()->getRoot(), "clips");
        ASSERT_TRUE(bin);
        boost::shared_ptr<TOVA::LazyClip> const entryA = entryFor(bin, a);
        ASSERT_TRUE(entryA && entryFor(bin, b));
        EXPECT_EQ(entryA->getClip(), viewed) << "the bin holds a second clip for the file in the viewer";

        ColorCorrection* const grading = Access::colorCorrection(window);
        ASSERT_NE(grading, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == viewed; }, 60000));
        ClipLookSettings& look = *viewed->getLookSettings();
        grading->onExposureAdjustDelta(look.ExposureAdjust().get(), 1.5);
        ASSERT_FLOAT_EQ(float(look.ExposureAdjust().get()), 1.5f);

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
        boost::shared_ptr<TOVA::LazyClip> const saved = entryFor(
            binNamed(loader.getProjectRoot() ? loader.getProjectRoot()->toBinClip() : nullptr, "clips"), a);
        ASSERT_TRUE(saved);
        Clipptr_t const reread = saved->getClip();
        ASSERT_TRUE(reread && reread->getLookSettings());
        EXPECT_FLOAT_EQ(float(reread->getLookSettings()->ExposureAdjust().get()), 1.5f);
    }
};

// The clip in the viewer is the one the bin gets when its folder comes in: the grade made in the viewer is
// what the project saves and what reads back, not the look the folder's copy had when it came in. The clip
// reaches the viewer as a path on the command line or by a double click in the file browser.
TEST_F(MainWindowOneClipTest, AGradeMadeInTheViewerIsTheOneTheProjectSavesAfterItsFolderCameIn)
{
    for (bool const fromCommandLine : {true, false}) {
        SCOPED_TRACE(fromCommandLine ? "handed over on the command line" : "opened from the file browser");
        gradeAndSaveAfterTheFolderCameIn(fromCommandLine);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
