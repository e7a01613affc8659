// One browser tab end to end: folders scanned into the model, history, the kind filter, stepping, opening
// what is entered, deleting into the trash, sidecar stills, camera-still groups and the filter fix.
#include "BrowserTestSupport.h"
#include "audio/WavFileBuilder.h"

#include "support/CapturingLogSink.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"

#include "clip/Clip.h"
#include "clip/ClipPath.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "export/jobs/ExportJobDescription.h"
#include "export/jobs/OLPFFixer.h"
#include "ui/bins/OLPFDialog.h"
#include "ui/browser/FileBrowser.h"
#include "ui/browser/FileBrowserContextMenu.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/FileBrowserTableView.h"
#include "ui/browser/FileBrowserView.h"
#include "ui/browser/MetadataWindow.h"
#include "ui/browser/MetadataWindowTableModel.h"
#include "ui/browser/model/BrowserUiSettings.h"
#include "ui/tether/CameraFilesPathSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include <boost/make_shared.hpp>

#include <filesystem>

namespace {

using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

// A base class is constructed before the members of the class derived from it, so
// browsertest::app() has run by the time the fixture's FileBrowser member is built. A QWidget
// needs a QApplication to exist first; calling app() in the fixture's constructor body would come
// too late.
struct BrowserApplicationFirst
{
    BrowserApplicationFirst() { browsertest::app(); }
};

// Each test gets a fresh fixture: the application base first, then the temporary directory, then
// the browser, then the constructor body. Tests put files below dir, show a folder and read the
// result back through the sort model, which is what the views display.
class FileBrowserTest : public ::testing::Test, protected BrowserApplicationFirst
{
protected:
    FileBrowserTest()
    {
        // The settings are one instance shared by the tests of this process, so a depth chosen by
        // one test would carry over into the next. Depth 1 lists the folder itself without the
        // contents of its subfolders.
        BrowserUiSettings::Instance().setScanDepth(1);
        // The panel answers a folder request by showing the folder.
        QObject::connect(&browser, &FileBrowser::openFolderRequested, &browser, &FileBrowser::setDirectory);
        browser.getSortModel()->setFilterFlags(2048);
    }

