/*
 * Drives a camera session's file transfer queue against a simulator that serves a temporary media
 * folder, and checks the records, status reports, log lines and files that result. Each test
 * builds a rig that connects the session, queues requests, starts them and waits for the queue to
 * go idle. A probe keeps the history of queue, state and status signals, so a test can also look
 * at steps that have already passed. Idle means that the records have ended; reports and abort
 * requests may still follow, which is why some checks wait again. The small disk tests run in a
 * child process and hand their result back as an exit code.
 */
#include "SessionProbe.h"
#include "camera/CameraTestFiles.h"
#include "core/CapturedLog.h"
#include "support/FailingDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <thread>

using namespace K7QStreamServer;
using namespace std::chrono;

namespace {

// A connected session over a simulated camera whose media folder is a temporary folder.
struct TransferRig
{
    explicit TransferRig(CameraSimScenario scenario = tetherScenario())
    {
        scenario.transfers.mediaFolder = media.path().toStdString();
        for (const auto& [path, data] : seed)
            writeFile(media.path() + QString::fromStdString(path), data);
        sim = std::make_unique<CameraSimulator>(scenario);
        // EXPECT is used here and below because the fatal ASSERT macros return from the function
        // and cannot be used in a constructor. A failed start or connect is therefore reported,
        // but the test body still runs.
        EXPECT_TRUE(sim->start());
        camera = std::make_unique<Camera>("Pellix test", "1.0", "127.0.0.2", int(sim->port()));
        // The probe has to be attached before `connect()`, or the "connected 1" event could pass
        // before anything records it.
        probe = std::make_unique<SessionProbe>(*camera);
        camera->connect();
        EXPECT_TRUE(probe->waitForEvent("connected 1", 60000));
    }
    ~TransferRig()
    {
        // The camera goes first, while the probe that receives its signals and the simulator it
        // talks to still exist. The probe and the temporary folders follow as members, in reverse
        // order of declaration. A test that has already reset the camera is fine, since resetting
        // an empty pointer does nothing.
        camera.reset();
        sim.reset();
    }

