// The camera panels of the main window against a simulated camera: clips pulled from the camera's card
// onto a local folder, a pull cut short by a camera that goes away, takes recorded after a pull or
// without an output folder, and a take and a pull sharing the camera's one stream.
#include "MainWindowClips.h"

#include "camera/CameraTestFiles.h"
#include "camera/stream/Camera.h"
#include "camera/stream/StreamRecorder.h"
#include "k7q/ClipReader.h"
#include "support/ModalScript.h"
#include "tools/camera-sim/CameraSimStream.h"
#include "tools/camera-sim/CameraSimulator.h"
#include "ui/bins/LinkOnlyFileSystemModel.h"
#include "ui/browser/BrowserSidebarCamerasWidget.h"
#include "ui/browser/DirectoryBrowserWidget.h"
#include "ui/browser/FileBrowserSidebar.h"
#include "ui/tether/CameraControlWidget.h"
#include "ui/tether/CameraDirectoryTree.h"
#include "ui/tether/CameraFileBrowser.h"
#include "ui/tether/CameraFileBrowserTableView.h"
#include "ui/tether/CameraFilesToolbar.h"
#include "ui/tether/CameraFilesWidget.h"
#include "ui/tether/FileTransfersWidget.h"
#include "ui/tether/TetherTestSupport.h"
#include "ui/widgets/TovaErrorDialog.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <boost/filesystem.hpp>

#include <atomic>
#include <functional>
#include <memory>

#include <signal.h>

