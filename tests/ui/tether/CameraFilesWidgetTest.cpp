/*
 * Runs the camera files panel against a simulated camera and checks both what the user sees and
 * what lands on the camera's or the computer's disk. PanelRig supplies the panel, the camera
 * session, the simulator and a local folder; most tests call connectAndWalk first, so that the
 * model, the tree and the views hold the camera's folders before anything is pressed or dropped.
 * Drops are made by calling the panel's handlers directly with a path source or a camera view.
 * Listings, transfers and reports arrive later, so the tests spin until a condition holds, and
 * whatever answers a dialog must be in place before the call that may open it.
 */
#include "ui/tether/CameraFilesWidget.h"
#include "CameraFilesRig.h"
#include "TetherTestSupport.h"
#include "camera/CameraTestFiles.h"
#include "camera/stream/Camera.h"
#include "core/CapturedLog.h"
#include "core/QStringGlue.h"
#include "support/ModalScript.h"
#include "ui/tether/CameraDirectoryTree.h"
#include "ui/tether/CameraFileBrowserIconView.h"
#include "ui/tether/CameraFileBrowserTableView.h"
#include "ui/tether/CameraFilesPathSource.h"
#include "ui/tether/FileTransfersWidget.h"
#include "ui/widgets/TovaMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <boost/make_shared.hpp>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>

using namespace K7QStreamServer;

namespace {

// Plays the local view a drop starts from; kind and paths are fixed at construction. The kind goes
// with the form of the paths: in these tests FileView entries end in ".folder" or ".file", while
// DirectoryTree paths are plain.
class FakePathSource : public CameraFilesPathSource
{
public:
    FakePathSource(Kind kind, QStringList paths) : m_kind(kind), m_paths(std::move(paths)) {}
    Kind pathSourceKind() const override { return m_kind; }
    QStringList selectedSourcePaths() const override { return m_paths; }

private:
    Kind m_kind;
    QStringList m_paths;
};

// Answers the next yes/no question with the button of the given caption and keeps what it asked.
class QuestionAnswerer
{
public:
    // Polls every 10 ms. A modal dialog runs an event loop of its own, in which this timer still
    // fires, so the answer can come while the caller is blocked in the dialog.
    explicit QuestionAnswerer(QString caption) : m_caption(std::move(caption))
    {
        m_timer.setInterval(10);
        // The lambda captures this without a context object. That holds because the timer which
        // fires it is a member and ends with the answerer.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<TovaYesNoMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopping here makes the answerer one-shot: asked cannot pass 1, and a second
            // question would be left open.
            m_timer.stop();
            ++asked;
            title = box->windowTitle();
            text = box->findChild<QLabel*>()->text();
            // If no button bears the caption, nothing is clicked and the dialog stays open, so a
            // caption must match the button's text exactly.
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                if (button->text() == m_caption)
                    button->click();
        });
        m_timer.start();
    }

    int asked = 0;
    QString title, text;

private:
    QString m_caption;
    QTimer m_timer;
};

// The card contents most tests start from, keyed by camera path. "thumbnails" and "forced" stand
// both in the root, where the walk skips them, and under "/DCIM", where they must appear. Expected
// counts follow from this map, such as 3 items in "/", 4 in "/DCIM" and 5 files below "/DCIM" in
// all, so a file added here changes several tests.
const std::map<QString, std::string>& cameraMedia()
{
    static const std::map<QString, std::string> files = {
        {"/DCIM/A001/A001_C001_001.K7Q", pattern(9000, 1)},
        {"/DCIM/A001/A001_C001_002.K7Q", pattern(5000, 2)},
        {"/DCIM/readme.txt", "camera notes"},
        {"/DCIM/thumbnails/t.jpg", "jpg"},
        {"/DCIM/forced/f.bin", "f"},
        {"/luts/old.cube", "old lut"},
        {"/luts/second.cube", "second lut"},
        {"/looks/grade.VMK", "look"},
        {"/thumbnails/t1.jpg", "thumb"},
        {"/forced/f.bin", "forced"},
        {"/forceX.bin", "x"},
    };
    return files;
}

} // namespace