    QString local(const char* name) const { return QDir(work.path()).filePath(name); }
    QString onCamera(const char* path) const { return media.path() + path; }
    // Polls every 20 ms and returns false once the time is up. True says only that no record is
    // still to run, not that the transfers succeeded, so callers check the final states as well.
    bool waitIdle(int ms = 10000)
    {
        auto const end = steady_clock::now() + milliseconds(ms);
        while (steady_clock::now() < end) {
            if (camera->allQueuedFileTransfersComplete())
                return true;
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    }
    // Needs at least one recorded queue update, because `back()` on an empty vector is undefined.
    // Call it after something has been queued.
    std::vector<generic_file_transfer_info> lastQueue() { return probe->copy(probe->queues).back(); }
    generic_file_transfer_state_t finalState(const std::string& cameraPath)
    {
        // The last recorded state for the path wins. A path that never had a state signal reads as
        // pending, and two records with the same camera path cannot be told apart here.
        generic_file_transfer_state_t state = TRANSFER_PENDING;
        for (const generic_file_transfer_info& t : probe->copy(probe->states))
            if (t.cameraPath == cameraPath)
                state = t.state;
        return state;
    }

    std::map<std::string, std::string> seed;
    QTemporaryDir media;
    QTemporaryDir work;
    std::unique_ptr<CameraSimulator> sim;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<SessionProbe> probe;
};

kftp_queued_transfer_info_t send(const QString& local, const std::string& cameraPath, bool overwrite = false)
{
    // The camera path comes first and the local path second for both directions; only the type
    // says which way the data goes.
    return {cameraPath, local.toStdString(), KFTP_TYPE_STORE, overwrite};
}

kftp_queued_transfer_info_t retrieve(const std::string& cameraPath, const QString& local)
{
    return {cameraPath, local.toStdString(), KFTP_TYPE_RETRIEVE, false};
}

// Pending and in progress are the two states that count as not ended, so complete, canceled and
// failed records, and an empty queue, give false.
bool anyActive(const std::vector<generic_file_transfer_info>& queue)
{
    for (const generic_file_transfer_info& t : queue)
        if (t.state == TRANSFER_PENDING || t.state == TRANSFER_IN_PROGRESS)
            return true;
    return false;
}

} // namespace

TEST(CameraFileTransfers, QueueOrdersNamesAndRefusedTypes)
{
    TransferRig rig;
    CapturedLog log;
    Camera& camera = *rig.camera;
    camera.queueFileTransfers({send(rig.local("a"), "/m/a"),
                               send(rig.local("b"), "/m/"),
                               send(rig.local("c"), "c"),
                               {"/m/x", "/x", kftp_type_t(5), false}});
    EXPECT_TRUE(log.contains("ERROR: Invalid transfer type (5) specified. Not queueing transfer."));
    std::vector<generic_file_transfer_info> queue = rig.lastQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].order, 1);
    EXPECT_EQ(queue[1].order, 2);
    EXPECT_EQ(queue[2].order, 3);
    EXPECT_EQ(queue[0].fileName, "a");
    // The name is what follows the last slash of the camera path: "/m/a" gives "a", "/m/" gives
    // nothing, and "c", which has no slash, gives nothing too.
    EXPECT_EQ(queue[1].fileName, "");
    EXPECT_EQ(queue[2].fileName, "");
    EXPECT_FALSE(camera.allQueuedFileTransfersComplete());

    // Clearing is refused while anything is pending, and fires nothing.
    size_t const updates = rig.probe->copy(rig.probe->queues).size();
    camera.clearFileTransferQueue();
    EXPECT_EQ(rig.probe->copy(rig.probe->queues).size(), updates);

    // The three local files are missing: each fails to start, the next starts, and the last failure is
    // reported with error 10 at 100 %.
    camera.queueFileTransfers({send(rig.local("d"), "/m/d")});
    // Numbering goes on from 3 because the earlier records have not ended yet; once all have ended
    // it begins at 1 again, as checked further down.
    EXPECT_EQ(rig.lastQueue().back().order, 4);
    camera.startFileTransfers();
    ASSERT_TRUE(rig.waitIdle());
    // All of a, b, c and d fail to open, which makes four log lines, but only one status report is
    // expected for the whole queue.
    EXPECT_EQ(log.count("ERROR: Unable to open file \""), 4);
    auto statuses = rig.probe->copy(rig.probe->statuses);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].error, KFTP_ERROR_GENERIC);
    EXPECT_EQ(statuses[0].percent, 100);
    EXPECT_EQ(statuses[0].totalPercent, 100);
    EXPECT_EQ(statuses[0].uuid, "");
    for (const char* path : {"/m/a", "/m/", "c", "/m/d"})
        EXPECT_EQ(rig.finalState(path), TRANSFER_ERROR) << path;

    // Everything has ended: the next request is number 1 again, and the queue can be cleared.
    camera.queueFileTransfers({send(rig.local("e"), "/m/e")});
    EXPECT_EQ(rig.lastQueue().back().order, 1);
    // The record was never started, so cancelling ends it on the spot. Without this the queue
    // would hold a pending record and refuse to be cleared.
    camera.cancelFileTransfer(rig.lastQueue().back());
    camera.clearFileTransferQueue();
    EXPECT_TRUE(rig.lastQueue().empty());
}

TEST(CameraFileTransfers, SendsArriveByteIdenticalInTheCamerasMediaFolder)
{
    TransferRig rig;
    Camera& camera = *rig.camera;
    // At 2304 bytes a fragment this is 6929 bytes, sent as three full fragments and a last one of
    // 17 bytes. The 700 byte file covers the case of a single short fragment.
    std::string const big = pattern(3 * 2304 + 17, 1);
    std::string const small = pattern(700, 2);
    writeFile(rig.local("big.bin"), big);
    writeFile(rig.local("small.bin"), small);
    camera.queueFileTransfers(
        {send(rig.local("big.bin"), "/up/big.bin"), send(rig.local("small.bin"), "/up/deep/small.bin")});
    camera.startFileTransfers();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(readFile(rig.onCamera("/up/big.bin")), big);
    EXPECT_EQ(readFile(rig.onCamera("/up/deep/small.bin")), small);
    EXPECT_EQ(rig.finalState("/up/big.bin"), TRANSFER_COMPLETE);
    EXPECT_EQ(rig.finalState("/up/deep/small.bin"), TRANSFER_COMPLETE);
}