namespace {

using namespace mainwindowtest;
namespace fs = boost::filesystem;

// The card of /A001 with three clips, the second large enough to be caught half way.
const char* const kClips[] = {"A001_C001_0102AB", "A001_C002_0102AB", "A001_C003_0102AB"};

class MainWindowCameraFilesTest : public MainWindowClipsTest
{
protected:
    // A camera ready for tethering on the control port at `address`, its card in `media`.
    CameraSimScenario cardCamera(std::string const& address)
    {
        for (int i = 0; i < 3; ++i) {
            QString const clip = QString::fromLatin1(kClips[i]);
            writeFile(media.path() + "/A001/" + clip + ".VDF/" + clip + "_001.K7Q",
                      pattern(i == 1 ? (4 << 20) : 3000, unsigned(i + 1)));
        }
        CameraSimScenario s = cameraOnControlPort(address);
        s.transfers.mediaFolder = media.path().toStdString();
        s.values["PRIMARY_STORAGE"] = "1";
        s.values["RECORD_MODE"] = "0";
        s.values["RECORD_STATE_BASE"] = "0";
        return s;
    }
    static DirectoryBrowserWidget* folderTree(TovaMainWindow& window)
    {
        return window.getBrowserView()->getFileBrowserSidebar()->directory();
    }
    // Connects from the cameras list of the sidebar, as a double click does, and waits until the camera
    // files panel shows the card's root.
    static void connectFromSidebar(WiredWindow& w, QString const& address)
    {
        BrowserSidebarCamerasWidget* const list = w->getBrowserView()->getFileBrowserSidebar()->cameras();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return list->count() > 0 && list->item(0)->text() != QStringLiteral("Searching..."); },
            60000));
        list->addCamerasToList({{"TETH", "P1", "T", "V", address.toStdString()}});
        list->onItemDoubleClicked(list->item(list->count() - 1));
        CameraFilesWidget* const panel = w->findChild<CameraFilesWidget*>();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return panel->navigationHistory() == QList<QString>{"/"} &&
                       panel->directoryTree()->isEnabled();
            },
            kConnectWaitMs))
            << "the camera's card was not shown";
    }
    // The sidebar's folder tree shows `root`, as a user chooses it.
    static void showFolder(TovaMainWindow& window, QString const& root)
    {
        window.getBrowserView()->getFileBrowserSidebar()->setRootPath(root);
    }
    // The rectangle of `folder` in the sidebar's folder tree, once the tree shows it.
    static QRect folderCell(TovaMainWindow& window, QString const& folder)
    {
        DirectoryBrowserWidget* const tree = folderTree(window);
        QRect cell;
        bool const shown = QTest::qWaitFor(
            [&] {
                QModelIndex const index = tree->fileSystemModel()->index(folder);
                cell = index.isValid() ? tree->visualRect(index) : QRect();
                return cell.isValid() && tree->viewport()->rect().contains(cell.center());
            },
            30000);
        return shown ? cell : QRect();
    }
    // A click on `folder` in the sidebar's folder tree: the browser shows it, and takes go there.
    static void chooseFolder(TovaMainWindow& window, QString const& folder)
    {
        QRect const cell = folderCell(window, folder);
        ASSERT_TRUE(cell.isValid()) << "the folder tree does not show " << folder.toStdString();
        QTest::mouseClick(folderTree(window)->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // Selects /A001 in the camera's file list and drops it on `target` in the sidebar's folder tree.
    static void pullA001(TovaMainWindow& window, CameraFilesWidget& panel, QString const& target)
    {
        panel.fileBrowser()->setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_TABLE);
        QTableView* const table = panel.fileBrowser()->tableView();
        int row = -1;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            if (table->model()->index(r, 0).data().toString() == QStringLiteral("A001"))
                row = r;
        ASSERT_GE(row, 0) << "no A001 on the card";
        table->selectRow(row);
        QRect const cell = folderCell(window, target);
        ASSERT_TRUE(cell.isValid()) << "the folder tree does not show " << target.toStdString();
        ASSERT_TRUE(folderTree(window)->dropFrom(table, cell.center()));
    }
    // Keeps `percent` at the last progress the session reported for clip `i` while it runs.
    static boost::signals2::scoped_connection watchPercent(WiredWindow& w, int i, std::atomic<int>& percent)
    {
        std::string const name = std::string(kClips[i]) + "_001.K7Q";
        return w.camera->camera->kftpTransferStatusUpdated.connect(
            [&percent, name](K7QStreamServer::kftp_transfer_status_info_t const& s) {
                if (s.fileName == name && s.error == KFTP_ERROR_NONE)
                    percent = s.percent;
            });
    }
    static QString statusOf(CameraFilesWidget& panel, QString const& name)
    {
        QAbstractItemModel* const model = panel.transfersWidget()->findChild<QTableView*>()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 2).data().toString() == name)
                return model->index(r, 3).data().toString();
        return QStringLiteral("(no row)");
    }

    // A row's status once its file has ended: the rows follow the session's reports still on their way to
    // the panel, which the box of a pull's end does not wait for (it reads the session's own queue).
    static QString settledStatusOf(CameraFilesWidget& panel, QString const& name)
    {
        QString now;
        // Past the deadline the status as it stands is what the case compares, and names.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                now = statusOf(panel, name);
                return now != "Pending" && now != "In Progress" && now != "(no row)";
            },
            30000));
        return now;
    }

    // The path of a clip's file on the camera's card.
    static std::string onCard(int i)
    {
        return "/A001/" + std::string(kClips[i]) + ".VDF/" + kClips[i] + "_001.K7Q";
    }
    // A camera whose files come through the stream and whose record start streams a take of
    // `kTakeFrames` small frames at 24 frames a second to the window's stream server.
    CameraSimScenario streamingCamera(std::string const& address, int streamPort)
    {
        CameraSimScenario s = cardCamera(address);
        s.cameraInterface = 2;
        s.streamsRecordings = true;
        s.recordStream.port = streamPort;
        s.recordStream.width = 128;
        s.recordStream.height = 64;
        s.recordStream.frames = kTakeFrames;
        s.recordStream.fps = 24;
        return s;
    }
    // Starts the window, chooses day/takes in its folder tree as the takes' folder and connects it to a
    // streaming camera at `address` (changed by `shape` first), whose files and takes reach the window's
    // stream server. Pulls go to day/card.
    void connectStreamingCamera(WiredWindow& w, std::string const& address,
                                std::function<void(CameraSimScenario&)> const& shape)
    {
        QString const root = folder(QStringLiteral("day"));
        dayTakes = folder(QStringLiteral("day/takes"));
        dayCard = folder(QStringLiteral("day/card"));
        w.start();
        TovaMainWindow& window = *w.window;
        window.show();
        K7QStreamServer::StreamServer* const server = window.getStreamServer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->isListening(); }, 30000));
        CameraSimScenario scenario = streamingCamera(address, server->port());
        shape(scenario);
        daySim = std::make_unique<CameraSimulator>(scenario);
        ASSERT_TRUE(daySim->start());
        daySim->pushTo(server->port());
        showFolder(window, root);
        ASSERT_NO_FATAL_FAILURE(chooseFolder(window, dayTakes));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->outputPath() == dayTakes.toStdString(); }, 30000));
        ASSERT_NO_FATAL_FAILURE(connectFromSidebar(w, QString::fromStdString(address)));
        ASSERT_EQ(w.camera->camera->connectionInterface(), 2);
    }
    // The frames of the take the server recorded last, read back through our clip reader; -1 when there
    // is no take or it cannot be read.
    static long long takeFrames(K7QStreamServer::StreamServer& server)
    {
        std::list<std::string> const files = server.getRecordedFileList();
        if (files.empty())
            return -1;
        for (fs::directory_iterator it(fs::path(files.back()).parent_path()), end; it != end; ++it) {
            std::string const name = it->path().filename().string();
            if (name.size() > 8 && name.compare(name.size() - 8, 8, "_001.K7Q") == 0) {
                k7q::ClipReader reader;
                if (reader.open(it->path().string()) != k7q::LoadStatus::Ok)
                    return -1;
                return (long long)reader.frameCount();
            }
        }
        return -1;
    }
    // Whether a pulled clip is on disk byte for byte as the camera has it.
    static bool pulledWhole(CameraSimulator const& camera, QString const& into, int i)
    {
        std::string const pulled = readFile(into + "/A001/" + kClips[i] + ".VDF/" + kClips[i] + "_001.K7Q");
        return pulled == camera.file(onCard(i));
    }

    static constexpr int kTakeFrames = 48;
    QTemporaryDir media;
    // Of connectStreamingCamera.
    std::unique_ptr<CameraSimulator> daySim;
    QString dayTakes;
    QString dayCard;
};