    // Creates a folder below the test's temporary directory and returns its path. mkpath makes
    // missing parents and accepts a folder that already exists, so "deep/one" works in one call
    // and asking for the same name twice gives the same folder.
    QString folder(QString const& name)
    {
        QString const path = QString::fromStdString(dir.path()) + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    // Writes a file, replacing any earlier content; without bytes it is zero bytes long. The data
    // is flushed when the QFile goes out of scope. A failed ASSERT returns from this helper only:
    // the calling test is marked failed but runs on.
    static void touch(QString const& path, QByteArray const& bytes = QByteArray())
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Builds a K7Q clip in the named folder and returns its path. A null interchangeable leaves
    // that metadata item as tinySpec() has it, while "1" or "0" sets it. EXPECT is used because
    // ASSERT cannot return from a function that has a return value.
    QString rawClip(QString const& where, char const* interchangeable = nullptr, uint64_t frames = 3)
    {
        k7q::ClipSpec clipSpec = pellix::test::tinySpec();
        if (interchangeable) {
            EXPECT_TRUE(clipSpec.setItem("sensor_olpf_interchangeable", interchangeable));
        }
        return QString::fromStdString(
            pellix::test::makeK7QClip(folder(where).toStdString(), clipSpec, frames));
    }
    // Shows the folder and waits for its scan to end.
    void show(QString const& path)
    {
        // The spy has to be connected before the scan starts, or an early end could be missed.
        // wait() runs the event loop, through which the scan's results reach the browser, and
        // gives up after 60 seconds.
        QSignalSpy ended(&browser, &FileBrowser::endedFolderLoading);
        browser.setDirectory(path);
        ASSERT_TRUE(ended.wait(60000)) << path.toStdString();
    }
    // Reads the paths through the sort model, so the list holds the rows that pass the filter, in
    // the order shown, and an index into it is a row number of the sort model.
    QStringList shownPaths() const
    {
        FileBrowserSortTableModel* const sort = browser.getSortModel();
        QStringList paths;
        for (int row = 0; row < sort->rowCount(); ++row)
            paths << sort->index(row, FileBrowserTableColumns::PathIndex).data().toString();
        return paths;
    }
    QStringList shownNames() const
    {
        FileBrowserSortTableModel* const sort = browser.getSortModel();
        QStringList names;
        for (int row = 0; row < sort->rowCount(); ++row)
            names << sort->index(row, FileBrowserTableColumns::FilenameIndex).data().toString();
        return names;
    }
    // Gives -1 both for no selection and for several selected rows, so a test that expects a row
    // number also proves that exactly one row is selected.
    int selectedRow() const
    {
        QModelIndexList const rows = browser.getSelectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    // Members are destroyed in reverse order, so the browser goes before the directory whose
    // folders it shows. Swapping the two declarations would turn that round.
    pellix::test::TempDir dir;
    FileBrowser browser{nullptr, nullptr};
};

TEST_F(FileBrowserTest, HistoryGoesBackAndForthAndAnotherFolderEmptiesTheWayForward)
{
    QString const a = folder("a"), b = folder("b"), c = folder("c");
    QSignalSpy forwardButton(&browser, &FileBrowser::enableForwardButton);
    show(a);
    browser.goBack();
    EXPECT_EQ(browser.getCurrentDirectory(), a) << "one entry: nothing to go back to";
    // The history is now a, b with b current. Going back makes a current and leaves b as the way
    // forward; going forward returns to b and empties it again. The current directory changes at
    // once, so these steps need not wait for the scans they start.
    show(b);
    browser.goBack();
    EXPECT_EQ(browser.getCurrentDirectory(), a);
    EXPECT_EQ(browser.forwardHistory(), QStringList{b});
    EXPECT_TRUE(forwardButton.last().at(0).toBool());
    browser.goForward();
    EXPECT_EQ(browser.getCurrentDirectory(), b);
    EXPECT_FALSE(forwardButton.last().at(0).toBool());
    browser.goBack();
    // Opening c from a, with b still ahead, drops b: the history becomes a, c, and the goForward()
    // below has nowhere to go and stays on c.
    browser.setDirectory(c);
    EXPECT_TRUE(browser.forwardHistory().isEmpty());
    EXPECT_FALSE(forwardButton.last().at(0).toBool());
    browser.goForward();
    EXPECT_EQ(browser.getCurrentDirectory(), c);

    // A refresh scans the same folder again without a new history entry. Had it added a second c,
    // the goBack() after it would land on c instead of a.
    QStringList const before = browser.backHistory();
    browser.refresh();
    EXPECT_EQ(browser.backHistory(), before);
    browser.goBack();
    EXPECT_EQ(browser.getCurrentDirectory(), a);
    EXPECT_EQ(browser.getEnclosingFolder(), QString::fromStdString(dir.path()));
}

TEST_F(FileBrowserTest, AScanReplacedByAnotherAddsNothingAndEndsNothing)
{
    QString const busy = folder("busy");
    // The number is padded to three digits, giving take000.wav to take399.wav: enough files for
    // the first scan to be still at work, or to have results waiting, when the second one replaces
    // it.
    for (int file = 0; file < 400; ++file)
        touch(QStringLiteral("%1/take%2.wav").arg(busy).arg(file, 3, 10, QLatin1Char('0')));
    QString const quiet = folder("quiet");
    touch(quiet + QStringLiteral("/only.wav"));
    // One spy covers both scans, so the count of 1 below means that the replaced scan did not
    // announce an end of its own.
    QSignalSpy ended(&browser, &FileBrowser::endedFolderLoading);
    browser.setDirectory(busy);
    // msleep blocks this thread without running its event loop, so anything the first scan has
    // queued for the browser is still undelivered when the folder changes. Those late batches are
    // what must not show up in the new list; qWait here would deliver them beforehand.
    QThread::msleep(30); // the first scan has reported batches by now
    browser.setDirectory(quiet);
    ASSERT_TRUE(ended.wait(60000));
    // Gives a late batch or end signal of the first scan another 300 ms to arrive before the
    // counts are checked.
    QTest::qWait(300);
    EXPECT_EQ(ended.count(), 1);
    ASSERT_EQ(shownPaths().size(), 1);
    EXPECT_EQ(shownPaths().first(), quiet + QStringLiteral("/only.wav"));
}

TEST_F(FileBrowserTest, ABurstOfChangesInTheFolderRescansOnce)
{
    QString const media = folder("watched");
    show(media);
    // Connected after the first show() has finished, so that scan is not counted and the only
    // start expected is the one caused by the new files.
    QSignalSpy began(&browser, &FileBrowser::beganFolderLoading);
    QSignalSpy ended(&browser, &FileBrowser::endedFolderLoading);
    for (int file = 0; file < 5; ++file) {
        touch(QStringLiteral("%1/new%2.wav").arg(media).arg(file));
        // Runs the event loop between the files, so change notices can arrive one by one. Five
        // files at 20 ms apart make a burst of about 100 ms that has to be gathered into a single
        // rescan.
        QTest::qWait(20);
    }
    ASSERT_TRUE(ended.wait(60000));
    // A second rescan would begin after the first had ended, so the test stays in the event loop
    // for another 700 ms before it counts the starts.
    QTest::qWait(700);
    EXPECT_EQ(began.count(), 1);
    EXPECT_EQ(shownPaths().size(), 5);
}

// A file deleted from the folder shown leaves the list with the rescan its deletion starts, as an added
// one comes; the rest stay.
TEST_F(FileBrowserTest, AFileDeletedFromTheFolderLeavesTheList)
{
    QString const media = folder("watched");
    for (char const* name : {"/a.wav", "/b.wav", "/c.wav"})
        touch(media + QLatin1String(name));
    show(media);
    ASSERT_EQ(shownPaths().size(), 3);
    // The spy is in place before the file is removed, and nothing here calls refresh(): the rescan
    // has to come from the browser noticing the change by itself.
    QSignalSpy ended(&browser, &FileBrowser::endedFolderLoading);
    ASSERT_TRUE(QFile::remove(media + QStringLiteral("/b.wav")));
    ASSERT_TRUE(ended.wait(60000)) << "the deletion started no rescan";
    QStringList shown = shownPaths();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{media + QStringLiteral("/a.wav"), media + QStringLiteral("/c.wav")}));
}

// Unticks each menu entry in turn, from a state in which all are ticked, and checks both the
// signal that marks the filter as applied and the flag bits of the sort model.
TEST_F(FileBrowserTest, TheFilterIsMarkedAppliedOnlyWhenAClipKindIsHidden)
{
    QMenu* const menu = browser.getShowMenu();
    QList<QAction*> const actions = menu->actions();
    ASSERT_EQ(actions.size(), 9);
    QStringList texts;
    // Every entry is a QWidgetAction whose default widget is a check box, so text and state are
    // read from the box and not from the action.
    for (QAction* action : actions)
        texts << qobject_cast<QCheckBox*>(qobject_cast<QWidgetAction*>(action)->defaultWidget())->text();
    EXPECT_EQ(texts, (QStringList{"Folders", "2D Clips", "TIFF/DPX", "3D Clips", "Still Clips", "Audio Clips",
                                  "Projects", "XML/EDL/ALE", "Show All files"}));
    QSignalSpy applied(&browser, &FileBrowser::showFilterAppliedSig);
    // Brings all nine settings to the same value through the public setters. Called before each
    // case, it undoes the entry hidden by the case before, so each case has one entry hidden and
    // no more.
    auto setAll = [&](bool checked) {
        browser.setShowFolders(checked);
        browser.setShow2dFiles(checked);
        browser.setShowStillSequences(checked);
        browser.setShow3dFiles(checked);
        browser.setShowStillFiles(checked);
        browser.setShowWavFiles(checked);
        browser.setShowProjects(checked);
        browser.setShowImportSources(checked);
        browser.setShowAllFiles(checked);
    };
    // The entry is the position in the menu. Hiding 2D, 3D, still or audio clips (1, 3, 4, 5)
    // counts as a filter; hiding folders, TIFF/DPX, projects, XML/EDL/ALE or "Show All files" (0,
    // 2, 6, 7, 8) does not.
    struct Case
    {
        int entry;
        bool applied;
    } const cases[] = {{0, false}, {1, true},  {2, false}, {3, true}, {4, true},
                       {5, true},  {6, false}, {7, false}, {8, false}};
    for (Case const& c : cases) {
        setAll(true);
        // With everything shown, nine of the twelve low bits are set: 0xFFF is 4095, less 8 + 16 +
        // 1024 leaves 3047. The bits 8, 16 and 1024 stay clear whatever the menu says.
        EXPECT_EQ(browser.getSortModel()->getFilterFlags(), 0xFFF & ~(8 | 16 | 1024));
        // Goes through the check box and not the setter, so the link from menu to filter is tested
        // too. A check box signals only a change of state, so this relies on setAll(true) having
        // ticked it.
        qobject_cast<QCheckBox*>(qobject_cast<QWidgetAction*>(actions.at(c.entry))->defaultWidget())
            ->setChecked(false);
        // setAll may have sent the signal as well, so the last emission is the one that answers
        // for this case.
        EXPECT_EQ(applied.last().at(0).toBool(), c.applied) << texts.at(c.entry).toStdString();
        EXPECT_FALSE(browser.getSortModel()->getFilterFlags() &
                     actions.at(c.entry)->property("flag").toInt());
    }
}

TEST_F(FileBrowserTest, SteppingWrapsAtBothEndsAndStartsFromTheTopWithoutACurrentRow)
{
    QStringList files;
    for (char const* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        files << QStringLiteral("/m/") + QLatin1String(name);
    // Puts four entries into the model without a scan, so the paths need not exist on disk. They
    // take rows 0 to 3.
    browser.addOtherFiles(files);
    browser.selectNextClip();
    EXPECT_EQ(selectedRow(), 1) << "the next of row 0";
    // clear() drops the current index along with the selection, whereas clearSelection() would
    // keep it. Without a current row stepping counts from row 0, so the previous one wraps to 3.
    browser.getSelectionModel()->clear();
    browser.selectPrevClip();
    EXPECT_EQ(selectedRow(), 3) << "wraps to the last";
    browser.selectNextClip();
    EXPECT_EQ(selectedRow(), 0) << "past the last comes the first";
    browser.selectPrevClip();
    EXPECT_EQ(selectedRow(), 3) << "before the first comes the last";
    // The step after the switch goes from 3 to 2: the current row is kept when the view changes,
    // and stepping works the same in the list view.
    browser.switchToListView();
    browser.selectPrevClip();
    EXPECT_EQ(selectedRow(), 2);
}

TEST_F(FileBrowserTest, EnteringAnItemOpensItByItsKind)
{
    QSignalSpy folders(&browser, &FileBrowser::openFolderRequested);
    QSignalSpy projects(&browser, &FileBrowser::openProjectRequested);
    QSignalSpy sources(&browser, &FileBrowser::openImportSourceRequested);
    // One inner list for each request, so the number of requests and the number of clips in a
    // request can be checked separately.
    QList<QList<boost::shared_ptr<TOVA::Clip>>> viewed;
    QObject::connect(&browser, &FileBrowser::openClipsInViewerRequested,
                     [&](QList<boost::shared_ptr<TOVA::Clip>> const& clips) { viewed << clips; });
    // Takes away the fixture's own answer to a folder request, so "/m/sub", which was not created,
    // is not opened. The spy is another receiver and goes on recording.
    QObject::disconnect(&browser, &FileBrowser::openFolderRequested, &browser, &FileBrowser::setDirectory);

    // The ending of the path decides what happens. ".file" marks a plain file and raises none of
    // the recorded requests; ".folder" marks a folder and is cut off, so "/m/sub.folder" asks for
    // "/m/sub". "cut.EDL" shows that an import source is recognised in upper case.
    browser.onClipEntered(QStringLiteral("/m/notes.txt.file"));
    browser.onClipEntered(QStringLiteral("/m/sub.folder"));
    browser.onClipEntered(QStringLiteral("/m/show.plx"));
    browser.onClipEntered(QStringLiteral("/m/cut.EDL"));
    // The clip has to load before it goes to the viewer: this one exists and gives one request
    // with one clip, while missing.wav gives none.
    browser.onClipEntered(rawClip("enter"));
    browser.onClipEntered(QStringLiteral("/m/missing.wav"));

    ASSERT_EQ(folders.count(), 1);
    EXPECT_EQ(folders.at(0).at(0).toString(), QStringLiteral("/m/sub"));
    ASSERT_EQ(projects.count(), 1);
    EXPECT_EQ(projects.at(0).at(0).toString(), QStringLiteral("/m/show.plx"));
    ASSERT_EQ(sources.count(), 1);
    ASSERT_EQ(viewed.size(), 1) << "a clip that does not load opens nothing";
    EXPECT_EQ(viewed.at(0).size(), 1);
}

TEST_F(FileBrowserTest, DeletingARowTrashesItsFileAndSelectsTheRowBeforeAfterTheRescan)
{
    QString const media = folder("delete");
    for (char const* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"})
        touch(media + QLatin1Char('/') + QLatin1String(name), "RIFF");
    show(media);
    ASSERT_EQ(shownNames(), (QStringList{"a", "b", "c", "d", "e"}));
    // Rows 0 to 4 are a to e, so row 3 is d.wav. Once it is gone, the row before it, row 2 with
    // "c", must be the one selected.
    QModelIndex const row3 = browser.getSortModel()->index(3, 0);
    browser.getSelectionModel()->setCurrentIndex(row3, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);

    // The script has to be set up before the delete is triggered: the confirmation is modal, and
    // triggerDelete() does not get past it until someone answers.
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Move Files to Trash"), QStringLiteral("Yes"));
    QSignalSpy ended(&browser, &FileBrowser::endedFolderLoading);
    browser.getContextMenu()->triggerDelete();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_TRUE(script.done());
    ASSERT_FALSE(script.seen().empty());
    EXPECT_EQ(script.seen().front().text,
              QStringLiteral("Are you sure you want to move the selected items to the trash?"));

    EXPECT_EQ(shownNames(), (QStringList{"a", "b", "c", "e"}));
    EXPECT_EQ(selectedRow(), 2);
    // The trash is laid out with the file itself under files and a record of the same full name
    // plus ".trashinfo" under info. Both must exist, or a file manager could not put the file
    // back.
    QString const trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    // The data location must lie within the test's own home directory; otherwise the file would
    // have gone into the trash of whoever runs the test.
    EXPECT_TRUE(trash.startsWith(QString::fromStdString(browsertest::home().path())));
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("/files/d.wav")));
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("/info/d.wav.trashinfo")));
    EXPECT_FALSE(QFile::exists(media + QStringLiteral("/d.wav")));
}