TEST(CameraFileTransfers, RetrievalIsWrittenWholeIntoMissingFolders)
{
    // The scenario is completed in a lambda called on the spot because the rig's constructor
    // already starts the simulator with it; files added afterwards would come too late.
    TransferRig rig([] {
        CameraSimScenario s = tetherScenario();
        s.transfers.files["/DCIM/A001.k7q"] = pattern(50000, 3);
        return s;
    }());
    Camera& camera = *rig.camera;
    std::vector<std::string> folders;
    camera.transferOutputPathChanged.connect([&](const std::string& folder) { folders.push_back(folder); });
    QString const target = rig.local("new/deeper/A001.k7q");
    camera.queueFileTransfers(
        {retrieve("/DCIM/A001.k7q", target), retrieve("/DCIM/none.k7q", rig.local("none"))});
    camera.startFileTransfers();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(readFile(target), pattern(50000, 3));
    EXPECT_EQ(rig.finalState("/DCIM/A001.k7q"), TRANSFER_COMPLETE);
    // The camera's "file not found" ends the record in error and writes nothing.
    EXPECT_EQ(rig.finalState("/DCIM/none.k7q"), TRANSFER_ERROR);
    EXPECT_FALSE(QFile::exists(rig.local("none")));
    // The output folder is announced for both retrievals, including the one the camera then
    // answers with "file not found".
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], QFileInfo(target).path().toStdString());
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"A001.k7q"});
}

TEST(CameraFileTransfers, RetrievalThatCannotBeWrittenEndsInError)
{
    TransferRig rig([] {
        CameraSimScenario s = tetherScenario();
        s.transfers.files["/DCIM/A002.k7q"] = pattern(3000, 4);
        return s;
    }());
    // A file where the folder should be.
    writeFile(rig.local("blocked"), "x");
    rig.camera->queueFileTransfers({retrieve("/DCIM/A002.k7q", rig.local("blocked/A002.k7q"))});
    rig.camera->startFileTransfers();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.finalState("/DCIM/A002.k7q"), TRANSFER_ERROR);
    auto statuses = rig.probe->copy(rig.probe->statuses);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().error, KFTP_ERROR_CANNOT_CREATE);
    // The record says why, as the log does.
    std::vector<generic_file_transfer_info> const queue = rig.camera->fileTransfers();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].reason, rig.local("blocked").toStdString() + " is a file, not a folder");
}

// Retrievals onto a private 16 MiB disk, run in a child process (the disk lives in its own mount namespace):
// the child's exit code is the first check that failed, 0 when all held.
namespace {

// The values travel as the child's exit code, so each must be distinct. 77 must stay free as well,
// because the tests read it as having no rights to mount the disk.
enum SmallDiskOutcome
{
    Held = 0,
    NotIdle = 2,
    NotInError = 3,
    NotNotEnoughSpace = 4,
    FileKept = 5,
    NoMessage = 6,
    NoPiece = 7,
    NotAborted = 8,
    NoReason = 9
};

std::string smallDiskOutcome(int code)
{
    switch (code) {
    case Held:
        return "held";
    case NotIdle:
        return "the queue did not end";
    case NotInError:
        return "the retrieval did not end in error";
    case NotNotEnoughSpace:
        return "its last report is not \"not enough space\"";
    case FileKept:
        return "a file, whole or partial, was left";
    case NoMessage:
        return "no message says the disk is too small";
    case NoPiece:
        return "no piece of the file reached the disk";
    case NotAborted:
        return "the camera was not asked to stop";
    case NoReason:
        return "the ended record does not say the disk is too small";
    // Reached for a code outside the enum, such as when the child ends before it can return an
    // outcome.
    default:
        return "the child ended with " + std::to_string(code);
    }
}

// Runs inside the child process and returns at the first check that fails. With `fillWhileRunning`
// false the disk stays as it is and the stated size has to stop the retrieval; with true the disk
// is filled after the first bytes have been written.
int retrieveOntoSmallDisk(const std::string& folder, CameraSimScenario scenario, bool fillWhileRunning)
{
    TransferRig rig(std::move(scenario));
    CapturedLog log;
    QString const target = QString::fromStdString(folder) + "/take/A003.k7q";
    rig.camera->queueFileTransfers({retrieve("/DCIM/A003.k7q", target)});
    rig.camera->startFileTransfers();
    if (fillWhileRunning) {
        // Once a piece is on the disk, the disk fills up under the running retrieval.
        QDir const take(QFileInfo(target).path());
        auto const end = steady_clock::now() + seconds(30);
        bool piece = false;
        while (!piece && steady_clock::now() < end) {
            // The folder may not exist yet, in which case the listing is empty and the loop tries
            // again. Hidden files count, so a partial file under a dot name is seen too. After 30
            // s without any bytes the check gives up.
            for (const QFileInfo& f : take.entryInfoList(QDir::Files | QDir::Hidden))
                piece = piece || f.size() > 0;
            std::this_thread::sleep_for(milliseconds(5));
        }
        if (!piece)
            return NoPiece;
        pellix::test::startFailing(pellix::test::FailingDisk::FullTmpfs, folder);
    }
    if (!rig.waitIdle(60000))
        return NotIdle;
    if (rig.finalState("/DCIM/A003.k7q") != TRANSFER_ERROR)
        return NotInError;
    // The queue is idle once the retrieval's state is ended; its report and the request to the camera to
    // stop come after.
    auto& statuses = rig.probe->statuses;
    if (!rig.probe->waitFor(
            [&] { return !statuses.empty() && statuses.back().error == KFTP_ERROR_NOT_ENOUGH_SPACE; }, 30000))
        return NotNotEnoughSpace;
    QStringList left = QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden);
    // The file named "filler" is not part of the retrieval, so it is taken out before anything
    // else in the folder counts as a leftover.
    left.removeAll("filler");
    // Three places are looked at: the target itself, the root of the disk and the target's folder.
    // A partial file under any name in either folder fails the check.
    if (QFile::exists(target) || !left.isEmpty() ||
        !QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        return FileKept;
    if (!log.contains("there is not enough space on the disk of " + QFileInfo(target).path().toStdString() +
                      ": A003.k7q needs "))
        return NoMessage;
    // The abort is demanded only when the disk filled during the transfer. When the stated size
    // was the reason, this check is skipped.
    if (fillWhileRunning && !rig.sim->waitFor("S", "KFTPABOR", 30000))
        return NotAborted;
    // The transfers list shows the record's reason: the log's words.
    std::vector<generic_file_transfer_info> const queue = rig.camera->fileTransfers();
    // `rfind` with position 0 tests whether the reason starts with the text. What follows "needs "
    // is left open.
    if (queue.size() != 1 ||
        queue[0].reason.rfind("there is not enough space on the disk of " + QFileInfo(target).path().toStdString() +
                                  ": A003.k7q needs ",
                              0) != 0)
        return NoReason;
    return Held;
}

} // namespace

