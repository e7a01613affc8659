// One shot rendered as a TIFF and a DPX sequence side by side, both in the bin: the TIFF one given another
// gamma and a frame deleted in the Still Sequence Editor, both saved with Save VMK, the window quit; a fresh
// process opens each with its own look and frames.
#include "MainWindowClips.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/StillSequenceClip.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/model/BrowserFilter.h"
#include "ui/stills/Dialog.h"
#include "ui/stills/Editor.h"
#include "ui/stills/View.h"

#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace mainwindowtest {
namespace {

using pellix::test::ModalScript;

char const* const kChildVariable = "PELLIX_STILL_SIDECAR_CHILD";
char const* const kFolderVariable = "PELLIX_STILL_SIDECAR_FOLDER";

// Four 16-bit frames of one shot in both formats, written by oiiotool; false when it failed.
bool writeShot(QString const& folder)
{
    QDir().mkpath(folder);
    for (char const* extension : {"tif", "dpx"})
        for (int i = 1; i <= 4; ++i)
            if (QProcess::execute(QStringLiteral("oiiotool"),
                                  {QStringLiteral("--pattern"),
                                   QStringLiteral("constant:color=%1,0.5,0.5").arg(0.2 * i),
                                   QStringLiteral("32x16"), QStringLiteral("3"), QStringLiteral("-d"),
                                   QStringLiteral("uint16"), QStringLiteral("-o"),
                                   QStringLiteral("%1/shot_%2.%3")
                                       .arg(folder)
                                       .arg(i, 4, 10, QLatin1Char('0'))
                                       .arg(QLatin1String(extension))}) != 0)
                return false;
    return true;
}

QStringList framesOf(TOVA::StillSequenceClip const& clip)
{
    QStringList names;
    for (long i = 0; i < clip.frame_count(); ++i)
        names << QFileInfo(clip.getFilenameForFrame(i)).fileName();
    return names;
}

class MainWindowStillSidecarTest : public MainWindowClipsTest
{
protected:
    // The bin rows of the clips, selected as a click and a Ctrl click select them.
    static void selectRows(BinBrowser& bin, QList<boost::shared_ptr<TOVA::Clip>> const& clips)
    {
        BinTreeModel* const model = bin.getModel();
        bin.getSelectionModel()->clearSelection();
        for (auto const& clip : clips) {
            QModelIndex row;
            for (int r = 0; r < model->rowCount(bin.getRootIndex()); ++r) {
                QModelIndex const index = model->index(r, 0, bin.getRootIndex());
                auto const item = model->getItemPtr(index);
                if (item && item->getClip() == clip)
                    row = bin.getSortModel()->mapFromSource(index);
            }
            ASSERT_TRUE(row.isValid()) << clip->path().toStdString();
            bin.getSelectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};

// The child's half: the sequences opened from their files in a fresh window, as the browser opens them.
TEST_F(MainWindowStillSidecarTest, ChildOpensEachSequenceWithItsOwnLookAndFrames)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by TwoSequencesOfOneNameKeepTheirOwnLookAndFramesThroughTheWindow";
    QString const shots = QString::fromLocal8Bit(std::getenv(kFolderVariable));
    WiredWindow w;
    w.start();
    w.window->show();
    auto const tiff =
        boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(ClipFactory::clip(shots + "/shot_0003.tif", 0));
    auto const dpx =
        boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(ClipFactory::clip(shots + "/shot_0003.dpx", 0));
    ASSERT_TRUE(tiff && dpx);
    w.window->getBrowserView()->getBinBrowserWidget()->addClipsToActiveBin({tiff, dpx});
    EXPECT_EQ(tiff->gammaCurve(), ClipLookTypes::GammaHybridLogGamma);
    EXPECT_EQ(framesOf(*tiff), (QStringList{"shot_0001.tif", "shot_0003.tif", "shot_0004.tif"}));
    EXPECT_EQ(dpx->gammaCurve(), ClipLookTypes::GammaRec709);
    EXPECT_EQ(framesOf(*dpx),
              (QStringList{"shot_0001.dpx", "shot_0002.dpx", "shot_0003.dpx", "shot_0004.dpx"}));
}

TEST_F(MainWindowStillSidecarTest, TwoSequencesOfOneNameKeepTheirOwnLookAndFramesThroughTheWindow)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    QString const shots = QString::fromStdString(dir.path()) + QStringLiteral("/shots");
    ASSERT_TRUE(writeShot(shots)) << "oiiotool wrote no sequences";
    {
        auto w = std::make_unique<WiredWindow>();
        w->start();
        w->window->show();
        BinBrowserWidget* const bins = w->window->getBrowserView()->getBinBrowserWidget();
        auto const tiff = ClipFactory::clip(shots + "/shot_0001.tif", 0);
        auto const dpx = ClipFactory::clip(shots + "/shot_0001.dpx", 0);
        ASSERT_TRUE(tiff && tiff->is_loaded() && dpx && dpx->is_loaded());
        bins->addClipsToActiveBin({tiff, dpx});
        BinBrowser* const bin = bins->getActiveBin();
        ASSERT_NE(bin, nullptr);
        bin->filter(BrowserFilter::AllFiles);

        // The TIFF sequence's editor from the bin's menu: the gamma one step down, the second row deleted
        // (a press on it and Ctrl+K), Accept.
        ASSERT_NO_FATAL_FAILURE(selectRows(*bin, {tiff}));
        bin->getContextMenu()->action(QStringLiteral("Still Sequence Editor..."))->trigger();
        auto* const dialog = w->window->findChild<plx::still_sequence::Dialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QComboBox* gamma = nullptr;
        for (QComboBox* box : dialog->findChildren<QComboBox*>())
            if (box->findText(QStringLiteral("Hybrid Log-Gamma")) >= 0)
                gamma = box;
        ASSERT_NE(gamma, nullptr);
        gamma->setFocus();
        QTest::keyClick(gamma, Qt::Key_Down);
        ASSERT_EQ(gamma->currentText(), QStringLiteral("Hybrid Log-Gamma"));
        plx::still_sequence::View* const view = dialog->editor()->view();
        QTest::qWait(260); // the rows' first layout moves them into place
        int const pitch = view->thumbnailH() + 6;
        QPoint const second = view->mapFromScene(QPointF(-200, pitch + pitch / 2));
        QMouseEvent press(QEvent::MouseButtonPress, second, view->viewport()->mapToGlobal(second),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        ASSERT_EQ(view->selectedRange(), std::make_pair(1, 2));
        QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
        QPushButton* accept = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Accept"))
                accept = button;
        ASSERT_NE(accept, nullptr);
        accept->click();
        ASSERT_EQ(tiff->frame_count(), 3);

        // Both rows selected, Save VMK: the TIFF one first, then the DPX one, each into its own file.
        ASSERT_NO_FATAL_FAILURE(selectRows(*bin, {tiff, dpx}));
        bin->getContextMenu()->action(QStringLiteral("Save VMK"))->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(QDir(shots).entryList({QStringLiteral("*.VMK")}, QDir::Files, QDir::Name),
                  (QStringList{"shot_#.dpx.VMK", "shot_#.tif.VMK"}));
        quit(w, true);
    }

    auto const child = pellix::test::runCaseInFreshProcess(
        kChildVariable,
        QStringLiteral("MainWindowStillSidecarTest.ChildOpensEachSequenceWithItsOwnLookAndFrames"),
        {{QString::fromLatin1(kFolderVariable), shots}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

} // namespace
} // namespace mainwindowtest