// The camera goes away while the second of three clips is coming in: the window says at once which clips
// were not pulled and why, and the transfers list gives each failed row the same reason; the clip that
// came in whole is on disk, nothing of the others is.
TEST_F(MainWindowCameraFilesTest, APullCutShortByALostCameraNamesEachClipNotPulled)
{
    CameraSimScenario scenario = cardCamera("127.0.0.177");
    scenario.transfers.fragmentDelayMs = 1;
    auto sim = std::make_unique<CameraSimulator>(scenario);
    ASSERT_TRUE(sim->start());
    QString const work = folder(QStringLiteral("work"));
    QString const card = folder(QStringLiteral("work/card"));
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    showFolder(window, work);
    ASSERT_NO_FATAL_FAILURE(connectFromSidebar(w, QStringLiteral("127.0.0.177")));
    CameraFilesWidget& panel = *window.findChild<CameraFilesWidget*>();

    std::atomic<int> secondPercent{0};
    boost::signals2::scoped_connection const progress = watchPercent(w, 1, secondPercent);
    ASSERT_NO_FATAL_FAILURE(pullA001(window, panel, card));
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondPercent >= 5; }, 60000))
        << "the second clip never came in";

    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Retrieval Incomplete"), QStringLiteral("OK"));
    sim.reset(); // the camera is switched off
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "the pull ended without a word";
    ASSERT_EQ(script.seen().size(), 1u);
    QString const lost = QStringLiteral("the connection to the camera was lost");
    EXPECT_EQ(script.seen()[0].text.toStdString(),
              QStringLiteral("2 of 3 clips were not retrieved from the camera:\n\n%1: %3\n%2: %3")
                  .arg(kClips[1], kClips[2], lost)
                  .toStdString());
    for (int i : {1, 2})
        EXPECT_EQ(settledStatusOf(panel, QString::fromLatin1(kClips[i]) + "_001.K7Q"), "Error: " + lost) << i;
    EXPECT_EQ(settledStatusOf(panel, QString::fromLatin1(kClips[0]) + "_001.K7Q"), "Complete");

    QString const first = card + "/A001/" + kClips[0] + ".VDF/" + kClips[0] + "_001.K7Q";
    EXPECT_EQ(readFile(first), pattern(3000, 1));
    for (int i : {1, 2}) {
        QDir const clip(card + "/A001/" + kClips[i] + ".VDF");
        EXPECT_TRUE(clip.entryList(QDir::Files | QDir::Hidden).isEmpty()) << kClips[i];
    }
}