// A camera that states 8 GB for a small file: the size is checked against the free space of the disk it
// goes to before anything is read, the retrieval ends with "not enough space" and a message, and no file is
// left.
TEST(CameraFileTransfers, AStatedSizeTheDiskCannotTakeEndsTheRetrievalAndKeepsNoFile)
{
    pellix::test::TempDir temp;
    int const code = pellix::test::runOnFailingDisk(
        pellix::test::FailingDisk::FullTmpfs, temp.path(),
        [&] {
            CameraSimScenario s = tetherScenario();
            s.transfers.files["/DCIM/A003.k7q"] = pattern(3000, 5);
            // 8 GiB is 8,589,934,592 bytes against a 16 MiB disk, while the real content is 3000
            // bytes and would fit. Only the stated size can therefore cause the refusal. The `ll`
            // suffix is needed because the value does not fit a 32-bit int.
            s.transfers.statedSize = 8ll << 30;
            return retrieveOntoSmallDisk(temp.path(), s, false);
        },
        "16m");
    if (code == 77)
        GTEST_SKIP() << "no rights to mount a tmpfs";
    EXPECT_EQ(code, Held) << smallDiskOutcome(code);
}

// A file that fits when it is asked for, on a disk that fills while it comes: the write that fails ends the
// retrieval, the camera is asked to stop, and what had arrived is not kept.
TEST(CameraFileTransfers, ADiskThatFillsDuringARetrievalEndsItAndKeepsNoPartialFile)
{
    pellix::test::TempDir temp;
    int const code = pellix::test::runOnFailingDisk(
        pellix::test::FailingDisk::FullTmpfs, temp.path(),
        [&] {
            CameraSimScenario s = tetherScenario();
            // 4 MiB fits easily on the empty 16 MiB disk, so the retrieval is allowed to begin.
            // The fragment delay keeps it running long enough for a first piece to be seen and the
            // disk to be filled under it.
            s.transfers.files["/DCIM/A003.k7q"] = pattern(4 << 20, 5);
            s.transfers.fragmentDelayMs = 1;
            return retrieveOntoSmallDisk(temp.path(), s, true);
        },
        "16m");
    if (code == 77)
        GTEST_SKIP() << "no rights to mount a tmpfs";
    EXPECT_EQ(code, Held) << smallDiskOutcome(code);
}

