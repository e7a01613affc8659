// The tether window as the program builds it, on a private X display, against the camera-sim program acting
// as a camera on 127.0.0.5: discovery, connection, settings, a recording and file pulls, and the camera
// killed in the middle of a transfer.
#include "camera/stream/Camera.h"
#include "camera/stream/StreamServer.h"
#include "k7q/ClipReader.h"
#include "support/TempDir.h"
#include "support/XvfbDisplay.h"
#include "ui/tether/CameraBrowserView.h"
#include "ui/tether/CameraControl.h"
#include "ui/tether/CameraControlWidget.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/ComboBoxControl.h"
#include "ui/tether/TetherSettings.h"
#include "ui/tether/TetherTestSupport.h"
#include "ui/tether/TetherWindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace K7QStreamServer;

// A loopback address, so the camera is reached without a real network. The same text is searched
// for in the camera table, so both ends have to use this constant.
constexpr const char* kCameraAddress = "127.0.0.5";
// Given to the camera as the number of frames to stream and compared with the clip's frame count,
// so the two cannot drift apart.
constexpr unsigned kRecordedFrames = 12;

// Repeatable test bytes. i * 31 alone repeats every 256 bytes; the i / 977 term shifts that cycle,
// so a block written at the wrong offset is likely to change the digest. With seed 1, byte 0 is 7,
// byte 1 is 38 and byte 977 is 30295 & 0xFF = 87. The product i * 31 stays within an int up to
// about 69 million bytes, well above the 24 MiB used here.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + i / 977) & 0xFF);
    return bytes;
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A file that cannot be opened reads as empty. The digest comparisons still fail then, because the
// expected contents are not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure. The file is closed on return, before the camera program is
// started on the folder.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The camera-sim program's standard output, line by line, as it arrives.
struct CameraProgram
{
    QProcess process;
    // Keeps the lines read so far, since taking a line from the process removes it there.
    QStringList lines;

    bool start(const QStringList& arguments)
    {
        // Standard error stays apart, so it cannot mix into the lines saw() compares and is still
        // there to print when a wait fails.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QString::fromUtf8(CAMERA_SIM_PROGRAM), arguments);
        return process.waitForStarted(60000);
    }
    // Moves the complete lines into the list, then looks for one equal to the whole of `line`. A
    // line that came before the question still counts, and a half-received one waits for its end.
    // New output arrives only while events are processed, so call this from a polling loop.
    bool saw(const QString& line)
    {
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
        return lines.contains(line);
    }
    // Also runs when an ASSERT leaves the test early, so no camera outlives it. The camera is
    // asked to end first and killed only after ten minutes; the last wait collects the killed
    // process. If the test has already killed the camera, nothing is left to do.
    ~CameraProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(600000))
                process.kill();
            process.waitForFinished(5000);
        }
    }
};

// What the session says about its transfers, from whichever thread.
struct TransferWatch
{
    // Guards both vectors: the slots append to them while the test thread reads.
    std::mutex mutex;
    std::vector<generic_file_transfer_info> states;
    std::vector<kftp_transfer_status_info_t> statuses;
    // Declared after the mutex and the vectors, so they are destroyed first: the slots are
    // disconnected before the members they write to go away.
    boost::signals2::scoped_connection stateLink, statusLink;

    // Sees only what is reported after it is built, so create it before queueing the transfers to
    // be watched. The slots hold `this`, so the object has to stay where it was built.
    explicit TransferWatch(Camera& camera)
    {
        stateLink = camera.kftpTransferStateUpdated.connect([this](const generic_file_transfer_info& t) {
            std::lock_guard<std::mutex> guard(mutex);
            states.push_back(t);
        });
        statusLink = camera.kftpTransferStatusUpdated.connect([this](const kftp_transfer_status_info_t& s) {
            std::lock_guard<std::mutex> guard(mutex);
            statuses.push_back(s);
        });
    }
    // The newest state reported for the path. TRANSFER_PENDING is also the answer when nothing has
    // been reported yet, so it does not prove that the transfer is known.
    generic_file_transfer_state_t last(const std::string& cameraPath)
    {
        std::lock_guard<std::mutex> guard(mutex);
        generic_file_transfer_state_t state = TRANSFER_PENDING;
        for (const generic_file_transfer_info& t : states)
            if (t.cameraPath == cameraPath)
                state = t.state;
        return state;
    }
    // The highest percentage reported without an error, or -1 before the first such report.
    // Reports of 0 and 1 followed by an error still give 1.
    int percent(const std::string& cameraPath)
    {
        std::lock_guard<std::mutex> guard(mutex);
        int best = -1;
        for (const kftp_transfer_status_info_t& s : statuses)
            if (s.cameraPath == cameraPath && s.error == KFTP_ERROR_NONE)
                best = std::max(best, s.percent);
        return best;
    }
    // Codes below KFTP_ERROR_FILE_NOT_FOUND are not taken as failures, so the comparison depends
    // on the order of the enumeration.
    bool failed(const std::string& cameraPath)
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (const kftp_transfer_status_info_t& s : statuses)
            if (s.cameraPath == cameraPath && s.error >= KFTP_ERROR_FILE_NOT_FOUND)
                return true;
        return false;
    }
};

