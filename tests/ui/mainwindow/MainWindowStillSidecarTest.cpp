// One shot rendered as a TIFF and a DPX sequence side by side, both in the bin: the TIFF one given another
// gamma and a frame deleted in the Still Sequence Editor, both saved with Save VMK, the window quit; a fresh
// process opens each with its own look and frames.
#include "MainWindowClips.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/StillSequenceClip.h"
#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "export/jobs/BatchListModel.h"
#include "grading/ColorCorrection.h"
#include "support/ChildRun.h"
#include "support/FileOpenSink.h"
#include "support/ModalScript.h"
#include "support/SidecarAutoSaveOn.h"
#include "support/StillLookSidecar.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/model/BrowserFilter.h"
#include "ui/effects/EffectsManagerWidget.h"
#include "ui/effects/EffectsStackModel.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/stills/Dialog.h"
#include "ui/stills/Editor.h"
#include "ui/stills/View.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/AccordionPanel.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <array>
#include <cmath>
#include <cstdlib>

namespace mainwindowtest {
namespace {

using pellix::test::ModalScript;

// Edits, shows, exports and saves still sequences through the window and checks the outcome from
// outside it. oiiotool writes flat plates of known colour, ffmpeg reads the exported movies back,
// and the expected colours are worked out from the plate values. Two cases work in pairs: a parent
// edits, saves and quits, then starts a fresh process with a variable set, and the child case
// there opens the same files with nothing left in memory. The folder variable tells the child
// where they are. The remaining cases write a sidecar and open it in the window, or reopen a clip
// after the window has quit.
char const* const kChildVariable = "PELLIX_STILL_SIDECAR_CHILD";
char const* const kFolderVariable = "PELLIX_STILL_SIDECAR_FOLDER";
// Each child case has a switch of its own, while the folder variable is shared and holds the shots
// folder for one and the parent of both plate folders for the other.
char const* const kMovedChildVariable = "PELLIX_STILL_MOVED_CHILD";

// Four 10-bit DPX frames of red 0.2, 0.4, 0.6, 0.8 over green 0.2 and blue 0.3, plus `redOffset`, as
// oiiotool writes them; false when it failed.
bool writePlates(QString const& folder, double redOffset = 0.0)
{
    // An existing folder is no error, so a second call rewrites the four plates in place and
    // leaves a sidecar beside them alone.
    QDir().mkpath(folder);
    // Red alone tells the frames apart: with an offset of 0.05, frame 1 is written as
    // plate_0001.dpx with red 0.25 and frame 4 with 0.85, still below 1.
    for (int i = 1; i <= 4; ++i)
        if (QProcess::execute(
                QStringLiteral("oiiotool"),
                {QStringLiteral("--pattern"),
                 QStringLiteral("constant:color=%1,0.2,0.3").arg(0.2 * i + redOffset),
                 QStringLiteral("32x16"), QStringLiteral("3"), QStringLiteral("-d"), QStringLiteral("uint10"),
                 QStringLiteral("-o"),
                 QStringLiteral("%1/plate_%2.dpx").arg(folder).arg(i, 4, 10, QLatin1Char('0'))}) != 0)
            return false;
    return true;
}

// The Rec. 709 transfer curve for a linear value on 0 to 1, straight below 0.018 and a power above
// it: 0.2 gives 1.099 * 0.2^0.45 - 0.099, about 0.434, and 0.4 gives about 0.629.
double encode709(double x)
{
    return x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
}

// The mean colour of each frame of a movie on 0 to 1: ffmpeg averages each frame into one 16-bit pixel.
std::vector<std::array<double, 3>> movieMeans(QString const& movie)
{
    QProcess decode;
    // The movie goes to standard output as bare pixels with no header, so each frame is exactly
    // six bytes: three channels of two bytes, low byte first.
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movie,
                  QStringLiteral("-vf"), QStringLiteral("scale=1:1:flags=area"), QStringLiteral("-f"),
                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb48le"),
                  QStringLiteral("-")});
    std::vector<std::array<double, 3>> means;
    // A decoder that did not start or did not end in time yields an empty list, which the callers
    // catch by comparing the number of frames.
    if (!decode.waitForFinished(600000))
        return means;
    QByteArray const bytes = decode.readAllStandardOutput();
    auto const* samples = reinterpret_cast<unsigned char const*>(bytes.constData());
    // The bound drops a last pixel that is cut short, so the loop never reads past the buffer.
    for (int at = 0; at + 6 <= bytes.size(); at += 6) {
        std::array<double, 3> mean{};
        // The low byte comes first: the bytes 0x00 0x80 make 32768, which is 0.5 on the scale of
        // 65535.
        for (int k = 0; k < 3; ++k)
            mean[std::size_t(k)] = (samples[at + 2 * k] | (samples[at + 2 * k + 1] << 8)) / 65535.0;
        means.push_back(mean);
    }
    return means;
}