// A file of several pieces arrives whole and in order.
TEST(CameraFileTransfers, AFileOfSeveralPiecesArrivesWhole)
{
    TransferRig rig([] {
        CameraSimScenario s = tetherScenario();
        // This is 3,145,745 bytes, three whole MiB and 17 bytes, so the end of the file does not
        // fall on a MiB boundary. The listing at the end also shows that no temporary file stays
        // beside the result.
        s.transfers.files["/DCIM/A004.k7q"] = pattern(3 * 1024 * 1024 + 17, 6);
        return s;
    }());
    QString const target = rig.local("A004.k7q");
    rig.camera->queueFileTransfers({retrieve("/DCIM/A004.k7q", target)});
    rig.camera->startFileTransfers();
    ASSERT_TRUE(rig.waitIdle(60000));
    EXPECT_EQ(rig.finalState("/DCIM/A004.k7q"), TRANSFER_COMPLETE);
    EXPECT_EQ(readFile(target), pattern(3 * 1024 * 1024 + 17, 6));
    EXPECT_EQ(QDir(rig.work.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"A004.k7q"});
}

TEST(CameraFileTransfers, OverwriteDeletesFirstAndSendsWhateverTheDeleteSays)
{
    TransferRig rig([] {
        CameraSimScenario s = tetherScenario();
        s.transfers.files["/up/old.bin"] = "old contents";
        return s;
    }());
    Camera& camera = *rig.camera;
    std::string const data = pattern(5000, 5);
    writeFile(rig.local("new.bin"), data);
    camera.queueFileTransfers({send(rig.local("new.bin"), "/up/old.bin", true),
                               send(rig.local("new.bin"), "/up/absent.bin", true)});
    camera.startFileTransfers();
    ASSERT_TRUE(rig.waitIdle());
    // The zero time-out means that both delete answers must already be recorded when the queue
    // goes idle. The first delete succeeds with 0, the second reports 2 for a file that was not
    // there, and both files are sent all the same.
    EXPECT_TRUE(rig.probe->waitForEvent("delete /up/old.bin 0", 0));
    EXPECT_TRUE(rig.probe->waitForEvent("delete /up/absent.bin 2", 0));
    EXPECT_EQ(rig.sim->file("/up/old.bin"), data);
    EXPECT_EQ(rig.sim->file("/up/absent.bin"), data);
    EXPECT_EQ(rig.finalState("/up/old.bin"), TRANSFER_COMPLETE);
    EXPECT_EQ(rig.finalState("/up/absent.bin"), TRANSFER_COMPLETE);
}

TEST(CameraFileTransfers, TotalPercentOfTheLastOfFour)
{
    TransferRig rig;
    Camera& camera = *rig.camera;
    // Three fragments: the camera acknowledges 0 %, 50 % and 100 %.
    writeFile(rig.local("three.bin"), pattern(2 * 2304 + 100, 6));
    writeFile(rig.local("small.bin"), "small");
    camera.queueFileTransfers({send(rig.local("small.bin"), "/a"), send(rig.local("small.bin"), "/b"),
                               send(rig.local("small.bin"), "/c"), send(rig.local("three.bin"), "/d")});
    camera.startFileTransfers();
    ASSERT_TRUE(rig.waitIdle());
    bool seen = false;
    for (const kftp_transfer_status_info_t& s : rig.probe->copy(rig.probe->statuses)) {
        if (s.cameraPath != "/d")
            continue;
        EXPECT_EQ(s.finishedCount, 3);
        EXPECT_EQ(s.totalCount, 4);
        if (s.percent == 50) {
            // Three finished files count 100 each and the running one 50, so the total is 350 / 4
            // = 87.5, cut to 87. At 100 % of the last file it is 400 / 4 = 100.
            EXPECT_EQ(s.totalPercent, 87);
            seen = true;
        }
        if (s.percent == 100) {
            EXPECT_EQ(s.totalPercent, 100);
        }
    }
    // Without this the test would pass even if no report at 50 % had ever come, since the check of
    // 87 sits inside a condition.
    EXPECT_TRUE(seen);
}