TEST(CameraFilesWidget, ConnectingWalksTheTreeAndShowsFoldersOnly)
{
    PanelRig rig(cameraMedia());
    EXPECT_EQ(rig.modelChildren("/"), QStringList());
    EXPECT_FALSE(rig.button("goBackButton")->isEnabled());

    // Right after the connection is reported the walk has begun and not yet ended.
    QString loadingLabel;
    bool treeEnabledWhileLoading = true;
    // The loading state has to be sampled inside this signal: when connectAndWalk returns, the
    // walk is over and the label already shows a count.
    QObject::connect(rig.panel.get(), &CameraFilesWidget::camConnectionStateChanged, rig.panel.get(), [&](bool up) {
        if (up) {
            loadingLabel = rig.label();
            treeEnabledWhileLoading = rig.panel->directoryTree()->isEnabled();
        }
    });
    ASSERT_TRUE(rig.connectAndWalk());
    EXPECT_EQ(loadingLabel, "Loading camera tree...");
    EXPECT_FALSE(treeEnabledWhileLoading);

    // "thumbnails" and names that begin with "force" are skipped only in "/".
    EXPECT_EQ(rig.modelChildren("/"), (QStringList{"DCIM", "looks", "luts"}));
    EXPECT_EQ(rig.modelChildren("/DCIM"), (QStringList{"A001", "forced", "readme.txt", "thumbnails"}));
    EXPECT_EQ(rig.modelChildren("/DCIM/A001"), (QStringList{"A001_C001_001.K7Q", "A001_C001_002.K7Q"}));
    QStandardItem* clip = rig.modelItem("/DCIM/A001/A001_C001_001.K7Q");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->data(Qt::UserRole + 3).toString(), "A001_C001_001.K7Q");
    // The role after Qt::UserRole holds the entry's flags. 7 is a folder that can be read and
    // written (1 + 2 + 4), and 6 is a file with the same rights, lacking the folder flag 1.
    EXPECT_EQ(clip->data(Qt::UserRole + 1).toInt(), 6);
    EXPECT_EQ(rig.modelItem("/DCIM/A001")->data(Qt::UserRole + 1).toInt(), 7);

    // The tree has the folders only; a folder of files only has no children there.
    EXPECT_EQ(rig.treeChildren("/"), (QStringList{"DCIM", "looks", "luts"}));
    EXPECT_EQ(rig.treeChildren("/DCIM"), (QStringList{"A001", "forced", "thumbnails"}));
    EXPECT_EQ(rig.treeChildren("/DCIM/A001"), QStringList());
    EXPECT_TRUE(rig.panel->directoryTree()->itemForPath("/")->isExpanded());
    EXPECT_EQ(rig.panel->directoryTree()->selectedDirectoryPath(), "/");

    // "/" is shown: three items in both views, the count in the toolbar.
    EXPECT_EQ(rig.label(), "3 items");
    EXPECT_EQ(rig.panel->fileBrowser()->iconView()->model()->rowCount(), 3);
    QAbstractItemModel* table = rig.panel->fileBrowser()->tableView()->model();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->index(0, 1).data().toString(), "Directory / Read / Write");

    // A second request while the first is outstanding is refused and leaves the walk to end once.
    {
        CapturedLog log;
        // The two calls follow each other without a spin between them, so that the second meets
        // the traversal entry the first has just made.
        rig.panel->onRefreshCurrentDirectory();
        rig.panel->onRefreshCurrentDirectory();
        EXPECT_TRUE(log.contains("ERROR: Not requesting list for \"/\" because there is already a list traversal "
                                 "entry for that path"));
        ASSERT_TRUE(spin([&] { return log.contains("KFTP list traversal complete for \"/\""); }));
        // Spends the full 100 ms on purpose: a second walk started by mistake would log its end in
        // that time and raise the count to 2.
        spin([] { return false; }, 100);
        EXPECT_EQ(log.count("KFTP list traversal complete for"), 1);
        EXPECT_EQ(rig.treeChildren("/"), (QStringList{"DCIM", "looks", "luts"}));
    }

    // Disconnecting empties everything down to the camera root.
    rig.camera->disconnect();
    ASSERT_TRUE(spin([&] { return rig.modelChildren("/").isEmpty(); }));
    EXPECT_EQ(rig.treeChildren("/"), QStringList());
    EXPECT_EQ(rig.panel->fileBrowser()->iconView()->model()->rowCount(), 0);
    // -1 means there is no current entry; 0 would be the first one, which is "/" after a walk.
    EXPECT_EQ(rig.panel->navigationPosition(), -1);
}

TEST(CameraFilesWidget, HistoryBackForwardUpAndRemovedFolders)
{
    PanelRig rig(cameraMedia());
    ASSERT_TRUE(rig.connectAndWalk());
    // Enabled states in the order back, forward, enclosing folder. The last goes by the folder on
    // display and not by the history: it is off in "/" even when there are entries to go forward
    // to.
    auto buttons = [&] {
        return std::make_tuple(rig.button("goBackButton")->isEnabled(), rig.button("goForwardButton")->isEnabled(),
                               rig.button("gotoEnclosingFolderButton")->isEnabled());
    };
    EXPECT_EQ(buttons(), std::make_tuple(false, false, false));

    rig.pressTreeItem("/DCIM");
    EXPECT_EQ(rig.label(), "4 items");
    // Pressing the current folder again pushes nothing.
    rig.pressTreeItem("/DCIM");
    EXPECT_EQ(rig.panel->navigationHistory(), (QList<QString>{"/", "/DCIM"}));
    // Activating a folder in the file view goes into it; a file does nothing.
    auto* icons = rig.panel->fileBrowser()->iconView();
    // match searches the first column from row 0 for a text that begins with the name. value(0)
    // turns an empty result into an invalid index instead of reading past the end of the list.
    QModelIndex const readme = icons->model()->match(icons->model()->index(0, 0), Qt::DisplayRole, "readme.txt").value(0);
    icons->onActivated(readme);
    EXPECT_EQ(rig.panel->navigationHistory().size(), 2);
    QModelIndex const a001 = icons->model()->match(icons->model()->index(0, 0), Qt::DisplayRole, "A001").value(0);
    icons->onActivated(a001);
    EXPECT_EQ(rig.panel->navigationHistory(), (QList<QString>{"/", "/DCIM", "/DCIM/A001"}));
    EXPECT_EQ(rig.panel->directoryTree()->selectedDirectoryPath(), "/DCIM/A001");
    EXPECT_EQ(buttons(), std::make_tuple(true, false, true));
    EXPECT_EQ(rig.label(), "2 items");

    // Going back moves the position from 2 to 0 but keeps the three entries, which is why forward
    // is enabled afterwards.
    rig.button("goBackButton")->click();
    rig.button("goBackButton")->click();
    EXPECT_EQ(rig.panel->navigationPosition(), 0);
    EXPECT_EQ(buttons(), std::make_tuple(false, true, false));
    EXPECT_EQ(rig.panel->directoryTree()->selectedDirectoryPath(), "/");
    rig.button("goForwardButton")->click();
    EXPECT_EQ(rig.panel->navigationPosition(), 1);
    EXPECT_EQ(buttons(), std::make_tuple(true, true, true));

    // Selecting another folder drops the forward entries.
    rig.pressTreeItem("/looks");
    // The position was 1, so "/DCIM/A001" at index 2 lay ahead; it is cut off and "/looks" takes
    // its place.
    EXPECT_EQ(rig.panel->navigationHistory(), (QList<QString>{"/", "/DCIM", "/looks"}));
    EXPECT_EQ(buttons(), std::make_tuple(true, false, true));
    rig.button("gotoEnclosingFolderButton")->click();
    // Going up counts as a new visit and not as a step back: "/" is appended a second time, as the
    // fourth entry.
    EXPECT_EQ(rig.panel->navigationHistory(), (QList<QString>{"/", "/DCIM", "/looks", "/"}));
    EXPECT_EQ(rig.panel->directoryTree()->selectedDirectoryPath(), "/");

    // "/looks" loses its only file on the camera; the next walk of "/" no longer finds it, and its
    // history entry goes.
    CapturedLog log;
    ASSERT_TRUE(rig.camera->deleteFile("/looks/grade.VMK"));
    // The delete's report lists the file's folder again.
    ASSERT_TRUE(spin([&] { return log.contains("KFTP list traversal complete for \"/looks\""); }));
    EXPECT_TRUE(log.contains("Deleted \"/looks/grade.VMK\" from camera"));
    EXPECT_EQ(rig.modelChildren("/looks"), QStringList());
    // The panel stands on "/" now, so this walk starts at the root. Listing "/looks" alone could
    // show that it is empty, but not that its parent no longer has it.
    rig.panel->onRefreshCurrentDirectory();
    ASSERT_TRUE(spin([&] { return log.contains("KFTP list traversal complete for \"/\""); }));
    EXPECT_EQ(rig.modelChildren("/"), (QStringList{"DCIM", "luts"}));
    EXPECT_EQ(rig.treeChildren("/"), (QStringList{"DCIM", "luts"}));
    // Index 2 is taken out of {"/", "/DCIM", "/looks", "/"}. The position drops from 3 to 2 with
    // it and so stays on the same last "/".
    EXPECT_EQ(rig.panel->navigationHistory(), (QList<QString>{"/", "/DCIM", "/"}));
    EXPECT_EQ(rig.panel->navigationPosition(), 2);
}