// The editor's box that offers `text`, or null.
QComboBox* boxOffering(QWidget& dialog, QString const& text)
{
    // The box is found by an entry it holds, whichever entry is current, so the search works
    // before the choice is made. The first match wins.
    for (QComboBox* box : dialog.findChildren<QComboBox*>())
        if (box->findText(text) >= 0)
            return box;
    return nullptr;
}

// Finds a button by its whole text, compared as it is stored, shortcut ampersand included. Null
// means no such button, so callers assert before they click.
QPushButton* buttonNamed(QWidget& dialog, QString const& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Four 16-bit frames of one shot in both formats, written by oiiotool; false when it failed.
bool writeShot(QString const& folder)
{
    QDir().mkpath(folder);
    // Folder, base name and numbers are the same for both formats, as in shot_0001.tif and
    // shot_0001.dpx, so the extension is all that separates the two sequences.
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

// File names in playing order. The index is a place in the sequence, not the number in the name:
// with shot_0002.tif deleted, place 1 gives shot_0003.tif.
QStringList framesOf(TOVA::StillSequenceClip const& clip)
{
    QStringList names;
    for (long i = 0; i < clip.frame_count(); ++i)
        names << QFileInfo(clip.getFilenameForFrame(i)).fileName();
    return names;
}

// The export dialog as it opens: its defaults, then Export.
ModalScript::Step pressExport()
{
    return [](QWidget* widget) {
        auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
        // A widget that is not the export dialog is left untouched and reported as not handled.
        if (!dialog)
            return false;
        QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
        EXPECT_NE(exportButton, nullptr);
        // The click is queued, so it runs from the event loop after this step has returned and not
        // while the step is still using the dialog.
        if (exportButton)
            QTimer::singleShot(0, exportButton, &QAbstractButton::click);
        return true;
    };
}

// The parents start their child cases by suite and case name written out as strings, so renaming
// this class or a child case means changing those strings too.
class MainWindowStillSidecarTest : public MainWindowClipsTest
{
protected:
    // The bin rows of the clips, selected as a click and a Ctrl click select them.
    static void selectRows(BinBrowser& bin, QList<boost::shared_ptr<TOVA::Clip>> const& clips)
    {
        BinTreeModel* const model = bin.getModel();
        // The menu actions work on the selection, so rows left from an earlier step must not be in
        // it.
        bin.getSelectionModel()->clearSelection();
        for (auto const& clip : clips) {
            QModelIndex row;
            // Only the direct children of the bin's root are searched, and a row matches by the
            // clip object itself. Two clips with nearly the same name cannot be confused.
            for (int r = 0; r < model->rowCount(bin.getRootIndex()); ++r) {
                QModelIndex const index = model->index(r, 0, bin.getRootIndex());
                auto const item = model->getItemPtr(index);
                // The selection is made in the sort model's rows, hence the mapping. A row the
                // filter hides maps to an invalid index, which is why the callers set the bin's
                // filter to all files first.
                if (item && item->getClip() == clip)
                    row = bin.getSortModel()->mapFromSource(index);
            }
            // A fatal failure leaves only this function, so callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop as well.
            ASSERT_TRUE(row.isValid()) << clip->path().toStdString();
            // Select without Clear adds to what is selected, so several clips end up selected
            // together.
            bin.getSelectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};

// The child's half: the sequences opened from their files in a fresh window, as the browser opens them.
TEST_F(MainWindowStillSidecarTest, ChildOpensEachSequenceWithItsOwnLookAndFrames)
{
    // In an ordinary run of the suite there is no folder to look at, so the case is skipped unless
    // a parent started it.
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by TwoSequencesOfOneNameKeepTheirOwnLookAndFramesThroughTheWindow";
    QString const shots = QString::fromLocal8Bit(std::getenv(kFolderVariable));
    WiredWindow w;
    w.start();
    w.window->show();
    // Frame 3 is in both expected lists, whereas frame 2 was deleted from the TIFF sequence.
    // Opening by a frame that is not the first also shows that the whole sequence is found from
    // it.
    auto const tiff =
        boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(ClipFactory::clip(shots + "/shot_0003.tif", 0));
    auto const dpx =
        boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(ClipFactory::clip(shots + "/shot_0003.dpx", 0));
    ASSERT_TRUE(tiff && dpx);
    w.window->getBrowserView()->getBinBrowserWidget()->addClipsToActiveBin({tiff, dpx});
    // The two expectations differ in both gamma and frames, so a sidecar shared by the sequences
    // would fail on one of them whichever was written last.
    EXPECT_EQ(tiff->gammaCurve(), ClipLookTypes::Gamma2_2);
    EXPECT_EQ(framesOf(*tiff), (QStringList{"shot_0001.tif", "shot_0003.tif", "shot_0004.tif"}));
    EXPECT_EQ(dpx->gammaCurve(), ClipLookTypes::GammaRec709);
    EXPECT_EQ(framesOf(*dpx),
              (QStringList{"shot_0001.dpx", "shot_0002.dpx", "shot_0003.dpx", "shot_0004.dpx"}));
}

TEST_F(MainWindowStillSidecarTest, TwoSequencesOfOneNameKeepTheirOwnLookAndFramesThroughTheWindow)
{
    // The variable marks the child process, which must not run the parent's half and start another
    // process in turn.
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    QString const shots = QString::fromStdString(dir.path()) + QStringLiteral("/shots");
    ASSERT_TRUE(writeShot(shots)) << "oiiotool wrote no sequences";
    {
        // Held by a pointer so that quit() can be given it at the end of the scope, before the
        // child process starts.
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
        // The still rows have to be visible, because selecting them goes through the filtered
        // model.
        bin->filter(BrowserFilter::AllFiles);

        // The TIFF sequence's editor from the bin's menu: the gamma one step down, the second row deleted
        // (a press on it and Ctrl+K), Accept.
        ASSERT_NO_FATAL_FAILURE(selectRows(*bin, {tiff}));
        bin->getContextMenu()->action(QStringLiteral("Still Sequence Editor..."))->trigger();
        auto* const dialog = w->window->findChild<plx::still_sequence::Dialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QComboBox* const gamma = boxOffering(*dialog, QStringLiteral("Gamma 2.2"));
        ASSERT_NE(gamma, nullptr);
        // The choice is made with a key press, as a user makes it. The check on the text after it
        // pins where one step down from the starting entry leads.
        gamma->setFocus();
        QTest::keyClick(gamma, Qt::Key_Down);
        ASSERT_EQ(gamma->currentText(), QStringLiteral("Gamma 2.2"));
        plx::still_sequence::View* const view = dialog->editor()->view();
        QTest::qWait(260); // the rows' first layout moves them into place
        // Rows repeat every thumbnail height plus 6, so the middle of row r, counted from 0, is at
        // r * pitch + pitch / 2. With a thumbnail 54 high the pitch is 60 and the second row's
        // middle is at 90.
        int const pitch = view->thumbnailH() + 6;
        QPoint const second = view->mapFromScene(QPointF(-200, pitch + pitch / 2));
        // mapFromScene gives viewport coordinates, so the event is built for the viewport and sent
        // to it, not to the view.
        QMouseEvent press(QEvent::MouseButtonPress, second, view->viewport()->mapToGlobal(second),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        // Row 1 alone reads as the pair 1 and 2, the end being one past the last row. Checking it
        // here keeps a press that missed from deleting some other frame.
        ASSERT_EQ(view->selectedRange(), std::make_pair(1, 2));
        QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
        QPushButton* accept = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Accept"))
                accept = button;
        ASSERT_NE(accept, nullptr);
        accept->click();
        // The count is read from the clip object the bin was given, so Accept has to change that
        // object in place.
        ASSERT_EQ(tiff->frame_count(), 3);

        // Both rows selected, Save VMK: the TIFF one first, then the DPX one, each into its own file.
        ASSERT_NO_FATAL_FAILURE(selectRows(*bin, {tiff, dpx}));
        bin->getContextMenu()->action(QStringLiteral("Save VMK"))->trigger();
        QCoreApplication::processEvents();
        // The number's place is taken by # and the extension stays in the name, which keeps the
        // two sidecars apart. The list is sorted by name, so dpx comes before tif whatever the
        // order of saving.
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
    // The exit code alone is not enough: a run whose case was skipped, or whose filter matched
    // nothing, also ends with 0 but does not report one passed test.
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

// The child's half: the copy and the renamed original, each opened in a fresh window, read the edited
// frames from their own folders, in Linear gamma.
TEST_F(MainWindowStillSidecarTest, ChildFindsTheEditedFramesInEachFolderTheSequenceWentTo)
{
    if (!std::getenv(kMovedChildVariable))
        GTEST_SKIP() << "run by AnEditedSequenceShowsAndRendersItsGammaAndFollowsItsFolderThroughTheWindow";
    QString const home = QString::fromLocal8Bit(std::getenv(kFolderVariable));
    WiredWindow w;
    w.start();
    w.window->show();
    // One folder holds copied names with other pixels, the other has a new name with a letter
    // outside ASCII. Neither is the folder the edit was made in, which no longer exists under its
    // old name.
    for (QString const& own :
         {home + QStringLiteral("/plates copy"), home + QStringLiteral("/plates \u00e4")}) {
        SCOPED_TRACE(own.toStdString());
        // The sequence is opened by a frame that is neither first by number nor first in the
        // edited order.
        auto const clip = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(
            ClipFactory::clip(own + QStringLiteral("/plate_0003.dpx"), 0));
        ASSERT_TRUE(clip && clip->is_loaded());
        w.window->getBrowserView()->getBinBrowserWidget()->addClipsToActiveBin({clip});
        EXPECT_EQ(clip->gammaCurve(), ClipLookTypes::GammaLinear);
        // Whole paths are compared, not just names, because a sidecar that led from one folder
        // into the other would still give the right names.
        QStringList paths;
        for (long i = 0; i < clip->frame_count(); ++i)
            paths << clip->getFilenameForFrame(i);
        QStringList expected;
        // The edited order: frame 1 was moved to stand after frame 3.
        for (int n : {2, 3, 1, 4})
            expected << own + QStringLiteral("/plate_%1.dpx").arg(n, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(paths, expected);
    }
}

// Four DPX frames opened from the file browser; in the Still Sequence Editor the gamma set to Linear and
// the first frame cut and pasted after the third, Accept. The viewer shows the Rec. 709 picture of the
// linear values, the window's export holds it frame by frame; Save VMK. The folder copied (its frames
// written anew) and the original renamed: each, opened in a fresh process, has the edit of its own frames.
TEST_F(MainWindowStillSidecarTest, AnEditedSequenceShowsAndRendersItsGammaAndFollowsItsFolderThroughTheWindow)
{
    if (std::getenv(kMovedChildVariable))
        GTEST_SKIP() << "the parent's case";
    QString const home = QString::fromStdString(dir.path()) + QStringLiteral("/moved");
    QString const plates = home + QStringLiteral("/plates");
    ASSERT_TRUE(writePlates(plates)) << "oiiotool wrote no plates";
    // Frames 2, 3, 1 and 4 by their reds. No two are equal, so a frame out of place shows as a
    // wrong colour in the movie.
    std::vector<double> const reds{0.4, 0.6, 0.2, 0.8}; // the edited order
    {
        auto w = std::make_unique<WiredWindow>();
        w->start();
        w->window->show();
        // Set before the plate is opened, so that opening plate_0001.dpx gives the sequence and
        // not a single still.
        w->window->getBrowserView()->getFileBrowserWidget()->currentBrowser()->setShowStillSequences(true);
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*w, plates + QStringLiteral("/plate_0001.dpx")));
        // The clip the viewer holds is the one put in the bin, edited and later appended to the
        // timeline, so a single object carries the edit to all of them.
        auto const clip = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(w->viewer->getCurrentClip());
        ASSERT_TRUE(clip);
        BinBrowserWidget* const bins = w->window->getBrowserView()->getBinBrowserWidget();
        bins->addClipsToActiveBin({clip});
        BinBrowser* const bin = bins->getActiveBin();
        ASSERT_NE(bin, nullptr);
        bin->filter(BrowserFilter::AllFiles);

        ASSERT_NO_FATAL_FAILURE(selectRows(*bin, {clip}));
        bin->getContextMenu()->action(QStringLiteral("Still Sequence Editor..."))->trigger();
        auto* const dialog = w->window->findChild<plx::still_sequence::Dialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QComboBox* const gamma = boxOffering(*dialog, QStringLiteral("Linear"));
        ASSERT_NE(gamma, nullptr);
        gamma->setCurrentIndex(gamma->findText(QStringLiteral("Linear")));
        plx::still_sequence::View* const view = dialog->editor()->view();
        QTest::qWait(260); // the rows' first layout moves them into place
        int const pitch = view->thumbnailH() + 6;
        // Rows count from 0. The button is passed twice, as the one that caused the event and as
        // the one held down, since both are true during a press.
        auto const press = [&](int row, Qt::MouseButton button) {
            QPoint const at = view->mapFromScene(QPointF(-200, row * pitch + pitch / 2));
            QMouseEvent event(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), button, button,
                              Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        };
        // The first row cut with Ctrl+C; Paste from the menu of the row it goes before.
        press(0, Qt::LeftButton);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        // With frame 1 cut, the rows are frames 2, 3 and 4, so row 2 is frame 4, and pasting
        // before it gives 2, 3, 1, 4.
        press(2, Qt::RightButton);
        QAction* paste = nullptr;
        for (QAction* action : dialog->editor()->menu()->actions())
            if (action->text() == QStringLiteral("Paste"))
                paste = action;
        ASSERT_NE(paste, nullptr);
        ASSERT_TRUE(dialog->editor()->menu()->isVisible());
        // Triggering an action from code does not close its menu, so the popup is closed by hand
        // before the dialog is used again.
        paste->trigger();
        dialog->editor()->menu()->close();
        QPushButton* const accept = buttonNamed(*dialog, QStringLiteral("Accept"));
        ASSERT_NE(accept, nullptr);
        accept->click();
        // The order is settled here first, so a colour that is off further down points to the
        // picture and not to the edit.
        ASSERT_EQ(framesOf(*clip),
                  (QStringList{"plate_0002.dpx", "plate_0003.dpx", "plate_0001.dpx", "plate_0004.dpx"}));

        // The viewer's picture of the first frame: the Rec. 709 curve of the linear values.
        ShownPictures shown(*w->viewer);
        // No change is made to the viewer; the empty action only asks for the picture once it has
        // settled.
        QImage const picture = shown.settledAfter([] {});
        ASSERT_FALSE(picture.isNull());
        // The plates are one flat colour, so one pixel stands for the frame, and the centre stays
        // clear of any border.
        QColor const centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        // Red 0.4 is expected at about 160. Shown without the curve it would be 102, far outside
        // the tolerance.
        EXPECT_NEAR(centre.red(), 255 * encode709(reds[0]), 2.5);
        EXPECT_NEAR(centre.green(), 255 * encode709(0.2), 2.5);
        EXPECT_NEAR(centre.blue(), 255 * encode709(0.3), 2.5);

        // The sequence on the timeline, exported from the window with the dialog's defaults.
        timeline_win* const timeline = Access::timelineWindow(*w->window);
        ASSERT_NE(timeline, nullptr);
        // The track is added before the clip is appended, so that the timeline has a video track
        // for it.
        timeline->addVideoTrackToActiveTimeline();
        timeline->getTimeLine()->AppendClip(clip, 0);
        BatchListModel* const jobs = Access::exportView(*w->window)->getBatchMonitorWidget()->model();
        QString const movie = home + QStringLiteral("/out/edited.mov");
        // The folder is made for this export alone, so the one file found in it later is the
        // movie, whatever its final name.
        QDir().mkpath(QFileInfo(movie).absolutePath());
        {
            // The answers are in place before the action is triggered, because a modal dialog can
            // hold trigger() until it is closed.
            ModalScript script;
            script.then(pressExport()).chooseFile(movie);
            w->menu()->exportAction->trigger();
            ASSERT_TRUE(pellix::test::processUntil([&] { return script.done(); }, 60000));
        }
        ASSERT_EQ(jobs->rowCount(), 1);
        // Every status from Aborted up counts as ended, so a job that fails stops the wait at once
        // and the status text then tells how it ended.
        ASSERT_TRUE(pellix::test::processUntil(
            [&] { return jobs->getSelectedBatchJobStatus(jobs->index(0, 0)) >= BatchJob::Aborted; }, 120000));
        EXPECT_EQ(jobs->data(jobs->index(0, 7)).toString(), QStringLiteral("Finished"));
        QStringList written;
        for (QDirIterator it(QFileInfo(movie).absolutePath(), QDir::Files); it.hasNext();)
            written << it.next();
        ASSERT_EQ(written.size(), 1);
        std::vector<std::array<double, 3>> const means = movieMeans(written.first());
        ASSERT_EQ(means.size(), reds.size());
        for (std::size_t i = 0; i < means.size(); ++i) {
            SCOPED_TRACE(i);
            // The encoded reds are about 0.629, 0.774, 0.434 and 0.895. The closest two lie 0.12
            // apart, ten times the tolerance, so swapped frames cannot pass.
            EXPECT_NEAR(means[i][0], encode709(reds[i]), 0.012);
            EXPECT_NEAR(means[i][1], encode709(0.2), 0.012);
            EXPECT_NEAR(means[i][2], encode709(0.3), 0.012);
        }
        // Ties the two paths to each other: viewer and export could each be near the formula and
        // still lie further apart than this allows.
        EXPECT_NEAR(means[0][0] * 255, centre.red(), 3.5);

        ASSERT_NO_FATAL_FAILURE(selectRows(*bin, {clip}));
        bin->getContextMenu()->action(QStringLiteral("Save VMK"))->trigger();
        QCoreApplication::processEvents();
        quit(w, true);
    }
    QString const copy = home + QStringLiteral("/plates copy");
    // The whole folder is copied, sidecar included, and this has to come before the rename, while
    // the old path still exists.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), plates, copy}), 0);
    // Other reds under the same file names, so the copy has frames of its own while its sidecar
    // stays as it was copied.
    ASSERT_TRUE(writePlates(copy, 0.05));
    ASSERT_TRUE(QDir().rename(plates, home + QStringLiteral("/plates \u00e4")));

    auto const child = pellix::test::runCaseInFreshProcess(
        kMovedChildVariable,
        QStringLiteral("MainWindowStillSidecarTest.ChildFindsTheEditedFramesInEachFolderTheSequenceWentTo"),
        {{QString::fromLatin1(kFolderVariable), home}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

// A still sequence whose sidecar holds the effect stack's CDL, as saved and as an older writer leaves it
// (the look reads colour version 3 either way), and one with a saturation effect beside the CDL switched
// off, opened from the file browser: the effects list offers the CDL and its panel is available, the
// Grading panel (the look's own CDL, which a still's graph has no stage for) is not; the viewer shows the
// formula on the plate's code values and the window's export holds it frame by frame.
TEST_F(MainWindowStillSidecarTest, AStillsEffectsShowAndRenderByTheirFormulaThroughTheWindow)
{
    if (std::getenv(kChildVariable) || std::getenv(kMovedChildVariable))
        GTEST_SKIP() << "the parent's case";
    using pellix::test::Cdl;
    using pellix::test::effectModule;
    using pellix::test::SidecarForm;
    // The three channels differ in the plate and in the CDL's values, so a channel swap or a value
    // applied to the wrong channel changes the result.
    std::array<double, 3> const plate{0.55, 0.30, 0.20};
    Cdl const cdl{{1.20, 0.90, 1.00}, {0.05, -0.02, 0.00}, {2.00, 1.00, 0.50}, 0.80};
    QByteArray saturationSession;
    {
        // The effect itself writes its session data, so the sidecar holds the form the effect
        // reads. The 1.5 must agree with the one used for the expected colour below.
        ZarnImageSaturationEffect saturation;
        saturation.setValue(1.5f);
        saturationSession = saturation.getSessionData();
    }
    // steps is the highest code of type, 65535 for uint16 and 1023 for uint10, so the two must be
    // changed together. cdlOn also decides whether a saturation effect is written beside the CDL.
    struct Case
    {
        char const* name;
        SidecarForm form;
        char const* extension;
        char const* type;
        double steps;
        bool cdlOn;
    } const cases[] = {
        {"as saved, tiff", SidecarForm::Saved, "tif", "uint16", 65535, true},
        {"older without marker, dpx", SidecarForm::OlderWithoutMarker, "dpx", "uint10", 1023, true},
        {"saturation beside the cdl off", SidecarForm::Saved, "tif", "uint16", 65535, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case names its folder, giving effects-0 to effects-2. It works because
        // c is a reference into the array; with a copy the subtraction would be meaningless.
        QString const home =
            QString::fromStdString(dir.path()) + QStringLiteral("/effects-%1").arg(&c - cases);
        QString const shots = home + QStringLiteral("/plates");
        QDir().mkpath(shots);
        for (int i = 1; i <= 2; ++i)
            ASSERT_EQ(
                QProcess::execute(
                    QStringLiteral("oiiotool"),
                    {QStringLiteral("--pattern"),
                     QStringLiteral("constant:color=%1,%2,%3").arg(plate[0]).arg(plate[1]).arg(plate[2]),
                     QStringLiteral("32x16"), QStringLiteral("3"), QStringLiteral("-d"),
                     QLatin1String(c.type), QStringLiteral("-o"),
                     QStringLiteral("%1/e_%2.%3")
                         .arg(shots)
                         .arg(i, 4, 10, QLatin1Char('0'))
                         .arg(QLatin1String(c.extension))}),
                0);
        // The CDL is written in every case, switched off in the last one. There its strong values
        // must leave no trace, and only the saturation may show.
        QByteArray effects = effectModule(ZarnImageCDLEffect::ClassId, c.cdlOn, 1, cdl.session());
        if (!c.cdlOn)
            effects += effectModule(ZarnImageSaturationEffect::ClassId, true, 2, saturationSession);
        {
            // The name follows the pattern Save VMK uses, such as e_#.tif.VMK. The file is written
            // before the window opens the clip, and the scope closes it so that its bytes are on
            // disk by then.
            QFile sidecar(shots + QStringLiteral("/e_#.") + QLatin1String(c.extension) +
                          QStringLiteral(".VMK"));
            ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
            sidecar.write(pellix::test::stillSidecar(c.form, effects));
        }
        std::array<double, 3> code{};
        // The plate value as the file can hold it: at 10 bits 0.55 * 1023 is 562.65, stored as
        // 563, which reads back as about 0.5503.
        for (std::size_t k = 0; k < 3; ++k)
            code[k] = std::round(plate[k] * c.steps) / c.steps;
        // In the saturation case the weighted sum of the channels is about 0.346, and each channel
        // moves away from it by 1.5: red 0.55 becomes about 0.652 and blue 0.20 about 0.127.
        std::array<double, 3> const expected =
            c.cdlOn ? cdl.apply(code) : Cdl::applySaturation(code, 1.5, {0.212671, 0.715160, 0.072169});

        auto w = std::make_unique<WiredWindow>();
        w->start();
        w->window->show();
        w->window->getBrowserView()->getFileBrowserWidget()->currentBrowser()->setShowStillSequences(true);
        QString const first = shots + QStringLiteral("/e_0001.") + QLatin1String(c.extension);
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*w, first));
        auto const clip = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(w->viewer->getCurrentClip());
        ASSERT_TRUE(clip);
        // The grading controller takes the look the clip read from its sidecar.
        ColorCorrection* const controller = Access::colorCorrection(*w->window);
        // The comparison is between the look objects themselves, so the wait ends only when the
        // controller works on this clip's own look. The panels are asked about it after that.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return controller->getLookSettings() == clip->getLookSettings(); }, 60000));

        // What the grading panels offer for the still: the effects list shows the effects of the look's
        // stack the render applies.
        auto* const grading = w->window->findChild<ClipSettingsPanel*>();
        ASSERT_NE(grading, nullptr);
        ASSERT_NE(grading->panelByName(QStringLiteral("cdl")), nullptr);
        EXPECT_FALSE(grading->panelByName(QStringLiteral("cdl"))->isAvailable());
        auto* const list = w->window->findChild<EffectsManagerWidget*>();
        ASSERT_NE(list, nullptr);
        // Reads the list anew at each call, because it is polled below while the list may still be
        // filling.
        auto const listed = [&] {
            ZarnImageEffectStack::EffectList effects;
            for (int row = 0; row < list->model()->rowCount(); ++row)
                effects << list->model()->getEffect(list->model()->index(row, 0));
            return effects;
        };
        auto const stack = clip->getLookSettings()->getEffectStack();
        auto const cdlEffect = stack->getEffectWithClassId(QLatin1String(ZarnImageCDLEffect::ClassId));
        auto const saturationEffect =
            stack->getEffectWithClassId(QLatin1String(ZarnImageSaturationEffect::ClassId));
        // Both effects are expected in the stack in every case, even where the sidecar has no
        // saturation module. Presence therefore says nothing about what was read; the enabled flag
        // does.
        ASSERT_TRUE(cdlEffect && saturationEffect);
        EXPECT_EQ(cdlEffect->isEnabled(), c.cdlOn);
        // The sidecar's effects reach the shown list once the controller has announced the look it read.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return listed().contains(cdlEffect) && listed().contains(saturationEffect); }, 20000));
        AccordionPanel* cdlPanel = nullptr;
        // Only the start of the title is compared, so text after it does not matter.
        for (AccordionPanel* panel : w->window->findChildren<AccordionPanel*>())
            if (panel->windowTitle().startsWith(QStringLiteral("Image : Effect : CDL")))
                cdlPanel = panel;
        ASSERT_NE(cdlPanel, nullptr);
        // This holds in the last case too, where the CDL is switched off: the panel must be
        // available for an effect that is not enabled.
        EXPECT_TRUE(cdlPanel->isAvailable());

        ShownPictures shown(*w->viewer);
        QImage const picture = shown.settledAfter([] {});
        ASSERT_FALSE(picture.isNull());
        QColor const centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        // The expected values are compared without the Rec. 709 curve, since these plates are not
        // set to Linear gamma. In the saturation case red is expected at about 166, against 140
        // for the untouched plate.
        EXPECT_NEAR(centre.red(), 255 * expected[0], 2.5);
        EXPECT_NEAR(centre.green(), 255 * expected[1], 2.5);
        EXPECT_NEAR(centre.blue(), 255 * expected[2], 2.5);

        // The sequence on the timeline, exported from the window with the dialog's defaults.
        timeline_win* const timeline = Access::timelineWindow(*w->window);
        ASSERT_NE(timeline, nullptr);
        timeline->addVideoTrackToActiveTimeline();
        timeline->getTimeLine()->AppendClip(clip, 0);
        BatchListModel* const jobs = Access::exportView(*w->window)->getBatchMonitorWidget()->model();
        QString const movie = home + QStringLiteral("/out/graded.mov");
        QDir().mkpath(QFileInfo(movie).absolutePath());
        {
            ModalScript script;
            script.then(pressExport()).chooseFile(movie);
            w->menu()->exportAction->trigger();
            ASSERT_TRUE(pellix::test::processUntil([&] { return script.done(); }, 60000));
        }
        // Each case starts a window of its own, and the list must hold just this case's job for
        // row 0 to be the right one.
        ASSERT_EQ(jobs->rowCount(), 1);
        ASSERT_TRUE(pellix::test::processUntil(
            [&] { return jobs->getSelectedBatchJobStatus(jobs->index(0, 0)) >= BatchJob::Aborted; }, 120000));
        EXPECT_EQ(jobs->data(jobs->index(0, 7)).toString(), QStringLiteral("Finished"));
        QStringList written;
        for (QDirIterator it(QFileInfo(movie).absolutePath(), QDir::Files); it.hasNext();)
            written << it.next();
        ASSERT_EQ(written.size(), 1);
        std::vector<std::array<double, 3>> const means = movieMeans(written.first());
        ASSERT_EQ(means.size(), 2u);
        // Both frames were written alike, so both must meet the same expectation.
        for (std::array<double, 3> const& m : means)
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(m[k], expected[k], 0.012) << "channel " << k;
        EXPECT_NEAR(means[0][0] * 255, centre.red(), 3.5);
        quit(w, true);
    }
}

// An edit in the Still Sequence Editor reaches the sidecar beside the frames on Accept, whether it moves
// frames or only sets the gamma or the colour space: a clip opened afresh has it.
TEST_F(MainWindowStillSidecarTest, AcceptWritesEveryEditOfTheEditorBesideTheFrames)
{
    if (std::getenv(kChildVariable) || std::getenv(kMovedChildVariable))
        GTEST_SKIP() << "the parent's case";
    // A null choice leaves that box untouched, and its saved value is then expected to be Rec.
    // 709. Each case thus also checks that one edit does not disturb the other settings.
    struct Case
    {
        char const* name;
        char const* gamma;      // the gamma box's choice, or null
        char const* colorSpace; // the colour space box's choice, or null
        bool deleteFirst;
        // Whether a sidecar lies beside the frames before the edit, so that Accept has to replace
        // what it says and not only create one.
        bool sidecarBefore;
        ClipLookTypes::GammaCurveType savedGamma;
        ClipLookTypes::ColorSpaceType savedColorSpace;
        long frames;
    } const cases[] = {
        {"gamma only", "Linear", nullptr, false, false, ClipLookTypes::GammaLinear,
         ClipLookTypes::ColorSpaceRec709, 4},
        {"gamma only over a sidecar", "Gamma 2.2", nullptr, false, true, ClipLookTypes::Gamma2_2,
         ClipLookTypes::ColorSpaceRec709, 4},
        {"colour space only", nullptr, "sRGB", false, false, ClipLookTypes::GammaRec709,
         ClipLookTypes::ColorSpaceSRGB, 4},
        {"a frame deleted", nullptr, nullptr, true, false, ClipLookTypes::GammaRec709,
         ClipLookTypes::ColorSpaceRec709, 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, such as accept-gamma-only, so no case finds a sidecar another
        // one wrote.
        QString const plates = QString::fromStdString(dir.path()) + QStringLiteral("/accept-") +
                               QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        ASSERT_TRUE(writePlates(plates)) << "oiiotool wrote no plates";
        QString const first = plates + QStringLiteral("/plate_0001.dpx");
        if (c.sidecarBefore) {
            // The clip is a temporary, so only the file it wrote remains when the window opens the
            // same frames.
            ASSERT_TRUE(boost::make_shared<TOVA::StillSequenceClip>(first)->saveToVmk());
        }
        {
            // Declared before the window, so it outlives it. Save VMK is not used in this case:
            // the edit has to reach the disk through automatic saving.
            pellix::test::SidecarAutoSaveOn autoSave;
            auto w = std::make_unique<WiredWindow>();
            w->start();
            w->window->show();
            auto const clip = ClipFactory::clip(first, 0);
            ASSERT_TRUE(clip && clip->is_loaded());
            BinBrowserWidget* const bins = w->window->getBrowserView()->getBinBrowserWidget();
            bins->addClipsToActiveBin({clip});
            BinBrowser* const bin = bins->getActiveBin();
            ASSERT_NE(bin, nullptr);
            bin->filter(BrowserFilter::AllFiles);
            ASSERT_NO_FATAL_FAILURE(selectRows(*bin, {clip}));
            bin->getContextMenu()->action(QStringLiteral("Still Sequence Editor..."))->trigger();
            auto* const dialog = w->window->findChild<plx::still_sequence::Dialog*>();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            for (char const* choice : {c.gamma, c.colorSpace}) {
                // A case without a choice for this box skips it, and the frame deletion below is
                // made with both boxes as they opened.
                if (!choice)
                    continue;
                QComboBox* const box = boxOffering(*dialog, QString::fromLatin1(choice));
                ASSERT_NE(box, nullptr) << choice;
                box->setCurrentIndex(box->findText(QString::fromLatin1(choice)));
            }
            if (c.deleteFirst) {
                plx::still_sequence::View* const view = dialog->editor()->view();
                QTest::qWait(260); // the rows' first layout moves them into place
                int const pitch = view->thumbnailH() + 6;
                // The middle of row 0, so half a pitch down: 30 for a thumbnail 54 high.
                QPoint const at = view->mapFromScene(QPointF(-200, pitch / 2));
                QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(view->viewport(), &press);
                QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
            }
            QPushButton* const accept = buttonNamed(*dialog, QStringLiteral("Accept"));
            ASSERT_NE(accept, nullptr);
            accept->click();
            QCoreApplication::processEvents();
            // Accept's events are delivered first, so that the save it asks for is in the queue,
            // and the queue is then written out before the window quits.
            autoSave.saveWhatIsQueued();
            quit(w, true);
        }
        // A new clip made straight from the first frame, after the window's scope has ended, so
        // its values can come only from the files.
        auto const reopened = boost::make_shared<TOVA::StillSequenceClip>(first);
        ASSERT_TRUE(reopened->is_loaded());
        // Loading is asked for explicitly and must succeed. If no sidecar was written, the message
        // lists what the folder holds.
        ASSERT_TRUE(reopened->loadVmk()) << QDir(plates).entryList().join(", ").toStdString();
        // All three values are checked in every case: after a change of colour space alone, the
        // gamma must still be Rec. 709 and the frames four.
        EXPECT_EQ(reopened->gammaCurve(), c.savedGamma);
        EXPECT_EQ(reopened->colorSpace(), c.savedColorSpace);
        EXPECT_EQ(reopened->frame_count(), c.frames);
    }
}

} // namespace
} // namespace mainwindowtest