TEST(CameraFileTransfers, CancelPendingLocallyAndRunningThroughTheCamera)
{
    TransferRig rig;
    Camera& camera = *rig.camera;
    CapturedLog log;
    writeFile(rig.local("large.bin"), pattern(8 << 20, 7));
    writeFile(rig.local("small.bin"), "small");
    camera.queueFileTransfers(
        {send(rig.local("large.bin"), "/large.bin"), send(rig.local("small.bin"), "/small.bin")});
    // Copied before the start, while the second record is still pending. The 8 MiB file ahead of
    // it is meant to keep the queue busy while both cancels are made.
    generic_file_transfer_info const pending = rig.lastQueue()[1];
    camera.startFileTransfers();
    ASSERT_TRUE(rig.probe->waitFor(
        [&] {
            for (const generic_file_transfer_info& t : rig.probe->states)
                if (t.cameraPath == "/large.bin" && t.state == TRANSFER_IN_PROGRESS)
                    return true;
            return false;
        },
        5000));
    camera.cancelFileTransfer(pending);
    // No wait is needed: a pending record is canceled within the call, without asking the camera.
    EXPECT_EQ(rig.finalState("/small.bin"), TRANSFER_CANCELED);
    EXPECT_TRUE(log.contains("Canceled transfer \"/small.bin\" <- \""));

    // The loop leaves the newest recorded state of the large file in `running`, which by now
    // carries the UUID that the abort log line has to name.
    generic_file_transfer_info running;
    for (const generic_file_transfer_info& t : rig.probe->copy(rig.probe->states))
        if (t.cameraPath == "/large.bin")
            running = t;
    // A running transfer is ended by a request to the camera, so its state is checked only after
    // the queue has gone idle.
    camera.cancelFileTransfer(running);
    EXPECT_TRUE(log.contains("Sent abort transfer request for transfer with UUID \"" + running.uuid + "\""));
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.finalState("/large.bin"), TRANSFER_CANCELED);
    EXPECT_TRUE(rig.sim->waitFor("S", "KFTPABOR", 0));
    EXPECT_EQ(rig.sim->file("/large.bin"), "");
}

TEST(CameraFileTransfers, FilesAboveSixtyFourMebibytesAreRefused)
{
    TransferRig rig;
    QString const huge = rig.local("huge.bin");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize((64ll << 20) + 1)); // sparse
    }
    rig.camera->queueFileTransfers({send(huge, "/huge.bin")});
    rig.camera->startFileTransfers();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.finalState("/huge.bin"), TRANSFER_ERROR);
    EXPECT_FALSE(rig.sim->waitFor("S", "KFTPSTOR", 0));
}

TEST(CameraFileTransfers, DeleteAndListingAreAnsweredBySignal)
{
    TransferRig rig([] {
        CameraSimScenario s = tetherScenario();
        s.transfers.files["/DCIM/A.k7q"] = "12345";
        return s;
    }());
    // The return value covers only the request; the answer itself arrives later as an event, which
    // is why each call is followed by a wait.
    EXPECT_TRUE(rig.camera->getKFTPList("/DCIM"));
    EXPECT_TRUE(rig.probe->waitForEvent("list /DCIM 0|-1|6|A.k7q|", 60000));
    EXPECT_TRUE(rig.camera->deleteFile("/DCIM/A.k7q"));
    EXPECT_TRUE(rig.probe->waitForEvent("delete /DCIM/A.k7q 0", 60000));
    EXPECT_FALSE(QFile::exists(rig.onCamera("/DCIM/A.k7q")));
}

TEST(CameraFileTransfers, ClosingDropsTheQueueAndDestroyingMidTransferIsClean)
{
    // Rounds 0 and 2 disconnect first and then destroy the camera, while rounds 1 and 3 destroy it
    // directly. The pause of 0, 30, 60 or 90 ms moves the moment at which this happens within the
    // transfer.
    for (int round = 0; round < 4; ++round) {
        TransferRig rig;
        writeFile(rig.local("large.bin"), pattern(4 << 20, 8));
        rig.camera->queueFileTransfers(
            {send(rig.local("large.bin"), "/large.bin"), send(rig.local("large.bin"), "/second.bin")});
        // Another thread queues and asks while the IO thread reports progress.
        std::thread other([&] {
            for (int i = 0; i < 20; ++i) {
                rig.camera->allQueuedFileTransfersComplete();
                rig.camera->getKFTPList("/");
                std::this_thread::sleep_for(milliseconds(2));
            }
        });
        rig.camera->startFileTransfers();
        std::this_thread::sleep_for(milliseconds(30 * round));
        // The thread uses the camera through the rig, so it has to end before the camera is reset.
        // Its 20 sleeps of 2 ms take at least 40 ms.
        other.join();
        if (round % 2 == 0) {
            rig.camera->disconnect();
            // The records stay, each ended, until the queue is cleared.
            ASSERT_TRUE(rig.probe->waitFor(
                [&] { return rig.probe->queues.size() > 1 && !anyActive(rig.probe->queues.back()); }, 5000));
            EXPECT_TRUE(rig.camera->allQueuedFileTransfersComplete());
            rig.camera->clearFileTransferQueue();
            EXPECT_TRUE(rig.probe->copy(rig.probe->queues).back().empty());
        }
        auto const before = steady_clock::now();
        rig.camera.reset();
        EXPECT_LT(steady_clock::now() - before, seconds(3));
    }
}