TEST(CameraFilesWidget, DroppedLocalFilesGoToTheirCameraFolders)
{
    PanelRig rig(cameraMedia());
    ASSERT_TRUE(rig.connectAndWalk());
    std::string const lut = pattern(7000, 5);
    writeFile(rig.local("new.cube"), lut);
    writeFile(rig.local("notes.txt"), "not for the camera");
    CapturedLog log;

    // One drop mixes a file the camera takes with one it does not: the second is logged and passed
    // over without holding up the first.
    FakePathSource lutAndText(CameraFilesPathSource::DirectoryTree, {rig.local("new.cube"), rig.local("notes.txt")});
    rig.panel->onDropEventFromPathSourceOccurred(&lutAndText);
    ASSERT_TRUE(rig.stored("/luts/new.cube", lut));
    EXPECT_TRUE(log.contains("WARNING: \"" + rig.local("notes.txt").toStdString() + "\" cannot be sent to the camera"));
    EXPECT_FALSE(QFile::exists(rig.media.path() + "/luts/notes.txt"));
    EXPECT_FALSE(QFile::exists(rig.media.path() + "/notes.txt"));
    // The queue brought the transfers list to front; the finished send lists "/luts" again.
    EXPECT_EQ(rig.panel->stackedWidget()->currentIndex(), 1);
    EXPECT_TRUE(rig.button("fileTransfersViewToolButton")->isChecked());
    ASSERT_TRUE(spin([&] { return rig.modelChildren("/luts").contains("new.cube"); }));
    auto* transfers = rig.panel->transfersWidget()->findChild<QTableView*>();
    // Column 3 of the transfers table holds the status text, column 2 the file name.
    ASSERT_TRUE(spin([&] { return transfers->model()->index(0, 3).data().toString() == "Complete"; }));

    // A file view's folder entry: its files are sent by their endings, case-sensitively.
    writeFile(rig.local("looks/deep/warm.VMK"), "warm look");
    writeFile(rig.local("looks/cold.vmk"), "lower case");
    writeFile(rig.local("looks/show.cms"), "cms");
    FakePathSource folder(CameraFilesPathSource::FileView, {rig.local("looks") + ".folder"});
    rig.panel->onDropEventFromPathSourceOccurred(&folder);
    // The ending alone picks the camera folder and the local nesting is dropped:
    // "looks/deep/warm.VMK" arrives as "/looks/warm.VMK", and "looks/show.cms" goes to "/luts"
    // although it came from a folder called "looks".
    ASSERT_TRUE(rig.stored("/looks/warm.VMK", "warm look"));
    ASSERT_TRUE(rig.stored("/luts/show.cms", "cms"));
    EXPECT_FALSE(QFile::exists(rig.media.path() + "/looks/cold.vmk"));
    EXPECT_TRUE(log.contains("looks/cold.vmk\" cannot be sent to the camera"));

    // Only unsupported files: nothing is sent and nothing asked.
    FakePathSource textOnly(CameraFilesPathSource::FileView, {rig.local("notes.txt") + ".file"});
    // Counts the store requests the simulator has received so far. The sends made earlier in this
    // test are among them, so only the difference between two calls tells anything.
    auto const stores = [&] {
        int n = 0;
        for (const CameraSimPacket& p : rig.sim->received())
            n += p.type == "S" && p.name == "KFTPSTOR";
        return n;
    };
    int const before = stores();
    rig.panel->onDropEventFromPathSourceOccurred(&textOnly);
    // No event reports that a send will not come, so the whole 200 ms are waited out before
    // counting again.
    spin([] { return false; }, 200);
    EXPECT_EQ(stores(), before);
    // A null source has to be tolerated; the call needs only to return.
    rig.panel->onDropEventFromPathSourceOccurred(nullptr);
}