// A camera whose files come through the stream (interface 2) pushes each clip of the card to the window's
// own stream server: a clip is complete only with its own file, byte for byte the camera's; the camera's
// push of another clip's file for the last one is refused, named in its row and told at once, and its
// folder holds nothing.
TEST_F(MainWindowCameraFilesTest, APullThroughTheStreamTakesEachClipsOwnFileOnly)
{
    CameraSimScenario scenario = cardCamera("127.0.0.175");
    scenario.cameraInterface = 2;
    auto const onCard = [](int i) {
        return "/A001/" + std::string(kClips[i]) + ".VDF/" + kClips[i] + "_001.K7Q";
    };
    scenario.transfers.pushedInstead[onCard(2)] = onCard(0);
    CameraSimulator sim(scenario);
    ASSERT_TRUE(sim.start());
    QString const work = folder(QStringLiteral("work"));
    QString const card = folder(QStringLiteral("work/card"));
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.getStreamServer()->isListening(); }, 30000));
    sim.pushTo(window.getStreamServer()->port());
    showFolder(window, work);
    ASSERT_NO_FATAL_FAILURE(connectFromSidebar(w, QStringLiteral("127.0.0.175")));
    ASSERT_EQ(w.camera->camera->connectionInterface(), 2);
    CameraFilesWidget& panel = *window.findChild<CameraFilesWidget*>();
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Retrieval Incomplete"), QStringLiteral("OK"));
    ASSERT_NO_FATAL_FAILURE(pullA001(window, panel, card));
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "the pull ended without a word";
    QString const other = QStringLiteral("the camera sent \"%1_001.K7Q\" in its place").arg(kClips[0]);
    EXPECT_EQ(script.seen()[0].text.toStdString(),
              QStringLiteral("1 of 3 clips was not retrieved from the camera:\n\n%1: %2")
                  .arg(kClips[2], other)
                  .toStdString());
    EXPECT_EQ(settledStatusOf(panel, QString::fromLatin1(kClips[2]) + "_001.K7Q"), "Error: " + other);
    for (int i : {0, 1}) {
        EXPECT_EQ(statusOf(panel, QString::fromLatin1(kClips[i]) + "_001.K7Q"), "Complete") << i;
        std::string const pulled = readFile(card + "/A001/" + kClips[i] + ".VDF/" + kClips[i] + "_001.K7Q");
        EXPECT_TRUE(pulled == sim.file(onCard(i))) << kClips[i] << ": " << pulled.size() << " bytes";
    }
    QDir const last(card + "/A001/" + kClips[2] + ".VDF");
    EXPECT_TRUE(last.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    w.camera->disconnect();
}