TEST(CameraFileTransfers, TetheredRetrievalEndsWhenBothSidesHaveReported)
{
    TransferRig rig([] {
        CameraSimScenario s = tetherScenario();
        s.cameraInterface = 2;
        s.transfers.files["/DCIM/T1.k7q"] = pattern(4000, 9);
        s.transfers.files["/DCIM/T2.k7q"] = pattern(4000, 10);
        return s;
    }());
    Camera& camera = *rig.camera;
    ASSERT_EQ(camera.connectionInterface(), 2);
    camera.queueFileTransfers(
        {retrieve("/DCIM/T1.k7q", rig.local("T1.k7q")), retrieve("/DCIM/T2.k7q", rig.local("T2.k7q"))});
    camera.startFileTransfers();
    ASSERT_TRUE(rig.sim->waitFor("S", "KFTPRETR", 60000));
    // The camera's end of the first arrives on its own; the record waits for the stream side.
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(rig.finalState("/DCIM/T1.k7q"), TRANSFER_IN_PROGRESS);
    camera.activeTetheredFileTransferUpdated(KFTP_ERROR_NONE, KFTP_TYPE_RETRIEVE, 50);
    EXPECT_EQ(rig.finalState("/DCIM/T1.k7q"), TRANSFER_IN_PROGRESS);
    // With the camera's own report already in, this completes the record within the call. The 50 %
    // report before it changed only the progress.
    camera.activeTetheredFileTransferUpdated(KFTP_ERROR_COMPLETE, KFTP_TYPE_RETRIEVE, 100);
    EXPECT_EQ(rig.finalState("/DCIM/T1.k7q"), TRANSFER_COMPLETE);
    // The stream side cancels the second.
    ASSERT_TRUE(rig.probe->waitFor(
        [&] {
            for (const generic_file_transfer_info& t : rig.probe->states)
                if (t.cameraPath == "/DCIM/T2.k7q" && t.state == TRANSFER_IN_PROGRESS)
                    return true;
            return false;
        },
        3000));
    camera.handleActiveTetheredFileTransferAbort();
    EXPECT_EQ(rig.finalState("/DCIM/T2.k7q"), TRANSFER_CANCELED);
    bool halfway = false;
    for (const kftp_transfer_status_info_t& s : rig.probe->copy(rig.probe->statuses))
        halfway = halfway || (s.cameraPath == "/DCIM/T1.k7q" && s.percent == 50 && s.totalPercent == 25);
    EXPECT_TRUE(halfway);
}