TEST(CameraFilesWidget, SendingOverCameraFilesAsksFirst)
{
    // sent names the files that must arrive with their new content. Left empty, it marks the case
    // where the answer calls off the whole send, and the loop then checks that nothing moved.
    struct Case
    {
        QStringList names;
        const char* answer;
        const char* title;
        const char* text;
        QStringList sent;
    };
    // The question counts the names already on the camera, not the names dropped: three dropped
    // with two present gives "2 files", and two dropped with one present gives the singular title
    // and text. Yes sends all of them, Skip Existing those the camera lacks, and No none.
    const Case cases[] = {
        {{"old.cube", "second.cube", "fresh.cube"},
         "No",
         "Overwrite Files",
         "There are 2 files with duplicate names on the camera. Do you want to overwrite them?",
         {}},
        {{"old.cube", "second.cube"},
         "Yes",
         "Overwrite Files",
         "There are 2 files with duplicate names on the camera. Do you want to overwrite them?",
         {"old.cube", "second.cube"}},
        {{"old.cube", "fresh.cube"},
         "Yes",
         "Overwrite File",
         "There is a file with a duplicate name on the camera. Do you want to overwrite it?",
         {"old.cube", "fresh.cube"}},
        {{"old.cube", "fresh.cube"},
         "Skip Existing",
         "Overwrite File",
         "There is a file with a duplicate name on the camera. Do you want to overwrite it?",
         {"fresh.cube"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(",").toStdString());
        // Each case needs a rig of its own, because a case that overwrites "/luts/old.cube" would
        // change what the next one finds there.
        PanelRig rig(cameraMedia());
        ASSERT_TRUE(rig.connectAndWalk());
        QStringList paths;
        for (const QString& name : c.names) {
            // The content is "new " and the file's name, so that an overwritten file can be told
            // from the camera's "old lut".
            writeFile(rig.local(name), "new " + name.toStdString());
            paths << rig.local(name);
        }
        FakePathSource source(CameraFilesPathSource::DirectoryTree, paths);
        QuestionAnswerer answer(c.answer);
        rig.panel->onDropEventFromPathSourceOccurred(&source);
        // The question about a send is waited for, whereas the fetch tests expect theirs to be
        // answered by the time the handler returns.
        ASSERT_TRUE(spin([&] { return answer.asked == 1; }));
        EXPECT_EQ(answer.title, c.title);
        EXPECT_EQ(answer.text, c.text);
        if (!c.sent.isEmpty()) {
            for (const QString& name : c.sent)
                EXPECT_TRUE(rig.stored("/luts/" + name, "new " + name.toStdString()));
            // What was skipped stays as the camera had it.
            if (!c.sent.contains("old.cube")) {
                EXPECT_EQ(readFile(rig.media.path() + "/luts/old.cube"), "old lut");
            }
        } else {
            // No drops the whole send, also the file without a conflict.
            EXPECT_FALSE(rig.sim->waitFor("S", "KFTPSTOR", 300));
            EXPECT_EQ(readFile(rig.media.path() + "/luts/old.cube"), "old lut");
            EXPECT_FALSE(QFile::exists(rig.media.path() + "/luts/fresh.cube"));
            // Page 0 is the file browser. With nothing queued, the transfers list on page 1 is not
            // brought to front.
            EXPECT_EQ(rig.panel->stackedWidget()->currentIndex(), 0);
        }
        EXPECT_EQ(answer.asked, 1);
    }
}

TEST(CameraFilesWidget, FetchingACameraFolderRebuildsItLocally)
{
    PanelRig rig(cameraMedia(), [](CameraSimScenario& s) {
        // Listed without the readable flag: left out of a fetch with all it holds.
        s.transfers.entryFlags["/DCIM/forced"] = 5;
        // Taking the readable flag 2 from a folder's 7 leaves 5, and from a file's 6 it leaves 4.
        s.transfers.entryFlags["/DCIM/readme.txt"] = 4;
    });
    ASSERT_TRUE(rig.connectAndWalk());
    QString const target = rig.local("fetched");
    QDir().mkpath(target);
    rig.pressTreeItem("/DCIM");
    rig.panel->onDropEventFromCameraDirectoryTreeOccurred(rig.panel->directoryTree(), target);
    // Both conditions are needed: the content check keeps the wait from ending before t.jpg is
    // there, and the queue check covers the files that are compared only afterwards.
    ASSERT_TRUE(spin([&] {
        return readFile(target + "/DCIM/thumbnails/t.jpg") == "jpg" && rig.camera->allQueuedFileTransfersComplete();
    }));
    // A folder dragged from the tree is rebuilt under its own name inside the target, hence
    // "fetched/DCIM/A001". Files taken from the file view further down land directly in the
    // destination.
    EXPECT_EQ(readFile(target + "/DCIM/A001/A001_C001_001.K7Q"), pattern(9000, 1));
    EXPECT_EQ(readFile(target + "/DCIM/A001/A001_C001_002.K7Q"), pattern(5000, 2));
    EXPECT_FALSE(QFile::exists(target + "/DCIM/readme.txt"));
    // Not only the file in it: the unreadable folder itself must not be created either.
    EXPECT_FALSE(QFileInfo::exists(target + "/DCIM/forced"));

    // Fetching single files from the file view into a folder that holds one of them asks with "computer".
    writeFile(target + "/A001_C001_002.K7Q", "local copy");
    // The selection is made in the table view, so the browser is switched to that view first.
    rig.panel->fileBrowser()->setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_TABLE);
    rig.pressTreeItem("/DCIM/A001");
    auto* table = rig.panel->fileBrowser()->tableView();
    table->selectAll();
    EXPECT_EQ(rig.label(), "2 of 2 selected");
    {
        QuestionAnswerer answer("No");
        rig.panel->onDropEventFromCameraFileBrowserOccurred(rig.panel->fileBrowser(), target + "/");
        ASSERT_EQ(answer.asked, 1);
        EXPECT_EQ(answer.title, "Overwrite File");
        EXPECT_EQ(answer.text, "There is a file with a duplicate name on the computer. Do you want to overwrite it?");
        spin([] { return false; }, 200);
        EXPECT_EQ(readFile(target + "/A001_C001_002.K7Q"), "local copy");
        // This clip had no local copy in its way and still stays out: No calls off the whole
        // fetch, as it does for a send.
        EXPECT_FALSE(QFile::exists(target + "/A001_C001_001.K7Q"));
    }
    {
        QuestionAnswerer answer("Yes");
        rig.panel->onDropEventFromCameraFileBrowserOccurred(rig.panel->fileBrowser(), target + "/");
        ASSERT_EQ(answer.asked, 1);
        // The destination ends with "/": the separator is doubled, and the file still lands inside.
        ASSERT_TRUE(spin([&] {
            return readFile(target + "/A001_C001_002.K7Q") == pattern(5000, 2) &&
                   rig.camera->allQueuedFileTransfersComplete();
        }));
        EXPECT_EQ(readFile(target + "/A001_C001_001.K7Q"), pattern(9000, 1));
    }
}