// A pull sets no folder for takes: after it, Record writes the take into the folder the user chose, not
// into the folder of the last clip pulled.
TEST_F(MainWindowCameraFilesTest, ATakeAfterAPullGoesToTheChosenFolder)
{
    CameraSimulator sim(cardCamera("127.0.0.178"));
    ASSERT_TRUE(sim.start());
    QString const root = folder(QStringLiteral("shoot"));
    QString const work = folder(QStringLiteral("shoot/takes"));
    QString const card = folder(QStringLiteral("shoot/card"));
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    showFolder(window, root);
    ASSERT_NO_FATAL_FAILURE(chooseFolder(window, work));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.getStreamServer()->outputPath() == work.toStdString(); }, 30000))
        << "choosing the folder did not make it the takes' folder";
    ASSERT_NO_FATAL_FAILURE(connectFromSidebar(w, QStringLiteral("127.0.0.178")));
    CameraFilesWidget& panel = *window.findChild<CameraFilesWidget*>();
    ASSERT_NO_FATAL_FAILURE(pullA001(window, panel, card));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w.camera->camera->allQueuedFileTransfersComplete() &&
                   statusOf(panel, QString::fromLatin1(kClips[2]) + "_001.K7Q") == QStringLiteral("Complete");
        },
        60000))
        << "the pull did not complete";
    QString const last = card + "/A001/" + kClips[2] + ".VDF";
    ASSERT_TRUE(QFileInfo::exists(last + "/" + kClips[2] + "_001.K7Q"));

    CameraControlWidget* const controls = window.findChild<CameraControlWidget*>();
    ASSERT_NE(controls, nullptr);
    K7QStreamServer::StreamServer* const server = window.getStreamServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->recordButton()->isEnabled(); }, 60000));
    QTest::mouseClick(controls->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.value("RECORD_STATE_BASE") == "1"; }, 60000))
        << "the camera was not told to record";

    k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    CameraSimStream cam(server->port(), "127.0.0.178");
    cam.send(encoder.startPacket());
    ASSERT_TRUE(cam.reply().has_value());
    ASSERT_TRUE(cam.sendWindowed(pellix::test::clipStream(encoder, spec, 2), 32));
    QTest::mouseClick(controls->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(cam.sendWindowed(encoder.cameraFile(), 32));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->getRecordedFileList().empty(); }, 60000));
    fs::path const take = fs::path(server->getRecordedFileList().front()).parent_path();
    EXPECT_EQ(take.parent_path().string(), work.toStdString());
    EXPECT_EQ(QDir(last).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QString::fromLatin1(kClips[2]) + "_001.K7Q"})
        << "something was written into the pulled clip";
    EXPECT_EQ(server->outputPath(), work.toStdString());
    w.camera->disconnect();
}

// A 2 s take recording through the stream, and the card's folder dropped onto a local folder while it
// records, with a camera that pushes what it is asked for at once: the camera has one stream, so the
// pull waits for the take. The take holds every frame the camera sent, and each clip pulled after it, the
// queued ones behind the first, comes byte for byte.
TEST_F(MainWindowCameraFilesTest, APullAskedDuringATakeWaitsForItAndTheTakeHoldsEveryFrame)
{
    WiredWindow w;
    ASSERT_NO_FATAL_FAILURE(connectStreamingCamera(
        w, "127.0.0.180", [](CameraSimScenario& s) { s.transfers.pushesWhileRecording = true; }));
    TovaMainWindow& window = *w.window;
    K7QStreamServer::StreamServer* const server = window.getStreamServer();
    CameraFilesWidget& panel = *window.findChild<CameraFilesWidget*>();
    K7QStreamServer::Camera& session = *w.camera->camera;
    // A retrieval that starts while the take holds the stream would cut the take; the one that waits says
    // what for.
    std::atomic<bool> startedDuringTake{false};
    std::atomic<bool> waitSaid{false};
    boost::signals2::scoped_connection starts =
        session.kftpTransferStateUpdated.connect([&](K7QStreamServer::generic_file_transfer_info const& t) {
            if (t.state == K7QStreamServer::TRANSFER_IN_PROGRESS && session.tetheredRetrievalsHeld())
                startedDuringTake = true;
            if (t.state == K7QStreamServer::TRANSFER_PENDING &&
                t.reason == "waits until the take recording through the stream ends")
                waitSaid = true;
        });
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Retrieval Incomplete"), QStringLiteral("OK"));

    CameraControlWidget* const controls = window.findChild<CameraControlWidget*>();
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->recordButton()->isEnabled(); }, 60000));
    QTest::mouseClick(controls->recordButton(), Qt::LeftButton);
    // The take's frames are reaching the takes folder.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !QDir(dayTakes)
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                        .isEmpty();
        },
        60000))
        << "the take did not start";
    // The take lasts 2 s of the camera's clock from its first frame: the drop comes while it records.
    ASSERT_NO_FATAL_FAILURE(pullA001(window, panel, dayCard));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (statusOf(panel, QString::fromLatin1(kClips[i]) + "_001.K7Q") !=
                    QStringLiteral("Complete"))
                    return false;
            return !server->getRecordedFileList().empty();
        },
        120000))
        << "the pull or the take did not end: "
        << statusOf(panel, QString::fromLatin1(kClips[0]) + "_001.K7Q").toStdString();
    EXPECT_FALSE(startedDuringTake) << "a retrieval started while the take held the stream";
    EXPECT_TRUE(waitSaid) << "the pull's row did not say it waits for the take";
    EXPECT_EQ(takeFrames(*server), kTakeFrames);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pulledWhole(*daySim, dayCard, i)) << kClips[i];
    EXPECT_TRUE(script.seen().empty()) << "a whole pull says nothing";
    w.camera->disconnect();
}