// A drag from either view onto the camera files panel carries the selected entries' paths, folders and plain
// files with their suffix, in the order they were selected.
TEST_F(FileBrowserTest, BothViewsHandTheCameraPanelTheSelectedEntries)
{
    QString const media = folder("dragged");
    for (char const* name : {"a.wav", "b.wav", "c.wav"})
        touch(media + QLatin1Char('/') + QLatin1String(name), "RIFF");
    show(media);
    ASSERT_EQ(browser.getSortModel()->rowCount(), 3);
    QItemSelectionModel* const selection = browser.getSelectionModel();
    // Row 2 is selected first, then row 0 is added; Select without Clear keeps the earlier row.
    selection->select(browser.getSortModel()->index(2, 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->select(browser.getSortModel()->index(0, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Built in the order of selection, row 2 before row 0. A view that collected its rows from top
    // to bottom would give the reverse and fail.
    QStringList const expected{shownPaths()[2], shownPaths()[0]};
    for (int index : {0, 1}) {
        auto const* source = dynamic_cast<CameraFilesPathSource const*>(browser.viewAt(index));
        ASSERT_TRUE(source) << index;
        EXPECT_EQ(source->pathSourceKind(), CameraFilesPathSource::FileView);
        EXPECT_EQ(source->selectedSourcePaths(), expected) << index;
    }
}

// A recording cut short (the file of a clip cut in half, as a full card or a pulled cable leaves it)
// opens with the frames left, says so in the log once and stands out in its row.
TEST_F(FileBrowserTest, AClipCutShortIsMarkedDamagedInItsRow)
{
    QString const whole = rawClip("whole", nullptr, 24);
    QString const cut = rawClip("cut", nullptr, 24);
    // Both clips are made with 24 frames, so cutting the file in half loses frames at the end but
    // leaves some to open.
    std::filesystem::resize_file(cut.toStdString(), std::filesystem::file_size(cut.toStdString()) / 2);
    auto sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    struct Row
    {
        QString tip;
        QVariant background;
        QColor shown;
    };
    // Shows the clip's folder in the list view and collects what its single row says and how it is
    // painted. The steps have an order: the tooltip is asked for first because that loads the
    // clip, and until then the row cannot know about any damage.
    auto row = [&](QString const& where) {
        show(QFileInfo(where).absolutePath());
        browser.switchToListView();
        browser.resize(900, 400);
        browser.show();
        FileBrowserSortTableModel* const sort = browser.getSortModel();
        EXPECT_EQ(sort->rowCount(), 1);
        QModelIndex const name = sort->index(0, FileBrowserTableColumns::FilenameIndex);
        Row r;
        r.tip = name.data(Qt::ToolTipRole).toString(); // loads the clip, as a hover does
        auto* const table = dynamic_cast<QAbstractItemView*>(browser.view());
        EXPECT_NE(table, nullptr);
        // A lambda with a return value cannot use ASSERT, so a missing table is reported above and
        // the row goes back without background and colour.
        if (!table)
            return r;
        // Lets pending changes from loading the clip reach the view before its background is read
        // and the viewport is painted.
        QCoreApplication::processEvents();
        r.background = name.data(Qt::BackgroundRole);
        table->viewport()->update();
        QImage const picture = table->viewport()->grab().toImage();
        QRect const cell = table->visualRect(name);
        // Samples one pixel at half the cell's height, three pixels in from the right edge, to
        // read the background and not the text of a short name.
        r.shown = picture.pixelColor(cell.right() - 3, cell.center().y());
        return r;
    };
    Row const damaged = row(cut);
    Row const healthy = row(whole);
    // The sink is detached before the checks, so a failed one cannot leave it attached for later
    // tests. Its recorded messages stay readable through the shared pointer.
    Logger::Instance().removeAllSinks();

    EXPECT_TRUE(damaged.tip.startsWith(QStringLiteral("Damaged clip: frames of the recording are lost")))
        << damaged.tip.toStdString();
    EXPECT_FALSE(healthy.tip.contains(QStringLiteral("Damaged"))) << healthy.tip.toStdString();
    // A damaged row supplies a brush of its own; a healthy one returns an invalid QVariant, which
    // leaves the view to paint its normal background.
    EXPECT_TRUE(damaged.background.canConvert<QBrush>());
    EXPECT_FALSE(healthy.background.isValid());
    // The painted pixel is compared by its red and green parts, so the exact shade may change: red
    // 200 with green 150 passes as clearly red, red 200 with green 170 does not. The healthy row
    // must stay within 20, close to neutral.
    EXPECT_GT(damaged.shown.red(), damaged.shown.green() + 40) << damaged.shown.name().toStdString();
    EXPECT_LT(std::abs(healthy.shown.red() - healthy.shown.green()), 20)
        << healthy.shown.name().toStdString();
    // The tooltip, the background and the painting each ask about the same clip, yet the message
    // may appear only once. The two counts with the full path then prove that it was about the cut
    // file and not the whole one.
    EXPECT_EQ(sink->count(4, "is damaged: frames of the recording are lost"), 1);
    EXPECT_EQ(sink->count(-1, whole.toStdString() + " is damaged"), 0);
    EXPECT_EQ(sink->count(-1, cut.toStdString() + " is damaged"), 1);
}

// A sound file that is there but holds sound the reader refuses stays offline, and its tip and the log say
// why.
TEST_F(FileBrowserTest, ARefusedSoundFileSaysWhyInItsTip)
{
    using pellix::test::WavFileBuilder;
    QString const media = folder("sound");
    QByteArray const data = WavFileBuilder::samples(4800, 2, 4);
    // Three files carry the same sample bytes and differ in the format header: tag 3 is floating
    // point, tag 1 is PCM, and the last one claims 4 bits per sample. So it is the header that
    // decides which of them are refused.
    WavFileBuilder().fmt(3, 2, 48000, 32).data(data).write((media + "/A009_float.wav").toStdString());
    WavFileBuilder().fmt(1, 2, 48000, 32).data(data).write((media + "/A010_pcm.wav").toStdString());
    WavFileBuilder().fmt(1, 2, 48000, 4, 1).data(data).write((media + "/A011_nibble.wav").toStdString());
    // Zero bytes long, so there is no RIFF header to find. It must still be listed, with the
    // reason in its tip.
    touch(media + "/A012_empty.wav");
    auto sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    browser.setShowWavFiles(true);
    show(media);
    FileBrowserSortTableModel* const sort = browser.getSortModel();
    ASSERT_EQ(sort->rowCount(), 4);
    QMap<QString, QString> tips;
    for (int row = 0; row < sort->rowCount(); ++row) {
        QModelIndex const name = sort->index(row, FileBrowserTableColumns::FilenameIndex);
        tips[name.data().toString()] =
            name.data(Qt::ToolTipRole).toString(); // loads the clip, as a hover does
    }
    Logger::Instance().removeAllSinks();
    // Looks a tip up by the start of the shown name, so it does not matter whether the list shows
    // the suffix. An unlisted name is reported as a failure and gives a null string, as the lambda
    // must return something.
    auto tip = [&](char const* file) {
        for (auto it = tips.cbegin(); it != tips.cend(); ++it)
            if (it.key().startsWith(QLatin1String(file)))
                return it.value();
        ADD_FAILURE() << file << " not listed";
        return QString();
    };
    EXPECT_EQ(tip("A009_float").toStdString(),
              "Filename: A009_float.wav\nThe audio file could not be opened: "
              "32-bit floating-point sound is not read; PCM sound is.");
    EXPECT_EQ(tip("A011_nibble").toStdString(),
              "Filename: A011_nibble.wav\nThe audio file could not be opened: "
              "4-bit sound is not read; PCM samples of 8 to 32 bits are.");
    EXPECT_EQ(tip("A012_empty").toStdString(),
              "Filename: A012_empty.wav\nThe audio file could not be opened: It "
              "is not a WAV file: it does not start with a RIFF WAVE header.");
    // The counterpart of the float file: the same 32-bit width, but as PCM, has to open without a
    // complaint.
    EXPECT_FALSE(tip("A010_pcm").contains(QStringLiteral("could not"))) << tip("A010_pcm").toStdString();
    EXPECT_GE(
        sink->count(-1, (media + "/A009_float.wav: 32-bit floating-point sound is not read").toStdString()),
        1);
}

TEST_F(FileBrowserTest, MetadataOpensAWindowOverTheSelectedClips)
{
    QString const clip = rawClip("metadata");
    show(QFileInfo(clip).absolutePath());
    ASSERT_EQ(browser.getSortModel()->rowCount(), 1);
    browser.getSelectionModel()->setCurrentIndex(
        browser.getSortModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    browser.contextShowMetadata();
    MetadataWindow* window = nullptr;
    // contextShowMetadata() does not hand back its window, so it is searched for among the
    // top-level widgets by type.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<MetadataWindow*>(widget))
            window = found;
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_GE(window->clipChooser()->count(), 1);
    EXPECT_EQ(window->clipChooser()->itemText(0), QFileInfo(clip).baseName());
    EXPECT_GT(window->model()->rowCount(), 0);
    // Removes the window here, so it does not linger among the top-level widgets when a later test
    // searches them.
    delete window;
}

TEST_F(FileBrowserTest, DeletingTheOnlyOtherFileTrashesTheFileItNames)
{
    QString const media = folder("other");
    touch(media + QStringLiteral("/readme.txt"), "x");
    // A text file is not one of the clip kinds, so it is listed only when all files are shown.
    browser.setShowAllFiles(true);
    QSignalSpy ended(&browser, &FileBrowser::endedFolderLoading);
    show(media);
    // The list adds ".file" to the real name. Deleting has to take it off again, or it would look
    // for "readme.txt.file", which does not exist on disk.
    ASSERT_EQ(shownPaths(), QStringList{media + QStringLiteral("/readme.txt.file")});
    browser.getSelectionModel()->setCurrentIndex(
        browser.getSortModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Move Files to Trash"), QStringLiteral("Yes"));
    ended.clear();
    browser.getContextMenu()->triggerDelete();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_FALSE(QFile::exists(media + QStringLiteral("/readme.txt")));
    EXPECT_TRUE(shownPaths().isEmpty());
    EXPECT_EQ(selectedRow(), -1) << "nothing to select in an empty list";
}

// A sidecar beside the raw clip holding stills kept in it.
void writeSidecar(QString const& path, QStringList const& ids)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<sidecar><clipuserinfo><userinfolist>"
                     "<item name=\"ZARNINFO\"><stills>";
    // Each still covers a single frame, in and out being equal, numbered from 1 in the order of
    // the ids: {1234, 5678} become frames 1 and 2.
    int frame = 1;
    for (QString const& id : ids) {
        xml += "<still id=\"" + id.toUtf8() + "\"><sidecar><edits><editlist><edit><in value=\"" +
               QByteArray::number(frame) + "\"/><out value=\"" + QByteArray::number(frame) +
               "\"/></edit></editlist></edits></sidecar></still>";
        ++frame;
    }
    // The keep element has nothing to do with stills. It is there to show that removing one writes
    // back the parts of the sidecar that it does not concern.
    xml += "</stills></item></userinfolist></clipuserinfo><keep me=\"1\"/></sidecar>\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
}

TEST_F(FileBrowserTest, ASidecarStillIsTakenOutOfItsSidecarAndTheRestIsKept)
{
    QString const raw = rawClip("stills");
    QString const sidecar = TOVA::Clip::getVmkPathForClip(raw, TOVA::Clip::MasterVMKPath());
    // Written before the folder is shown, because the stills in the list come from the sidecar
    // read during the scan.
    writeSidecar(sidecar, {QStringLiteral("1234"), QStringLiteral("5678")});
    show(QFileInfo(raw).absolutePath());
    // Has to match what writeSidecar() stored: 5678 is the second id, so its range is 2 to 2, and
    // 1234 is 1 to 1.
    QString const kept = TOVA::ClipPath::makeStillPath(raw, "5678", "2", "2");
    QString const removed = TOVA::ClipPath::makeStillPath(raw, "1234", "1", "1");
    ASSERT_TRUE(shownPaths().contains(removed)) << shownPaths().join(' ').toStdString();

    int const row = shownPaths().indexOf(removed);
    browser.getSelectionModel()->setCurrentIndex(browser.getSortModel()->index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    pellix::test::ModalScript script;
    // A still inside a sidecar has no file of its own to move to the trash, so it is confirmed in
    // a box with a different title from the one for files.
    script.answer(QStringLiteral("Remove still from VMK"), QStringLiteral("Yes"));
    QSignalSpy ended(&browser, &FileBrowser::endedFolderLoading);
    browser.contextDelete();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_FALSE(shownPaths().contains(removed));
    EXPECT_TRUE(shownPaths().contains(kept));
    EXPECT_TRUE(QFile::exists(raw));

    QFile file(sidecar);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const text = file.readAll();
    // The whole text is searched, which works because neither id occurs anywhere else in the
    // sidecar.
    EXPECT_FALSE(text.contains("1234"));
    EXPECT_TRUE(text.contains("5678"));
    EXPECT_TRUE(text.contains("<keep me=\"1\"/>"));
    // Checks that the rewritten sidecar is still well-formed XML, on machines that have xmllint;
    // elsewhere this step is skipped.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), sidecar}), 0);
    }

    // A still the sidecar does not hold, or no sidecar at all, is a failure that changes nothing.
    QStringList errors;
    // The still was removed above, so asking again fails and adds its path to the errors. The
    // sidecar must then hold byte for byte what was read into text before.
    EXPECT_FALSE(browser.removeStill(removed, errors));
    EXPECT_EQ(errors, QStringList{removed});
    QFile again(sidecar);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), text);
    EXPECT_FALSE(browser.removeVmkStill(sidecar + QStringLiteral(".none"), QStringLiteral("5678")));
    EXPECT_FALSE(browser.removeStill(raw, errors)) << "not a still";
}

TEST_F(FileBrowserTest, ACameraStillExpandsIntoAGroupAndCollapsesBack)
{
    QString const raw = rawClip("camera", nullptr, 5);
    FileBrowserTableModel* const model = browser.getModel();
    // Row 0 is a still over frames 0 to 4, all five of the clip; row 1 is a still of frame 3
    // alone.
    model->addClip(TOVA::ClipPath::makeStillPath(raw, "0", "0", "4"));
    model->addClip(TOVA::ClipPath::makeStillPath(raw, "0", "3", "3"));
    browser.contextExpandCameraStills(model->getLazyClip(1));
    EXPECT_EQ(model->rowCount(), 2) << "a single frame is not expanded";

    LazyClipPtr const clip = model->getLazyClip(0);
    browser.contextExpandCameraStills(clip);
    // The expanded entry shrinks to frame 0 and stays in row 0, the single still stays in row 1,
    // and frames 1 to 4 are appended as rows 2 to 5. That makes six rows, with frame 4 in row 5.
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(clip->getPath(), TOVA::ClipPath::makeStillPath(raw, "0", "0", "0"));
    EXPECT_EQ(model->getClipPath(5), TOVA::ClipPath::makeStillPath(raw, "0", "4", "4"));
    EXPECT_EQ(clip->getCameraStillGroup().size(), 5);
    // Row 3 holds frame 2, the third of the group, hence "3/5". The group counts the original
    // entry as its first member.
    EXPECT_EQ(model->index(3, 0).data(FileBrowserTableModel::StillCountTextRole).toString(),
              QStringLiteral("3/5"));

    // Collapsing takes the four added rows out again and leaves two. The first row must be the
    // same object as before, no longer marked as expanded and with an empty group, its path
    // starting at frame 0 again.
    browser.contextCollapseCameraStills(clip);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->getLazyClip(0), clip);
    EXPECT_TRUE(clip->getCameraStillGroup().isEmpty());
    EXPECT_FALSE(clip->isExpandedStill());
    EXPECT_EQ(TOVA::ClipPath::getStillPathStartFrame(clip->getPath()).toInt(), 0);
}

TEST_F(FileBrowserTest, TheFilterFixAsksForATargetOrSaysWhyNot)
{
    struct Case
    {
        int check;
        char const* text;
    } const texts[] = {
        {OLPFFixer::EmptyList, "No Clips Selected"},
        {OLPFFixer::NotRaw, "OLPF Fixing is only available for K7Q Clips"},
        {OLPFFixer::NoTargets, "OLPF Fixing is not supported by one or more selected clips"},
        {OLPFFixer::TargetCountDiffers, "Selected clips do not have matching OLPF targets."},
        {9, "Unknown error fixing OLPF"},
    };
    for (Case const& c : texts)
        EXPECT_EQ(OLPFDialog::checkFailureText(c.check), QLatin1String(c.text)) << c.check;

    // The two clips differ in the interchangeable item: "1" lets the fix offer targets, "0" makes
    // it refuse.
    QString const fixable = rawClip("fixable", "1");
    QString const fixed = rawClip("fixed", "0");
    FileBrowserTableModel* const model = browser.getModel();
    model->addClips({fixable, fixed});
    // Finds the row by its path, since the sort model and not the order of adding decides where a
    // clip stands.
    auto select = [&](QString const& path) {
        for (int row = 0; row < browser.getSortModel()->rowCount(); ++row) {
            QModelIndex const index = browser.getSortModel()->index(row, 0);
            if (index.siblingAtColumn(FileBrowserTableColumns::PathIndex).data().toString() == path)
                browser.getSelectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
        }
    };
    QList<boost::shared_ptr<ExportJobDescription>> jobs;
    QObject::connect(&browser, &FileBrowser::changeOlpf,
                     [&](boost::shared_ptr<ExportJobDescription> const& job) { jobs << job; });

    select(fixed);
    pellix::test::ModalScript refusal;
    // A handler returns false for a dialog it is not waiting for and true once it has dealt with
    // the right one. The refusal is told apart by its text.
    refusal.then([](QWidget* dialog) {
        if (pellix::test::dialogText(dialog) !=
            QStringLiteral("OLPF Fixing is not supported by one or more selected clips"))
            return false;
        // Queued, so accept runs from the dialog's event loop after this handler has returned, not
        // while the script is still looking at the dialog.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    });
    browser.contextChangeOlpf();
    EXPECT_TRUE(refusal.done());
    EXPECT_EQ(jobs.count(), 0);

    select(fixable);
    pellix::test::ModalScript choice;
    choice.then([](QWidget* dialog) {
        // This step is recognised by the dialog's type, as it is the real choice of a target and
        // not a message box. Accepting it unchanged must produce one job.
        if (!qobject_cast<OLPFDialog*>(dialog))
            return false;
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    });
    browser.contextChangeOlpf();
    EXPECT_TRUE(choice.done());
    ASSERT_EQ(jobs.count(), 1);
    EXPECT_TRUE(jobs.first());
}

TEST_F(FileBrowserTest, ScanDepthAndStillSequencesShapeTheScan)
{
    QString const top = folder("deep");
    // Lies one folder below the one shown, so depth 1 must miss it and depth 3 must find it.
    touch(folder("deep/one") + QStringLiteral("/inner.wav"));
    // Three consecutive frames, shot_000001.dpx to shot_000003.dpx. The sequence is looked for in
    // the list under the path of its first frame.
    for (int frame = 1; frame <= 3; ++frame)
        touch(QStringLiteral("%1/shot_%2.dpx").arg(top).arg(frame, 6, 10, QLatin1Char('0')), "x");
    QMenu* const depths = browser.getScanDepthMenu();
    ASSERT_EQ(depths->actions().size(), 9);
    EXPECT_TRUE(depths->actions().at(0)->isChecked());
    show(top);
    EXPECT_FALSE(shownPaths().contains(top + QStringLiteral("/one/inner.wav")));
    EXPECT_TRUE(shownPaths().contains(top + QStringLiteral("/shot_000001.dpx")));

    QSignalSpy status(&browser, &FileBrowser::setStatusText);
    QSignalSpy ended(&browser, &FileBrowser::endedFolderLoading);
    // The menu counts from depth 1, so the action at index 2 sets depth 3. Choosing it starts a
    // rescan by itself, without a call to refresh().
    depths->actions().at(2)->trigger();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_EQ(BrowserUiSettings::Instance().scanDepth(), 3);
    EXPECT_EQ(status.first().at(0).toString(), QStringLiteral("Scanning 3 folders deep..."));
    EXPECT_TRUE(shownPaths().contains(top + QStringLiteral("/one/inner.wav")));
    // The back history includes the folder being shown, so a single entry means that the change of
    // depth added none.
    EXPECT_EQ(browser.backHistory(), QStringList{top});

    // The setting takes part in the scan, so the list is checked after a refresh. Without
    // sequences the frames are not listed under the first one's path.
    browser.setFetchStillSequences(false);
    ended.clear();
    browser.refresh();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_FALSE(shownPaths().contains(top + QStringLiteral("/shot_000001.dpx")));
    // Puts the shared setting back to the value the fixture starts with.
    BrowserUiSettings::Instance().setScanDepth(1);
}

TEST_F(FileBrowserTest, TheStatusCountsItemsAndTheSortMenuFollowsTheHeader)
{
    QSignalSpy status(&browser, &FileBrowser::setStatusText);
    // The arguments are the selected and the total number of items. With nothing selected the
    // total alone is shown, with the singular for 1; otherwise the text reads "3 of 12 selected".
    browser.onItemCountChanged(0, 1);
    browser.onItemCountChanged(0, 12);
    browser.onItemCountChanged(3, 12);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("1 item"));
    EXPECT_EQ(status.at(1).at(0).toString(), QStringLiteral("12 items"));
    EXPECT_EQ(status.at(2).at(0).toString(), QStringLiteral("3 of 12 selected"));

    QMenu sortBy;
    browser.populateSortByMenu(&sortBy);
    QList<QAction*> const entries = sortBy.actions();
    ASSERT_EQ(entries.size(), 12);
    EXPECT_EQ(entries.at(0)->text(), QStringLiteral("Unsorted"));
    EXPECT_TRUE(entries.at(1)->isChecked()) << "the table starts sorted by name";
    EXPECT_EQ(entries.at(8)->text(), QStringLiteral("Path"));
    // Entry 0 stands for no sorting and the columns follow it, so entry 8 sorts by column 7.
    // Choosing entry 0 sets column -1, which is how Qt says that a model is not sorted.
    entries.at(8)->trigger();
    EXPECT_EQ(browser.getSortModel()->sortColumn(), 7);
    entries.at(11)->trigger();
    EXPECT_EQ(browser.getSortModel()->sortOrder(), Qt::DescendingOrder);
    entries.at(0)->trigger();
    EXPECT_EQ(browser.getSortModel()->sortColumn(), -1);

    QSignalSpy viewType(&browser, &FileBrowser::viewTypeChanged);
    // Three calls must give one signal, carrying "list": asking for the view that is already shown
    // does not announce a change.
    browser.setViewByName(QStringLiteral("List"));
    browser.setViewByName(QStringLiteral("list"));
    browser.setViewByName(QStringLiteral("list"));
    ASSERT_EQ(viewType.count(), 1);
    EXPECT_EQ(viewType.at(0).at(0).toString(), QStringLiteral("list"));
    EXPECT_FALSE(browser.getModel()->thumbnailsEnabled());
}

} // namespace

namespace {

TEST_F(FileBrowserTest, APersistentMenuIsRefilledOnEveryShowWithTheColumnEntryLast)
{
    QMenu persistent;
    browser.setPersistentContextMenu(&persistent);
    // Sends the signal a menu gives before it opens, three times, without opening it. Each time
    // the browser fills the menu anew, so entries left over from the time before would pile up
    // here.
    for (int show = 0; show < 3; ++show)
        emit persistent.aboutToShow();
    QList<QAction*> const entries = persistent.actions();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries.last()->text(), QStringLiteral("Edit Columns..."));
    EXPECT_TRUE(entries.at(entries.size() - 2)->isSeparator());
    EXPECT_EQ(entries.first()->text(), QStringLiteral("Open in Viewer"));
    EXPECT_FALSE(entries.first()->isEnabled()) << "nothing selected";
    // Clearing a menu's actions does not by itself delete a submenu that is its child. A count of
    // one after three rounds shows that the old sort submenu does not stay behind.
    EXPECT_EQ(persistent.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
        << "one sort submenu however often it was shown";
}

TEST_F(FileBrowserTest, NamesThatAreNotUtf8AreListedAsUnreadableAndSayWhyWhenEntered)
{
    // Written by their bytes, as a Latin-1 system or another camera's card leaves them.
    QString const media = folder("bytes");
    // The files are made with mkdir and fopen on raw bytes, as a QString holds Unicode text and
    // would not carry a lone 0xE9 or 0xF6 byte to the disk unchanged.
    QByteArray const where = QFile::encodeName(media);
    // 0xF6 cannot begin any UTF-8 character, and 0xE9 in the next name would need two continuation
    // bytes but is followed by a dot. A file system that refuses such names ends the test here.
    ASSERT_EQ(::mkdir((where + "/r\xf6hren").constData(), 0755), 0);
    FILE* const file = std::fopen((where + "/caf\xe9.K7Q").constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // Goes into the same folder as the two unreadable entries, to show that they do not keep a
    // valid clip from being listed.
    QString const clip = rawClip("bytes");
    show(media);
    QStringList const names = shownNames();
    EXPECT_TRUE(names.contains(TOVA::ClipPath::parseFileName(clip)))
        << names.join(QLatin1Char(',')).toStdString();

    FileBrowserSortTableModel* const sort = browser.getSortModel();
    // The doubled backslash stands for one in the text shown: the bad byte appears as the four
    // characters \xe9, so the user can still tell which entry is meant. One of the two is a file,
    // the other a folder.
    for (QString const& shown : {QStringLiteral("caf\\xe9.K7Q"), QStringLiteral("r\\xf6hren")}) {
        int const row = int(names.indexOf(shown));
        ASSERT_GE(row, 0) << shown.toStdString();
        QString const tip =
            sort->index(row, FileBrowserTableColumns::FilenameIndex).data(Qt::ToolTipRole).toString();
        EXPECT_TRUE(
            tip.endsWith(QStringLiteral("\nThe name is not valid UTF-8, so this entry cannot be opened.")))
            << tip.toStdString();

        // Entered as a user does, by a double click on its row: a box names it and says why.
        browser.show();
        auto* const table = browser.findChild<FileBrowserTableView*>();
        ASSERT_NE(table, nullptr);
        browser.switchToListView();
        // The click needs the row's place on screen, so the browser is shown and switched to the
        // list view before the rectangle is asked for.
        QRect const cell = table->visualRect(sort->index(row, FileBrowserTableColumns::FilenameIndex));
        ASSERT_TRUE(cell.isValid());
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Unreadable Name"), QStringLiteral("OK"));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Keeps the event loop running until the script has answered the box, whether it opens
        // during the double click or later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << shown.toStdString();
        EXPECT_TRUE(script.seen().front().text.contains(
            QStringLiteral("\"%1\" cannot be opened. The name is not valid UTF-8").arg(shown)))
            << script.seen().front().text.toStdString();
    }
}

} // namespace