// A file a fetch leaves out is named at once with why, where the user looks; a drop with no folder chosen
// in the File Browser retrieves nothing and says so.
TEST(CameraFilesWidget, AFetchThatIsRefusedSaysWhy)
{
    PanelRig rig(cameraMedia());
    ASSERT_TRUE(rig.connectAndWalk());
    // The chosen folder already holds a "DCIM" that links elsewhere.
    QString const target = rig.local("target");
    QString const elsewhere = rig.local("elsewhere");
    QDir().mkpath(target);
    QDir().mkpath(elsewhere);
    // Through this link "target/DCIM/readme.txt" really means "elsewhere/readme.txt". The files
    // are judged by where they would end up and not by the path as written, so all five below
    // "/DCIM" are refused.
    ASSERT_TRUE(QFile::link(elsewhere, target + "/DCIM"));
    CapturedLog log;
    pellix::test::ModalScript script;
    // Two messages with the same title are expected, one for each of the two drops below.
    script.answer("Not Retrieved", "OK").answer("Not Retrieved", "OK");
    rig.pressTreeItem("/DCIM");
    rig.panel->onDropEventFromCameraDirectoryTreeOccurred(rig.panel->directoryTree(), target);
    // AllEntries includes folders, so an "A001" made through the link would be noticed even with
    // no file in it.
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(log.contains("ERROR: Not retrieving \"/DCIM/readme.txt\""));
    ASSERT_EQ(script.seen().size(), 1u);
    QStringList const lines = script.seen()[0].text.split('\n');
    // Seven lines are the count, an empty line and one line for each of the five refused files.
    ASSERT_EQ(lines.size(), 7) << script.seen()[0].text.toStdString();
    EXPECT_EQ(lines[0], "5 of 5 files are not retrieved from the camera:");
    // The message gives the resolved place, so the expected text needs the canonical path. The two
    // differ where the temporary folder itself is reached through a link.
    QString const away = QFileInfo(elsewhere).canonicalFilePath();
    EXPECT_TRUE(lines.contains("readme.txt: it would land in " + away + "/readme.txt, outside " + target))
        << script.seen()[0].text.toStdString();
    EXPECT_TRUE(lines.contains("A001_C001_001.K7Q: it would land in " + away +
                               "/A001/A001_C001_001.K7Q, outside " + target));

    // No folder chosen: the File Browser's view hands over an empty folder.
    rig.panel->fileBrowser()->setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_TABLE);
    rig.pressTreeItem("/DCIM/A001");
    rig.panel->fileBrowser()->tableView()->selectAll();
    rig.panel->onDropEventFromCameraFileBrowserOccurred(rig.panel->fileBrowser(), QString());
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.seen()[1].text,
              "Nothing was retrieved from the camera: no folder is chosen in the File Browser. "
              "Choose the folder to retrieve into there, then drop the camera files on it.");
    // A wait of 0 ms looks at what has come in by now: neither drop may have asked the camera for
    // a file.
    EXPECT_FALSE(rig.sim->waitFor("S", "KFTPRETR", 0));
}

// The overwrite question counts the files in the way only: a folder in a file's place is named and left
// out, on this computer and on the camera; Skip Existing moves the others and keeps what was there.
TEST(CameraFilesWidget, TheOverwriteQuestionCountsFilesAndCanSkipThem)
{
    // One clip for each outcome: a.K7Q meets a local file and is skipped, b.K7Q meets a local
    // folder and is refused, and c.K7Q meets nothing and is fetched.
    PanelRig rig({{"/CARD/a.K7Q", pattern(3000, 1)},
                  {"/CARD/b.K7Q", pattern(3000, 2)},
                  {"/CARD/c.K7Q", pattern(3000, 3)},
                  {"/luts/dir.cube/inside.txt", "a folder on the camera"}});
    ASSERT_TRUE(rig.connectAndWalk());
    QString const target = rig.local("target");
    writeFile(target + "/a.K7Q", "local copy");
    QDir().mkpath(target + "/b.K7Q");
    pellix::test::ModalScript script;
    // The order counts: what cannot be fetched at all is reported first, and the overwrite
    // question then deals with the rest.
    script.answer("Not Retrieved", "OK").answer("Overwrite File", "Skip Existing");
    rig.panel->fileBrowser()->setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_TABLE);
    rig.pressTreeItem("/CARD");
    // selectAll takes only rows that are there, so the three clips have to be listed before it is
    // called.
    ASSERT_TRUE(spin([&] { return rig.label() == "3 items"; })) << rig.label().toStdString();
    rig.panel->fileBrowser()->tableView()->selectAll();
    rig.panel->onDropEventFromCameraFileBrowserOccurred(rig.panel->fileBrowser(), target);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.seen()[0].text,
              "1 of 3 files is not retrieved from the camera:\n\nb.K7Q: " + target + "/b.K7Q is a folder");
    // b.K7Q has been dealt with by the first message and is not counted again, so a.K7Q alone
    // gives the singular form.
    EXPECT_EQ(script.seen()[1].text,
              "There is a file with a duplicate name on the computer. Do you want to overwrite it?");
    ASSERT_TRUE(spin([&] {
        return readFile(target + "/c.K7Q") == pattern(3000, 3) &&
               rig.camera->allQueuedFileTransfersComplete();
    }));
    EXPECT_EQ(readFile(target + "/a.K7Q"), "local copy");
    EXPECT_TRUE(QFileInfo(target + "/b.K7Q").isDir());
    EXPECT_EQ(rig.camera->fileTransfers().size(), 1u) << "only c.K7Q was fetched";

    // A camera folder where a sent file goes.
    writeFile(rig.local("dir.cube"), "a lut");
    FakePathSource source(CameraFilesPathSource::DirectoryTree, {rig.local("dir.cube")});
    pellix::test::ModalScript sendScript;
    sendScript.answer("Not Sent", "OK");
    rig.panel->onDropEventFromPathSourceOccurred(&source);
    ASSERT_TRUE(spin([&] { return sendScript.done(); }));
    EXPECT_EQ(
        sendScript.seen()[0].text,
        "1 of 1 file is not sent to the camera:\n\ndir.cube: the camera has a folder of that name in /luts");
    // The only file was refused, so nothing is left to send and no store request may follow.
    EXPECT_FALSE(rig.sim->waitFor("S", "KFTPSTOR", 200));
}