// Record pressed while a clip is being pushed: the take takes the stream and holds every frame; the push
// it broke off ends saying so, the window names the clip, and the clip queued behind it comes whole after
// the take.
TEST_F(MainWindowCameraFilesTest, RecordDuringAPushKeepsTheTakeWholeAndSaysWhyThePushStopped)
{
    WiredWindow w;
    // The second clip's 4 MB take the camera a while to push.
    ASSERT_NO_FATAL_FAILURE(connectStreamingCamera(
        w, "127.0.0.181", [](CameraSimScenario& s) { s.transfers.pushFragmentDelayMs = 25; }));
    TovaMainWindow& window = *w.window;
    K7QStreamServer::StreamServer* const server = window.getStreamServer();
    CameraFilesWidget& panel = *window.findChild<CameraFilesWidget*>();
    std::atomic<int> secondPercent{0};
    boost::signals2::scoped_connection const progress = watchPercent(w, 1, secondPercent);
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Retrieval Incomplete"), QStringLiteral("OK"));
    ASSERT_NO_FATAL_FAILURE(pullA001(window, panel, dayCard));
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondPercent >= 5; }, 60000))
        << "the second clip's push never began";

    CameraControlWidget* const controls = window.findChild<CameraControlWidget*>();
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(controls->recordButton()->isEnabled());
    QTest::mouseClick(controls->recordButton(), Qt::LeftButton);
    QString const why = QStringLiteral("the camera stopped sending it to record a take");
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "the broken-off push said nothing";
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text.toStdString(),
              QStringLiteral("1 of 3 clips was not retrieved from the camera:\n\n%1: %2")
                  .arg(kClips[1], why)
                  .toStdString());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return statusOf(panel, QString::fromLatin1(kClips[2]) + "_001.K7Q") ==
                       QStringLiteral("Complete") &&
                   !server->getRecordedFileList().empty();
        },
        120000))
        << "the queued clip or the take did not end: "
        << statusOf(panel, QString::fromLatin1(kClips[2]) + "_001.K7Q").toStdString();
    EXPECT_EQ(takeFrames(*server), kTakeFrames);
    EXPECT_EQ(settledStatusOf(panel, QString::fromLatin1(kClips[1]) + "_001.K7Q"), "Error: " + why);
    for (int i : {0, 2}) {
        EXPECT_EQ(statusOf(panel, QString::fromLatin1(kClips[i]) + "_001.K7Q"), "Complete") << i;
        EXPECT_TRUE(pulledWhole(*daySim, dayCard, i)) << kClips[i];
    }
    QDir const broken(dayCard + "/A001/" + kClips[1] + ".VDF");
    EXPECT_TRUE(broken.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    w.camera->disconnect();
}