// Finds the list by the command name of a CameraControl among its descendants, not by label or
// position, so a change of layout does not matter. Returns nullptr if the panel has no such list.
ComboBoxControl* listControl(CameraControlWidget* panel, const std::string& command)
{
    for (ComboBoxControl* combo : panel->findChildren<ComboBoxControl*>())
        for (CameraControl* control : combo->findChildren<CameraControl*>())
            if (control->commandName() == command)
                return combo;
    return nullptr;
}

// Chooses an entry of a list control's menu as the user does: the action whose value is `value`.
bool choose(ComboBoxControl* combo, int value)
{
    QMenu* menu = combo->findChild<QPushButton*>()->menu();
    // Emitted by hand, because the menu is never opened here: whatever is connected to the signal
    // gets its turn before the entries are read.
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == value && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    // No enabled entry has the value, perhaps because the list has not arrived yet. Nothing was
    // triggered, so the caller can try again.
    return false;
}

// Run by the next case in a child on a private Xvfb display.
TEST(ZarnTetherEndToEnd, OnThePrivateDisplay)
{
    // In an ordinary run this case is skipped; the parent case sets the variable for its child.
    if (qgetenv("PELLIX_TETHER_END_TO_END").isEmpty())
        GTEST_SKIP() << "only run on the private display";
    ensureApplication();
    pellix::test::TempDir settingsDir, media, pulled, output;
    // The names and the path decide which file a default-constructed QSettings opens, so they come
    // before the first one. Otherwise the clear() below would empty a different store.
    QCoreApplication::setOrganizationName("pellix-test");
    QCoreApplication::setApplicationName("tether-end-to-end");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(settingsDir.path()));
    {
        QSettings settings;
        settings.clear();
        // Has to be stored before the window is built, so that recordings go to the temporary
        // folder.
        settings.setValue(QString(kTetherSettingsGroup) + "/output_dir",
                          QString::fromStdString(output.path()));
    }
    const QString mediaDir = QString::fromStdString(media.path());
    // Different seeds give the files different bytes, so a mixed-up pull shows in the digest.
    // 65537 is one byte over 64 KiB, which leaves an odd remainder for power-of-two blocks. The
    // large file is 24 << 20 = 25165824 bytes, long enough to be interrupted on its way.
    const QByteArray first = pattern(180000, 1), second = pattern(65537, 2), large = pattern(24 << 20, 3);
    ASSERT_TRUE(QDir(mediaDir).mkpath("DCIM"));
    ASSERT_TRUE(writeAll(mediaDir + "/DCIM/A001.k7q", first));
    ASSERT_TRUE(writeAll(mediaDir + "/DCIM/A002.wav", second));
    ASSERT_TRUE(writeAll(mediaDir + "/DCIM/LARGE.k7q", large));

    // Declared before the window, so it is destroyed after it, on early exits too.
    CameraProgram camera;
    // Several arguments are tied to later checks: the ISO list has to contain 1280, the frame size
    // has to match the 128 * 64 mosaic buffer, and the media folder holds the files pulled at the
    // end.
    ASSERT_TRUE(camera.start({"--listen",
                              QString(kCameraAddress) + ":1111",
                              "--tethering",
                              "--value",
                              "PRIMARY_STORAGE=1",
                              "--value",
                              "RECORD_MODE=0",
                              "--value",
                              "RECORD_STATE_BASE=0",
                              "--list",
                              "ISO=0|0|800|800|1280|1280|3200|3200|",
                              "--print-sets",
                              "--media",
                              mediaDir,
                              "--discovery",
                              "--record-stream",
                              "1113",
                              "--record-frames",
                              QString::number(kRecordedFrames),
                              "--record-size",
                              "128x64",
                              "--fragment-delay",
                              "1"}));
    // The camera prints its port number as a line of its own; waiting for it keeps the window from
    // starting ahead of the camera.
    ASSERT_TRUE(spin([&] { return camera.saw("1111"); }, 60000))
        << camera.process.readAllStandardError().toStdString();

    TetherWindow window;
    window.resize(1100, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The camera list finds the camera; a double click on its row connects.
    auto* table = window.cameraList()->findChild<QTableWidget*>();
    ASSERT_TRUE(table);
    QTableWidgetItem* row = nullptr;
    // The row is looked up afresh each round, so `row` is either null or an item from the latest
    // search.
    ASSERT_TRUE(spin(
        [&] {
            const QList<QTableWidgetItem*> found = table->findItems(kCameraAddress, Qt::MatchExactly);
            row = found.isEmpty() ? nullptr : found.front();
            return row != nullptr;
        },
        20000))
        << "discovery";
    // Scrolling comes first, as it moves the item's rectangle. That rectangle is in viewport
    // coordinates, which is why the clicks go to the viewport and not to the table.
    table->scrollToItem(row);
    const QPoint centre = table->visualItemRect(row).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    CameraControlWidget* panel = window.controlPanel();
    ASSERT_TRUE(spin([&] { return window.controller()->isCameraConnected(); }, 60000)) << "connection";
    ASSERT_TRUE(window.streamServer()->isListening());

    // ISO through its list control; white balance through the session, as the panel offers no list for it.
    ComboBoxControl* iso = listControl(panel, "MVN_PARAM_ISO");
    ASSERT_TRUE(iso);
    // Retried until the menu offers an enabled 1280; the rounds before that change nothing.
    ASSERT_TRUE(spin([&] { return choose(iso, 1280); }, 60000)) << "the camera's ISO list arrives";
    // Checked in the camera's own output, so the value has travelled the whole way and not just
    // changed in the panel.
    EXPECT_TRUE(spin([&] { return camera.saw("set ISO 1280"); }, 60000));
    window.controller()->camera->setIntValue("COLOR_TEMPERATURE", 4300);
    EXPECT_TRUE(spin([&] { return camera.saw("set COLOR_TEMPERATURE 4300"); }, 60000));

    // Record: the camera is told to, streams its clip, and the clip reads back whole.
    ASSERT_TRUE(spin([&] { return panel->recordButton()->isEnabled(); }, 60000));
    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    EXPECT_TRUE(spin([&] { return camera.saw("set RECORD_STATE_BASE 1"); }, 60000));
    ASSERT_TRUE(spin([&] { return !window.getRecordedFileList().empty(); }, 60000))
        << camera.process.readAllStandardError().toStdString();
    const std::string clip = window.getRecordedFileList().front();
    std::string segment;
    // The clip may still be growing when it is first listed. Each round searches its folder again
    // and opens the .K7Q file, and succeeds only once all 12 frames are counted. The error code
    // lets a folder that cannot be opened yet count as "not yet" instead of throwing.
    ASSERT_TRUE(spin(
        [&] {
            segment.clear();
            boost::system::error_code error;
            for (const auto& e :
                 boost::filesystem::directory_iterator(boost::filesystem::path(clip).parent_path(), error))
                if (e.path().extension() == ".K7Q")
                    segment = e.path().string();
            k7q::ClipReader reader;
            return !segment.empty() && reader.open(segment) == k7q::LoadStatus::Ok &&
                   reader.frameCount() == kRecordedFrames;
        },
        15000))
        << clip;
    {
        k7q::ClipReader reader;
        ASSERT_EQ(reader.open(segment), k7q::LoadStatus::Ok);
        // One 16-bit sample for each of the 128 * 64 = 8192 positions of a frame.
        std::vector<uint16_t> mosaic(128 * 64);
        // The frame count alone does not show that the picture data decodes, so each frame is
        // read.
        for (uint64_t f = 0; f < kRecordedFrames; ++f)
            EXPECT_EQ(reader.readMosaic(0, f, mosaic.data(), mosaic.size()), k7q::DecodeStatus::Ok) << f;
    }

    // Two files pulled from the camera's media arrive byte for byte.
    Camera& session = *window.controller()->camera;
    // Built before the transfers are queued, so no report is missed, and destroyed before the
    // window it listens to.
    TransferWatch watch(session);
    const QString pulledDir = QString::fromStdString(pulled.path());
    session.queueFileTransfers(
        {{"/DCIM/A001.k7q", (pulledDir + "/A001.k7q").toStdString(), KFTP_TYPE_RETRIEVE, false},
         {"/DCIM/A002.wav", (pulledDir + "/A002.wav").toStdString(), KFTP_TYPE_RETRIEVE, false}});
    session.startFileTransfers();
    // Complete means only that the queue has nothing left to do; it is expected to hold after the
    // failed transfer below as well. Success is shown by the states and digests that follow.
    ASSERT_TRUE(spin([&] { return session.allQueuedFileTransfersComplete(); }, 60000));
    EXPECT_EQ(watch.last("/DCIM/A001.k7q"), TRANSFER_COMPLETE);
    EXPECT_EQ(watch.last("/DCIM/A002.wav"), TRANSFER_COMPLETE);
    EXPECT_EQ(sha256(readAll(pulledDir + "/A001.k7q")), sha256(first));
    EXPECT_EQ(sha256(readAll(pulledDir + "/A002.wav")), sha256(second));

    // The camera dies at 1 % of a large file: its record ends in error and says so, and nothing is left.
    session.queueFileTransfers(
        {{"/DCIM/LARGE.k7q", (pulledDir + "/LARGE.k7q").toStdString(), KFTP_TYPE_RETRIEVE, false}});
    session.startFileTransfers();
    // One percent is about 251 KB, so data is really flowing. The check for less than 100 then
    // makes sure the kill falls inside the transfer.
    ASSERT_TRUE(spin([&] { return watch.percent("/DCIM/LARGE.k7q") >= 1; }, 60000));
    EXPECT_LT(watch.percent("/DCIM/LARGE.k7q"), 100);
    // kill() and not terminate(), so the camera gets no chance to close its connections in an
    // orderly way.
    camera.process.kill();
    ASSERT_TRUE(camera.process.waitForFinished(600000));
    EXPECT_TRUE(spin([&] { return watch.last("/DCIM/LARGE.k7q") == TRANSFER_ERROR; }, 60000));
    EXPECT_TRUE(spin([&] { return watch.failed("/DCIM/LARGE.k7q"); }, 60000));
    EXPECT_TRUE(session.allQueuedFileTransfersComplete());
    EXPECT_FALSE(QFile::exists(pulledDir + "/LARGE.k7q"));
    // The two files are A001.k7q and A002.wav. Hidden files are counted too, so a leftover partial
    // file under a dotted name would make it three.
    EXPECT_EQ(QDir(pulledDir).entryList(QDir::Files | QDir::Hidden).size(), 2);
    window.close();
}