TEST(CameraFilesWidget, ListingsThatWouldLeaveTheirFolderAreSkipped)
{
    struct Case
    {
        const char* name;
        std::string rootListing;
        QStringList shown;
    };
    // After "0|-1|" a listing is a row of flags and names, each closed by a bar. The first case
    // offers "..", ".", "a/b" and an empty name, all flagged 7 as folders; they must be neither
    // shown nor walked, while "DCIM" and "ok.txt" behind them still count. In the last case "%"
    // escapes the bar, so "a%|b" is the single name "a|b".
    const Case cases[] = {
        {"dot entries", "0|-1|7|..|7|.|7|a/b|7||7|DCIM|6|ok.txt|", {"DCIM", "ok.txt"}},
        {"not a list", "garbage", {}},
        {"escaped bar", "0|-1|6|a%|b|", {"a|b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prepared text replaces the listing of "/" alone; "/DCIM" is answered from the file
        // given here.
        PanelRig rig({{"/DCIM/x.K7Q", "x"}}, [&](CameraSimScenario& s) { s.transfers.listings["/"] = c.rootListing; });
        ASSERT_TRUE(rig.connectAndWalk());
        EXPECT_EQ(rig.modelChildren("/"), c.shown);
        // The tree holds folders only, so neither "ok.txt" nor the file "a|b" appears in it.
        EXPECT_EQ(rig.treeChildren("/"), c.shown.contains("DCIM") ? QStringList{"DCIM"} : QStringList());
        // Only real folders were listed.
        std::vector<std::string> listed;
        // The requested path is the second token of a list request. The paths are compared in
        // order of arrival, so "/" has to be asked for before "/DCIM".
        for (const CameraSimPacket& p : rig.sim->received())
            if (p.type == "G" && p.name == "KFTPLIST")
                listed.push_back(p.tokens.at(1));
        std::vector<std::string> const expected =
            c.shown.contains("DCIM") ? std::vector<std::string>{"/", "/DCIM"} : std::vector<std::string>{"/"};
        EXPECT_EQ(listed, expected);
    }

    // A camera whose folders go on and on: the walk stops listing at depth 32 and still completes.
    QString deep;
    // 40 levels go well past the limit of 32, so it is the limit that ends the walk and not the
    // card.
    for (int i = 0; i < 40; ++i)
        deep += "/d";
    PanelRig rig({{deep + "/end.bin", "e"}});
    CapturedLog log;
    ASSERT_TRUE(rig.connectAndWalk());
    QString depth32, depth33;
    for (int i = 0; i < 32; ++i)
        depth32 += "/d";
    depth33 = depth32 + "/d";
    ASSERT_TRUE(rig.modelItem(depth33));
    // The folder at depth 32 is the last one listed: its child "d" is in the model as depth33, but
    // depth33 itself is only logged and stays without children.
    EXPECT_EQ(rig.modelChildren(depth32), QStringList{"d"});
    EXPECT_EQ(rig.modelChildren(depth33), QStringList());
    EXPECT_TRUE(log.contains("ERROR: Not listing \"" + depth33.toStdString() + "\""));
}

// A camera file name holding a line break spoils its folder's listing on the way: the walk still ends,
// after the stall time-out, and the folder that could not be read is named.
TEST(CameraFilesWidget, AFolderTheCameraNeverListsEndsTheWalkAndIsNamed)
{
    PanelRig rig({{"/DCIM/A001/clip.K7Q", "clip"}, {"/luts/a.cube", "lut"}},
                 [](CameraSimScenario& s) { s.transfers.files["/DCIM/bad\nname.K7Q"] = "broken"; });
    // Set before connecting, because the walk that waits on this time-out begins with the
    // connection. The 1500 ms appear in the message as "1 s", in whole seconds rounded down.
    rig.camera->setFileTransferStallTimeout(std::chrono::milliseconds(1500));
    pellix::test::ModalScript script;
    script.answer("Camera Files", "OK");
    // The walk counts as finished although "/DCIM" was never read: a folder given up on must not
    // keep the panel in its loading state.
    ASSERT_TRUE(rig.connectAndWalk()) << rig.label().toStdString();
    EXPECT_NE(rig.label(), "Loading camera tree...");
    EXPECT_EQ(rig.modelChildren("/luts"), QStringList{"a.cube"}) << "the other folders are read";
    ASSERT_TRUE(spin([&] { return script.done(); }));
    EXPECT_EQ(script.seen()[0].text, "1 of the camera's folders could not be read; what it holds is not "
                                     "shown:\n\n/DCIM: the camera did not answer within 1 s");
}

TEST(CameraFilesWidget, ProgressShowsRunningAndFinishedTransfersOnly)
{
    // Nothing is connected here. The reports are handed to the panel's slots directly, which fixes
    // their order and content exactly.
    PanelRig rig({});
    QList<generic_file_transfer_info> queue;
    generic_file_transfer_info running;
    running.uuid = "u1";
    running.fileName = "a.cube";
    running.state = TRANSFER_IN_PROGRESS;
    queue.append(running);
    rig.panel->onCamKFTPTransferQueueUpdated(queue);
    EXPECT_EQ(rig.panel->stackedWidget()->currentIndex(), 1);
    // With the transfers list in front, the label counts its rows and no longer the entries of a
    // camera folder.
    EXPECT_EQ(rig.label(), "1 item");
    QProgressBar* bar = rig.panel->progressBar();
    auto* table = rig.panel->transfersWidget()->findChild<QTableView*>();

    struct Case
    {
        kftp_error_t error;
        int percent;
        bool shown;
        const char* format;
    };
    // BUSY has to come first, while the bar has not been shown yet: it must leave it hidden. The
    // three reports after it all show the bar, the one with an error included.
    const Case cases[] = {{KFTP_ERROR_BUSY, 10, false, ""},
                          {KFTP_ERROR_NONE, 45, true, "2 of 3: a.cube"},
                          {KFTP_ERROR_GENERIC, 70, true, "2 of 3: a.cube"},
                          {KFTP_ERROR_COMPLETE, 100, true, "2 of 3: a.cube"}};
    int shownPercent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.error));
        kftp_transfer_status_info_t status;
        status.uuid = "u1";
        status.fileName = "a.cube";
        status.error = c.error;
        status.percent = c.percent;
        // With 1 of 3 finished the current file is the second, so the text reads "2 of 3". The
        // last case keeps that text, since the count it reports is still 1.
        status.finishedCount = 1;
        status.totalCount = 3;
        rig.panel->onCamKFTPTransferStatusUpdated(status);
        // Only a code no greater than KFTP_ERROR_COMPLETE moves the expected percentage; after a
        // greater one, bar and table must keep the last value. The test therefore depends on the
        // order of the enum's values.
        if (c.error <= KFTP_ERROR_COMPLETE)
            shownPercent = c.percent;
        EXPECT_EQ(bar->isVisible(), c.shown);
        // A progress bar that has not been given a value reads -1, one below its default minimum
        // of 0.
        EXPECT_EQ(bar->value(), c.shown ? shownPercent : -1);
        if (c.shown) {
            EXPECT_EQ(bar->format(), c.format);
        }
        // While no percentage has been taken over, the row shows its state as "In Progress"; after
        // that it shows the number, such as "45 %".
        EXPECT_EQ(table->model()->index(0, 3).data().toString(),
                  shownPercent ? QString("%1 %").arg(shownPercent) : QString("In Progress"));
    }
    // The session has nothing queued: a state change hides the bar.
    running.state = TRANSFER_COMPLETE;
    rig.panel->onCamKFTPTransferStateUpdated(running);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(table->model()->index(0, 3).data().toString(), "Complete");
}