// No folder is chosen: Record says why and the camera is told nothing, so it is not left recording.
TEST_F(MainWindowCameraFilesTest, RecordWithoutAnOutputFolderTellsTheCameraNothing)
{
    CameraSimulator sim(cardCamera("127.0.0.179"));
    ASSERT_TRUE(sim.start());
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    ASSERT_NO_FATAL_FAILURE(connectFromSidebar(w, QStringLiteral("127.0.0.179")));
    K7QStreamServer::StreamServer* const server = window.getStreamServer();
    ASSERT_EQ(server->outputPath(), "") << "a folder was chosen before the case";
    CameraControlWidget* const controls = window.findChild<CameraControlWidget*>();
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->recordButton()->isEnabled(); }, 60000));

    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Tether Error"), QStringLiteral("OK"));
    QTest::mouseClick(controls->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(script.done());
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text,
              "Please select an output directory in the file browser: No output path specified");
    // The release's key action follows the press on the same connection: what the press told the camera
    // has arrived by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.value("KEYACTION") == "166"; }, 60000));
    for (CameraSimPacket const& p : sim.received())
        EXPECT_FALSE(p.type == "S" && p.name == "RECSTABA" && !p.tokens.empty() && p.tokens.back() != "0")
            << "the camera was told to record: " << p.tokens.back();
    EXPECT_EQ(sim.value("RECORD_STATE_BASE"), "0");
    EXPECT_FALSE(controls->isRecording());
    EXPECT_FALSE(controls->isPreviewing());
    EXPECT_NE(controls->recordButton()->text().toStdString(), "Stop Recording");
    w.camera->disconnect();
}

// The camera-sim program as a camera that records takes of `frames` small frames through the stream to
// the window's stream server, answering on the control port at `address`.
struct CameraProgram
{
    QProcess process;

    bool start(QString const& address, int streamPort, int frames)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/camera-sim"),
                      {"--listen", address + ":1111", "--tethering", "--value", "PRIMARY_STORAGE=1",
                       "--value", "RECORD_MODE=0", "--value", "RECORD_STATE_BASE=0", "--record-stream",
                       QString::number(streamPort), "--record-frames", QString::number(frames),
                       "--record-size", "128x64"});
        if (!process.waitForStarted(60000))
            return false;
        // It prints its control port once it listens.
        return QTest::qWaitFor(
            [&] { return process.canReadLine() && process.readLine().trimmed() == QByteArray("1111"); },
            60000);
    }
    // As a camera that is switched off: no last word to anyone.
    void kill()
    {
        process.kill();
        process.waitForFinished(60000);
    }
    ~CameraProgram()
    {
        if (process.state() != QProcess::NotRunning)
            kill();
    }
};