// The camera goes away at 1 % of a large file: the running and the pending record end in error, each with an
// error status, and no partial file is left.
TEST(CameraFileTransfers, ConnectionLossEndsEveryRunningAndPendingTransferInError)
{
    TransferRig rig([] {
        CameraSimScenario s = tetherScenario();
        s.transfers.files["/DCIM/BIG.k7q"] = pattern(4 << 20, 11);
        s.transfers.files["/DCIM/NEXT.k7q"] = pattern(1000, 12);
        s.transfers.fragmentDelayMs = 1;
        return s;
    }());
    Camera& camera = *rig.camera;
    camera.queueFileTransfers(
        {retrieve("/DCIM/BIG.k7q", rig.local("BIG.k7q")), retrieve("/DCIM/NEXT.k7q", rig.local("NEXT.k7q"))});
    camera.startFileTransfers();
    ASSERT_TRUE(rig.probe->waitFor(
        [&] {
            for (const kftp_transfer_status_info_t& s : rig.probe->statuses)
                if (s.cameraPath == "/DCIM/BIG.k7q" && s.percent >= 1)
                    return true;
            return false;
        },
        15000));
    rig.sim->dropConnection();
    ASSERT_TRUE(rig.probe->waitForEvent("connected 0", 60000));
    // The transfers list is left with both records, ended in error.
    ASSERT_TRUE(rig.probe->waitFor(
        [&] { return rig.probe->queues.size() > 1 && !anyActive(rig.probe->queues.back()); }, 5000));
    std::vector<generic_file_transfer_info> const queue = rig.lastQueue();
    ASSERT_EQ(queue.size(), 2u);
    for (const generic_file_transfer_info& t : queue) {
        EXPECT_EQ(t.state, TRANSFER_ERROR) << t.cameraPath;
        EXPECT_EQ(t.reason, "the connection to the camera was lost") << t.cameraPath;
    }
    EXPECT_EQ(rig.finalState("/DCIM/BIG.k7q"), TRANSFER_ERROR);
    EXPECT_EQ(rig.finalState("/DCIM/NEXT.k7q"), TRANSFER_ERROR);
    for (const char* path : {"/DCIM/BIG.k7q", "/DCIM/NEXT.k7q"}) {
        // Looks for an error status for each path separately: the pending file never ran, yet it
        // must get a report of its own.
        bool failed = false;
        for (const kftp_transfer_status_info_t& s : rig.probe->copy(rig.probe->statuses))
            failed = failed || (s.cameraPath == path && s.error == KFTP_ERROR_GENERIC);
        EXPECT_TRUE(failed) << path;
    }
    EXPECT_TRUE(camera.allQueuedFileTransfersComplete());
    EXPECT_TRUE(QDir(rig.work.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A file the camera announces and then never sends ends in error after the stall time-out, and the next
// one in the queue still arrives; an empty file completes at once.
TEST(CameraFileTransfers, StalledTransferEndsInErrorAndTheQueueGoesOn)
{
    TransferRig rig([] {
        CameraSimScenario s = tetherScenario();
        s.transfers.files["/DCIM/STUCK.k7q"] = pattern(5000, 13);
        s.transfers.silentRetrieves.insert("/DCIM/STUCK.k7q");
        s.transfers.files["/DCIM/EMPTY.k7q"] = "";
        s.transfers.files["/DCIM/AFTER.k7q"] = pattern(5000, 14);
        return s;
    }());
    Camera& camera = *rig.camera;
    // Set before anything is queued so that it holds for the first retrieval. The default would
    // have to fit into the 15 s wait below.
    camera.setFileTransferStallTimeout(milliseconds(1500));
    camera.queueFileTransfers({retrieve("/DCIM/STUCK.k7q", rig.local("STUCK.k7q")),
                               retrieve("/DCIM/EMPTY.k7q", rig.local("EMPTY.k7q")),
                               retrieve("/DCIM/AFTER.k7q", rig.local("AFTER.k7q"))});
    camera.startFileTransfers();
    ASSERT_TRUE(rig.waitIdle(15000));
    EXPECT_EQ(rig.finalState("/DCIM/STUCK.k7q"), TRANSFER_ERROR);
    EXPECT_EQ(rig.finalState("/DCIM/EMPTY.k7q"), TRANSFER_COMPLETE);
    EXPECT_EQ(rig.finalState("/DCIM/AFTER.k7q"), TRANSFER_COMPLETE);
    EXPECT_FALSE(QFile::exists(rig.local("STUCK.k7q")));
    // Existence is checked apart from the contents: an empty file must really be created, not
    // merely read as empty.
    EXPECT_TRUE(QFile::exists(rig.local("EMPTY.k7q")));
    EXPECT_EQ(readFile(rig.local("EMPTY.k7q")), "");
    EXPECT_EQ(readFile(rig.local("AFTER.k7q")), pattern(5000, 14));
    bool stalled = false;
    for (const kftp_transfer_status_info_t& s : rig.probe->copy(rig.probe->statuses))
        stalled = stalled || (s.cameraPath == "/DCIM/STUCK.k7q" && s.error == KFTP_ERROR_GENERIC);
    EXPECT_TRUE(stalled);
    // The stuck file was queued first, so its record is at the front. The 1500 ms time-out appears
    // as "1 s" because the text gives whole seconds, cut rather than rounded.
    EXPECT_EQ(camera.fileTransfers().front().reason, "nothing came from the camera for 1 s");
    // The abort request can reach the camera after the queue has gone idle, so this check has a
    // wait of its own.
    EXPECT_TRUE(rig.sim->waitFor("S", "KFTPABOR", 60000)) << "the camera is asked to stop";
}