// Starts this same test binary again, limited to the case above, because a Qt application picks
// its display when it is created and this process already has one.
TEST(ZarnTetherEndToEnd, TethersToTheSimulatedCameraUnderXvfb)
{
    ensureApplication();
    pellix::test::XvfbDisplay xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(xvfb.display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("PELLIX_TETHER_END_TO_END", "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The program has to come first: in the shell form below it becomes $0 and the filter becomes
    // $@. The exec there replaces the shell, so the exit code is the test's own.
    const QStringList run = {QCoreApplication::applicationFilePath(),
                             "--gtest_filter=ZarnTetherEndToEnd.OnThePrivateDisplay"};
    // Where the system lets a user have a network of their own, the child gets one with only the loopback
    // interface: the window's discovery then reaches nothing else, and the fixed ports are its alone.
    if (QProcess::execute("unshare", {"-rn", "true"}) == 0)
        child.start("unshare",
                    QStringList{"-rn", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\""} + run);
    else
        child.start(run.front(), run.mid(1));
    const bool finished = child.waitForFinished(600000);
    // Read before the assertions, so that a timeout shows the child's output as well.
    const QByteArray log = child.readAll();
    ASSERT_TRUE(finished) << log.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << log.toStdString();
    // A skipped case also exits with 0, but then the summary counts 0 tests as passed. This line
    // proves that the case really ran.
    EXPECT_TRUE(log.contains("[  PASSED  ] 1 test")) << log.toStdString();
}

} // namespace