// Takes recording through the stream, from one camera program after another on the same window: a camera
// killed mid-take, or one that hangs mid-take and is then killed, leaves the window's error box naming the
// take and saying why it ended early, still once the camera panels have closed; a take that ended whole
// before its camera was killed says nothing. A "not recording" the camera sent before it heard of the start
// and the window reads once the take is open leaves the take recording, so its hanging camera is still said.
TEST_F(MainWindowCameraFilesTest, ATakeCutShortByALostCameraIsSaidInTheWindowNamingTheTake)
{
    enum class Loss
    {
        AfterTheTake,
        MidTake,
        HungThenKilled,
        // The camera's "not recording" from before the start reaches the window once the take is open.
        LateReportThenHung
    };
    struct Case
    {
        char const* name;
        char const* address;
        Loss loss;
        int frames;
    } const cases[] = {
        {"a take that ends whole, then the camera is killed", "127.0.0.182", Loss::AfterTheTake, 24},
        {"the camera killed mid-take", "127.0.0.183", Loss::MidTake, 240},
        {"the camera hanging mid-take, then killed", "127.0.0.184", Loss::HungThenKilled, 240},
        {"a report from before the start handled once the take opened, then the camera hanging",
         "127.0.0.185", Loss::LateReportThenHung, 240},
    };
    QString const root = folder(QStringLiteral("day"));
    QString const takes = folder(QStringLiteral("day/takes"));
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    K7QStreamServer::StreamServer* const server = window.getStreamServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->isListening(); }, 30000));
    showFolder(window, root);
    ASSERT_NO_FATAL_FAILURE(chooseFolder(window, takes));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->outputPath() == takes.toStdString(); }, 30000));
    TovaNonModalErrorDialog* const box = Access::errorDialog(window);
    ASSERT_NE(box, nullptr);
    // What the window's error box says: the message shown and those waiting behind it.
    auto const said = [box] {
        QStringList texts = box->pendingMessages();
        if (box->isVisible())
            texts.prepend(pellix::test::dialogText(box));
        return texts.join(QLatin1Char('\n'));
    };
    QString const why = QStringLiteral(" ended early: nothing came from the camera for 5 s");
    QStringList expected;

    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CameraProgram camera;
        ASSERT_TRUE(camera.start(QString::fromLatin1(c.address), server->port(), c.frames));
        ASSERT_NO_FATAL_FAILURE(connectFromSidebar(w, QString::fromLatin1(c.address)));
        CameraControlWidget* const controls = window.findChild<CameraControlWidget*>();
        ASSERT_NE(controls, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return controls->recordButton()->isEnabled(); }, 60000));
        size_t const before = server->getRecordedFileList().size();
        // The bytes in the takes folder, the take's own hidden folder included.
        auto const bytes = [&] {
            qint64 total = 0;
            QDirIterator it(takes, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                total += it.fileInfo().size();
            }
            return total;
        };
        qint64 const bytesBefore = bytes();
        QTest::mouseClick(controls->recordButton(), Qt::LeftButton);
        if (c.loss == Loss::LateReportThenHung) {
            // The window's thread is held, so the camera's answers to the start wait while the take opens.
            QDeadlineTimer const deadline(60000);
            while (bytes() <= bytesBefore && !deadline.hasExpired())
                QThread::msleep(10);
            QMetaObject::invokeMethod(controls, "onRecordStateChanged", Qt::DirectConnection, Q_ARG(int, 0));
        }
        // Its frames are coming in: the take grows, and grows again.
        qint64 started = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (started = bytes()) > bytesBefore; }, 60000))
            << "the take did not start";
        ASSERT_TRUE(QTest::qWaitFor([&] { return bytes() > started; }, 60000)) << "no frames came";
        auto const recorded = [&] { return server->getRecordedFileList().size() > before; };
        if (c.loss == Loss::AfterTheTake) {
            ASSERT_TRUE(QTest::qWaitFor(recorded, 60000)) << "the take did not end";
        } else if (c.loss == Loss::HungThenKilled || c.loss == Loss::LateReportThenHung) {
            ::kill(pid_t(camera.process.processId()), SIGSTOP);
            ASSERT_TRUE(QTest::qWaitFor([&] { return said().count(why) == expected.size() + 1; }, 60000))
                << "the take of the hung camera was not said to be cut short: " << said().toStdString();
        }
        camera.kill();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controls->isVisible(); }, 60000))
            << "the camera panels did not close";
        if (c.loss != Loss::AfterTheTake) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return recorded() && said().count(why) == expected.size() + 1; }, 60000))
                << "the window did not say the take was cut short: " << said().toStdString();
            expected
                << QStringLiteral("The take ") +
                       QString::fromStdString(
                           fs::path(server->getRecordedFileList().back()).parent_path().stem().string()) +
                       why;
            long long const frames = takeFrames(*server);
            EXPECT_GT(frames, 0);
            EXPECT_LT(frames, c.frames);
        }
        EXPECT_EQ(said().count(QStringLiteral(" ended early")), expected.size()) << said().toStdString();
        for (QString const& text : expected)
            EXPECT_TRUE(said().contains(text))
                << text.toStdString() << " is not said: " << said().toStdString();
    }
}

} // namespace