TEST(CameraFilesWidget, ReportsFromTheSessionThreadsWhileThePanelComesAndGoes)
{
    // The session reports on its own threads while the panel is built, walks and is destroyed; no report
    // may reach a destroyed panel.
    for (int round = 0; round < 6; ++round) {
        PanelRig rig(cameraMedia());
        rig.camera->connect();
        std::atomic<bool> stop{false};
        // Keeps requesting a listing about every millisecond, so that reports are likely to be
        // under way at the moment the panel goes.
        std::thread other([&] {
            while (!stop) {
                rig.camera->getKFTPList("/DCIM");
                rig.camera->allQueuedFileTransfersComplete();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        spin([] { return false; }, 20 * round);
        // Only the panel goes: the camera lives on, and the other thread keeps calling it.
        rig.panel.reset();
        // Gives reports that were already on their way time to arrive after the panel is gone.
        spin([] { return false; }, 50);
        // The thread uses rig and stop by reference, so it has to be stopped and joined before the
        // round ends and both are destroyed.
        stop = true;
        other.join();
    }
}

// The camera drops off the network in the middle of a fetch: every row of the transfers list ends, the
// running and the pending ones in error, and no part of a file is left on the computer. Once the camera is
// back, the list holds no row of the lost connection.
TEST(CameraFilesWidget, ACameraLostMidFetchLeavesEveryRowEnded)
{
    // 4 << 20 is 4 MiB. Together with the delay of 1 ms for each fragment, this keeps BIG.K7Q
    // running long enough to lose the connection in the middle of it.
    PanelRig rig({{"/DCIM/BIG.K7Q", pattern(4 << 20, 5)}, {"/DCIM/SMALL.K7Q", pattern(3000, 6)}},
                 [](CameraSimScenario& s) { s.transfers.fragmentDelayMs = 1; });
    ASSERT_TRUE(rig.connectAndWalk());
    // Written by the session's thread and read by the test's, hence atomic.
    std::atomic<int> progress{0};
    // Declared after progress and so destroyed before it: the slot is disconnected while the
    // counter it refers to still exists.
    boost::signals2::scoped_connection link =
        rig.camera->kftpTransferStatusUpdated.connect([&](const kftp_transfer_status_info_t& s) {
            if (s.error == KFTP_ERROR_NONE && s.percent > progress)
                progress = s.percent;
        });
    QString const target = rig.local("fetched");
    QDir().mkpath(target);
    rig.panel->fileBrowser()->setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_TABLE);
    rig.pressTreeItem("/DCIM");
    ASSERT_TRUE(spin([&] { return rig.label() == "2 items"; }, 60000)) << rig.label().toStdString();
    rig.panel->fileBrowser()->tableView()->selectAll();
    rig.panel->onDropEventFromCameraFileBrowserOccurred(rig.panel->fileBrowser(), target);
    // One per cent shows that file data is coming in, so the connection is cut during the fetch
    // and not before it.
    ASSERT_TRUE(spin([&] { return progress >= 1; }, 60000));
    pellix::test::ModalScript script;
    // Scripted before the connection is cut, because the message may open as soon as the loss is
    // noticed.
    script.answer("Retrieval Incomplete", "OK");
    rig.sim->dropConnection();
    auto* table = rig.panel->transfersWidget()->findChild<QTableView*>();
    // Reads the table afresh at each call, so it can be polled, and finds the row by file name. A
    // missing row gives "(no row)", which no expected status matches.
    auto const statusOf = [&](const QString& name) {
        for (int r = 0; r < table->model()->rowCount(); ++r)
            if (table->model()->index(r, 2).data().toString() == name)
                return table->model()->index(r, 3).data().toString();
        return QString("(no row)");
    };
    QString const lost = "Error: the connection to the camera was lost";
    EXPECT_TRUE(spin([&] { return statusOf("BIG.K7Q") == lost; }, 60000))
        << statusOf("BIG.K7Q").toStdString();
    // Whether SMALL.K7Q came through before the cut is a matter of timing, so both endings are
    // accepted. A row still pending or running is not.
    EXPECT_TRUE(statusOf("SMALL.K7Q") == lost || statusOf("SMALL.K7Q") == "Complete")
        << statusOf("SMALL.K7Q").toStdString();
    EXPECT_FALSE(QFile::exists(target + "/BIG.K7Q"));
    EXPECT_FALSE(rig.panel->progressBar()->isVisible());
    // The user hears of it at once, with each file not fetched (neither lies in a clip folder).
    ASSERT_TRUE(spin([&] { return script.done(); }, 60000));
    ASSERT_EQ(script.seen().size(), 1u);
    // Taken from the table, so that message and rows have to agree: if SMALL.K7Q came through, the
    // text counts 1 of 2 and names BIG.K7Q alone.
    bool const both = statusOf("SMALL.K7Q") != "Complete";
    EXPECT_EQ(
        script.seen()[0].text.toStdString(),
        (both ? "2 of 2 files were not retrieved from the camera:\n\nBIG.K7Q: the connection to the camera "
                "was lost\nSMALL.K7Q: the connection to the camera was lost"
              : "1 of 2 files was not retrieved from the camera:\n\nBIG.K7Q: the connection to the camera "
                "was lost"));

    // Up to here the failed rows are still listed; it is the new connection that clears them.
    rig.camera->connect();
    ASSERT_TRUE(spin([&] { return rig.camera->isConnected(); }, kConnectWaitMs))
        << "the camera did not come back";
    EXPECT_TRUE(spin([&] { return table->model()->rowCount() == 0; }, 60000))
        << table->model()->rowCount() << " rows of the lost connection";
    // The session's own list has to be empty too, not just the table that displays it.
    EXPECT_TRUE(rig.camera->fileTransfers().empty());
}

// A second fetch into the same queue, cut short: the message names only what that fetch did not bring,
// counted among its own files; the whole first fetch came in and is not named again.
TEST(CameraFilesWidget, ACutShortFetchAfterAWholeOneNamesOnlyItsOwnFiles)
{
    PanelRig rig({{"/DCIM/BIG.K7Q", pattern(4 << 20, 5)},
                  {"/DCIM/SMALL.K7Q", pattern(3000, 6)},
                  {"/DONE/FIRST.K7Q", pattern(2000, 7)}},
                 [](CameraSimScenario& s) { s.transfers.fragmentDelayMs = 1; });
    ASSERT_TRUE(rig.connectAndWalk());
    pellix::test::ModalScript script;
    // One answer is enough: the first fetch must not open a message at all.
    script.answer("Retrieval Incomplete", "OK");
    QString const target = rig.local("fetched");
    QDir().mkpath(target);
    rig.pressTreeItem("/DONE");
    rig.panel->onDropEventFromCameraDirectoryTreeOccurred(rig.panel->directoryTree(), target);
    ASSERT_TRUE(spin([&] {
        return readFile(target + "/DONE/FIRST.K7Q") == pattern(2000, 7) &&
               rig.camera->allQueuedFileTransfersComplete();
    }));
    // Leaves 100 ms for a message that must not come; one that did would be found in seen().
    spin([] { return false; }, 100);
    EXPECT_TRUE(script.seen().empty()) << "a whole fetch says nothing";

    std::atomic<int> progress{0};
    boost::signals2::scoped_connection link =
        rig.camera->kftpTransferStatusUpdated.connect([&](const kftp_transfer_status_info_t& s) {
            // The name is checked as well, so that progress on SMALL.K7Q cannot set off the cut
            // before BIG.K7Q is running.
            if (s.fileName == "BIG.K7Q" && s.error == KFTP_ERROR_NONE && s.percent > progress)
                progress = s.percent;
        });
    rig.panel->fileBrowser()->setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_TABLE);
    rig.pressTreeItem("/DCIM");
    ASSERT_TRUE(spin([&] { return rig.label() == "2 items"; }, 60000)) << rig.label().toStdString();
    rig.panel->fileBrowser()->tableView()->selectAll();
    rig.panel->onDropEventFromCameraFileBrowserOccurred(rig.panel->fileBrowser(), target);
    ASSERT_TRUE(spin([&] { return progress >= 1; }, 60000));
    rig.sim->dropConnection();
    ASSERT_TRUE(spin([&] { return script.done(); }, 60000)) << "the cut-short fetch said nothing";
    ASSERT_EQ(script.seen().size(), 1u);
    std::string const text = script.seen()[0].text.toStdString();
    // The number in front is left open, since it is 1 or 2 depending on whether SMALL.K7Q came
    // through. The total must be 2: a 3 would mean that the first fetch had been counted in.
    EXPECT_NE(text.find(" of 2 files "), std::string::npos) << text;
    EXPECT_NE(text.find("BIG.K7Q: the connection to the camera was lost"), std::string::npos) << text;
    EXPECT_EQ(text.find("FIRST.K7Q"), std::string::npos) << text;
}
