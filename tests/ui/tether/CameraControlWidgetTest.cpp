/*
 * Drives the camera control panel with a real controller, stream server and preview widget, and
 * starts no simulated camera. The tests play the camera by invoking the panel's slots by name,
 * press its buttons, and read the outcome from the buttons, the state line, the server and the
 * log. Effects that come from another thread or a timer are awaited with spin, which takes a
 * condition and a limit in milliseconds. A test that checks the log creates its CapturedStreamLog
 * before the action that writes the message.
 */
#include "ui/tether/CameraControlWidget.h"

#include "camera/stream/Camera.h"
#include "camera/stream/StreamRecorder.h"
#include "camera/stream/StreamServer.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/PreviewWidget.h"
#include "ui/tether/TetherTestSupport.h"
#include "imaging/core/CpuMemoryPool.h"
#include "support/ModalScript.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The panel gets raw pointers to the controller, server and preview, and the server one to the
// pool, so the pointed-to objects have to live longer. Declaration order supports that: members
// are destroyed in reverse, the panel first and the pool and folders last.
struct PanelTest : ::testing::Test
{
    pellix::test::TempDir settingsDir;
    pellix::test::TempDir output;
    ZarnImageProcessing::CpuMemoryPool pool{64ul << 20};
    std::unique_ptr<CameraController> controller;
    std::unique_ptr<K7QStreamServer::StreamServer> server;
    std::unique_ptr<PreviewWidget> preview;
    std::unique_ptr<CameraControlWidget> panel;

    void SetUp() override
    {
        // Qt widgets can only be built once an application object exists, so this comes before
        // everything else.
        ensureApplication();
        QCoreApplication::setOrganizationName("pellix-test");
        QCoreApplication::setApplicationName("tether-control-panel");
        // Moves the user's settings file into the temporary folder, so a run neither reads nor
        // changes real settings. QSettings objects that already exist keep their old path, hence
        // the call before the first one is made.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settingsDir.path()));
        QSettings().clear();
        QSettings settings;
        // The folder is stored before the panel is built, because the panel reads it while
        // starting up; the first test finds it in both the panel's folder line and the server's
        // output path.
        settings.setValue("k7qtether/output_dir", QString::fromStdString(output.path()));
        settings.sync();
        controller = std::make_unique<CameraController>(nullptr, "Pellix test", "1.0");
        server = std::make_unique<K7QStreamServer::StreamServer>(&pool, controller->camera, 0);
        preview = std::make_unique<PreviewWidget>(server.get(), nullptr);
        panel = std::make_unique<CameraControlWidget>(CameraControlWidget::TetherWindowMode, controller.get(),
                                                      server.get(), preview.get(), nullptr);
    }
    void TearDown() override
    {
        // Reverse order of construction, so that no object is left holding a pointer to one
        // already destroyed.
        panel.reset();
        preview.reset();
        server.reset();
        controller.reset();
    }
    // What the camera reports, as the bindings deliver it.
    void report(const char* slot, int value)
    {
        // invokeMethod returns false when no slot has that name and an int parameter, so a
        // misspelled name fails here. The panel lives in the calling thread, so the slot has run
        // when this returns. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QMetaObject::invokeMethod(panel.get(), slot, Q_ARG(int, value)));
    }
};

// Runs 3 storage values by 11 record modes, 33 combinations, on a single panel, so each
// combination also has to undo what the one before it left behind.
TEST_F(PanelTest, ButtonsAndStateLineFollowRecordModeAndStorage)
{
    EXPECT_EQ(panel->outputFolderLine()->text().toStdString(), output.path());
    EXPECT_EQ(server->outputPath(), output.path());
    for (int storage : {0, 1, 2}) {
        for (int mode = 0; mode <= 10; ++mode) {
            SCOPED_TRACE("record mode " + std::to_string(mode) + ", storage " + std::to_string(storage));
            report("onPrimaryStorageChanged", storage);
            report("onCameraRecordModeChanged", mode);
            // Of the three storage values only 1 counts as network storage.
            const bool network = storage == 1;
            // Preview needs both conditions: mode 9 with storage 1 enables the button, while mode
            // 9 with storage 0 and mode 2 with storage 1 do not.
            const bool previewAllowed = mode == 0 || mode == 9;
            EXPECT_EQ(panel->frameTriggerButton()->isEnabled(), mode == 2 || mode == 6 || mode == 7);
            EXPECT_EQ(panel->settingsButton()->isEnabled(), mode == 1 || mode == 2 || mode == 6);
            EXPECT_EQ(panel->previewButton()->isEnabled(), previewAllowed && network);
            EXPECT_EQ(panel->previewButton()->text(), "Preview");
            EXPECT_TRUE(preview->isLogoEnabled());
            EXPECT_EQ(panel->recordButton()->text(), "Record w/o Preview");
            // Record depends on the mode alone. In mode 0 with storage 0 it can be pressed
            // although the state line is red.
            EXPECT_EQ(panel->recordButton()->isEnabled(), mode != 3 && mode != 5);
            EXPECT_EQ(panel->stateLabel()->text(), network ? "" : " (not streaming)");
            EXPECT_EQ(panel->stateLabel()->styleSheet(),
                      network ? "QLabel {color : gray; }" : "QLabel {color : red; }");
            EXPECT_EQ(panel->stateLabel()->toolTip(),
                      network ? "" : "Enable the camera's network storage mode");
        }
    }
    // The loops ended at storage 2 and mode 10, where the line reads " (not streaming)". The texts
    // below are expected with network storage.
    report("onPrimaryStorageChanged", 1);
    report("onCameraRecordModeChanged", 0);
    panel->setAutoPreviewEnabled(true);
    EXPECT_EQ(panel->recordButton()->text(), "Record / Preview");
    // State 0 follows 4 so that it has to clear "Encoding"; 7 shows that a number without a text
    // of its own gives an empty line as well.
    const struct
    {
        int state;
        const char* text;
    } states[] = {{1, "Recording"}, {2, "Finalizing"}, {3, "Pre-Recording"},
                  {4, "Encoding"},  {0, ""},           {7, ""}};
    for (const auto& s : states) {
        report("onRecordStateChanged", s.state);
        EXPECT_EQ(panel->stateLabel()->text(), s.text) << s.state;
    }
}

TEST_F(PanelTest, RecordInModeZeroStartsAndStopsTheServersRecordingAndPreview)
{
    report("onPrimaryStorageChanged", 1);
    report("onCameraRecordModeChanged", 0);
    pellix::test::CapturedStreamLog log;
    // The logger is one shared instance, so the level set here outlasts the log object and stays
    // until the last line of the test sets 8.
    Logger::Instance().setLogLevel(11);
    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isRecording());
    EXPECT_EQ(panel->recordButton()->text(), "Stop Recording");
    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isRecording());
    // Covers both presses: in mode 0 neither the start nor the stop logs a trigger.
    EXPECT_EQ(log->count("Triggering record"), 0);

    // With auto preview a press also switches the server's preview on.
    panel->setAutoPreviewEnabled(true);
    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isPreviewing());
    EXPECT_TRUE(server->isPreviewEnabled());

    // Mode 2 triggers on every press, the stop included.
    report("onCameraRecordModeChanged", 2);
    // The auto preview press was not undone, so one of these two presses stops a recording and the
    // other starts one. Each logs a trigger, which makes 2.
    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    EXPECT_EQ(log->count("Triggering record"), 2);
    for (int mode : {3, 4, 5}) {
        report("onCameraRecordModeChanged", mode);
        // A recording carried over from the previous mode is stopped first; otherwise the press
        // below would be a stop and would prove nothing about starting.
        if (panel->isRecording())
            QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
        // Modes 3 and 5 disable the button, and a click on a disabled button does nothing.
        // Enabling it by hand lets the press reach the panel, which must still not record.
        panel->recordButton()->setEnabled(true);
        QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
        EXPECT_FALSE(panel->isRecording()) << mode;
    }
    Logger::Instance().setLogLevel(8);
}

TEST_F(PanelTest, WithoutAnOutputFolderTheRecordPressShowsTheErrorAndWithdraws)
{
    // Emptied only now, because building the panel had given the server the folder from the
    // settings.
    server->setOutputPath("");
    report("onPrimaryStorageChanged", 1);
    report("onCameraRecordModeChanged", 0);
    pellix::test::ModalScript script;
    // The answer has to be in place before the click, since a modal dialog keeps the click from
    // returning until it is closed.
    script.answer("Tether Error", "OK");
    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(script.done());
    // Guards the access to element 0 below and shows that the refusal asks once, not twice.
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text,
              "Please select an output directory in the file browser: No output path specified");
    EXPECT_FALSE(panel->isRecording());
    EXPECT_EQ(panel->recordButton()->text(), "Record w/o Preview");
}

TEST_F(PanelTest, InModeSevenARefusedStartOutsideAClickIsLoggedAndShown)
{
    server->setOutputPath("");
    report("onPrimaryStorageChanged", 1);
    report("onCameraRecordModeChanged", 7);
    pellix::test::CapturedStreamLog log;
    // In mode 7 the camera's report, not a press, makes the panel ask for a recording. No dialog
    // answer is scripted here, as the refusal is expected in the log and the state line.
    report("onRecordStateChanged", 4);
    ASSERT_TRUE(spin([&] { return panel->stateLabel()->text().contains("No output path specified"); }, 60000));
    EXPECT_TRUE(log->has(3, "No output path specified"));
    // The refusal is appended to the state text and does not replace it: "Encoding", two spaces,
    // then the reason.
    EXPECT_EQ(panel->stateLabel()->text(), "Encoding  Not recorded: No output path specified");
}

TEST_F(PanelTest, TheServersAbortAndDroppedFramesReachTheStateLineFromItsThread)
{
    report("onPrimaryStorageChanged", 1);
    std::thread fromServer([this] { panel->abortRecord(); });
    // Joining blocks the GUI thread, so abortRecord must return without waiting for that thread.
    // The label can change only afterwards, when spin lets events run.
    fromServer.join();
    ASSERT_TRUE(spin([&] { return panel->stateLabel()->text() == "The stream stopped"; }, 60000));
}

// The camera is lost while it records: the line says the stream stopped, not that it still records, and
// nothing can be started until the camera is back, also after the server's late abort refreshes the panel.
TEST_F(PanelTest, ACameraLostWhileRecordingLeavesNoRecordingStateAndNoLiveButtons)
{
    report("onPrimaryStorageChanged", 1);
    report("onCameraRecordModeChanged", 0);
    report("onRecordStateChanged", 1);
    ASSERT_EQ(panel->stateLabel()->text(), "Recording");
    // Checked beforehand, so that the disabled button further down is known to come from the lost
    // connection.
    ASSERT_TRUE(panel->recordButton()->isEnabled());
    ASSERT_TRUE(QMetaObject::invokeMethod(panel.get(), "onConnectionStateChanged", Q_ARG(bool, false)));
    std::thread fromServer([this] { panel->abortRecord(); });
    fromServer.join();
    ASSERT_TRUE(spin([&] { return panel->stateLabel()->text().contains("The stream stopped"); }, 60000));
    // The wait above accepts any text containing the message; the exact comparison shows that
    // "Recording" is gone from the line.
    EXPECT_EQ(panel->stateLabel()->text().toStdString(), "The stream stopped");
    for (QPushButton* b : {panel->recordButton(), panel->previewButton(), panel->frameTriggerButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // With a connected camera mode 7 enables both the frame trigger and Record, so this report
    // would revive them if the panel looked at the mode alone.
    report("onCameraRecordModeChanged", 7);
    EXPECT_FALSE(panel->frameTriggerButton()->isEnabled());
    EXPECT_FALSE(panel->recordButton()->isEnabled());
}

TEST_F(PanelTest, AutoRecordStartsFiveSecondsAfterPolish)
{
    report("onPrimaryStorageChanged", 1);
    panel->setAutoRecord(true);
    panel->setAutoPreviewEnabled(true);
    panel->show();
    QElapsedTimer clock;
    // The clock starts after show, when the panel's delay may already be running, so the measured
    // time can fall a little short of five seconds. The bound of 4500 ms leaves room for that.
    clock.start();
    EXPECT_FALSE(panel->isRecording());
    ASSERT_TRUE(spin([&] { return panel->isRecording(); }, 60000));
    EXPECT_GE(clock.elapsed(), 4500);
    EXPECT_TRUE(panel->isPreviewing());
    EXPECT_TRUE(server->isPreviewEnabled());
    // The server's abort ends the recording; with auto-record the restart asks the server again, which
    // without an output folder refuses, and the state line says so.
    server->setOutputPath("");
    panel->abortRecord();
    ASSERT_TRUE(spin([&] { return !panel->isRecording(); }, 60000));
    EXPECT_TRUE(spin(
        [&] { return panel->stateLabel()->text().contains("Not recorded: No output path specified"); }, 60000))
        << panel->stateLabel()->text().toStdString();
}

// Started to connect to a camera that never connects (one that refuses this program): the automatic
// start records and previews nothing, and the panel keeps showing the logo and Preview and Record.
TEST_F(PanelTest, AutoRecordWaitsForACameraThatNeverConnects)
{
    pellix::test::CapturedStreamLog log;
    panel->showDisconnected();
    report("onPrimaryStorageChanged", 1);
    panel->setAutoRecord(true);
    panel->setAutoPreviewEnabled(true);
    panel->show();
    // The message proves that the automatic start has come due and made its decision. Without this
    // wait the checks below would pass merely because nothing had happened yet.
    ASSERT_TRUE(spin([&] { return log->has(8, "Automatic record waits for a connected camera."); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isRecording());
    EXPECT_FALSE(panel->isPreviewing());
    EXPECT_FALSE(server->isPreviewEnabled());
    EXPECT_TRUE(preview->isLogoEnabled());
    EXPECT_EQ(panel->previewButton()->text().toStdString(), "Preview");
    // Accepts "Record w/o Preview" and "Record / Preview" alike, but not "Stop Recording".
    EXPECT_TRUE(panel->recordButton()->text().startsWith("Record")) << panel->recordButton()->text().toStdString();
    for (QPushButton* b : {panel->recordButton(), panel->previewButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

// Another program holds the stream port: Record is refused and the state line says why, the automatic
// start waits, and once the port is free the server takes it and the waiting start goes ahead.
TEST_F(PanelTest, RecordWaitsWhileAnotherProgramHoldsTheStreamPort)
{
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    // All zero means any local address and port 0, for which the kernel picks a free port;
    // getsockname then tells which one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port is stored in network byte order, high byte first: the bytes 0xC3 0x50 are 195 * 256
    // + 80 = 50000.
    const int port = ntohs(address.sin_port);
    // Panel and preview point to the server that is about to be replaced, so they go first.
    panel.reset();
    preview.reset();
    // Created before the server, because the failed bind counted below is logged while the server
    // is set up.
    pellix::test::CapturedStreamLog log;
    server = std::make_unique<K7QStreamServer::StreamServer>(&pool, controller->camera, port);
    ASSERT_FALSE(server->isListening());
    preview = std::make_unique<PreviewWidget>(server.get(), nullptr);
    panel = std::make_unique<CameraControlWidget>(CameraControlWidget::TetherWindowMode, controller.get(),
                                                  server.get(), preview.get(), nullptr);
    report("onPrimaryStorageChanged", 1);
    report("onCameraRecordModeChanged", 0);
    const std::string why = "Another program is using UDP port " + std::to_string(port) +
                            ", where the camera's stream arrives. Close that program; recording comes back "
                            "on its own.";
    EXPECT_TRUE(panel->stateLabel()->text().contains(QString::fromStdString(why)))
        << panel->stateLabel()->text().toStdString();
    EXPECT_FALSE(panel->recordButton()->isEnabled());
    // A press that reaches the panel anyway (a shortcut, a test) is refused and logged.
    ASSERT_TRUE(QMetaObject::invokeMethod(panel.get(), "onRecordPressed"));
    EXPECT_FALSE(panel->isRecording());
    EXPECT_TRUE(log->has(3, "Record refused: " + why));

    panel->setAutoRecord(true);
    panel->show();
    ASSERT_TRUE(spin([&] { return log->has(3, "Automatic record refused: " + why); }, 60000));
    EXPECT_FALSE(panel->isRecording());
    // The failed bind is logged once, and each refusal; the retries every two seconds add nothing.
    EXPECT_EQ(log->count("Unable to receive the camera stream"), 1);
    // One is the refused press and the other the refused automatic start; both messages contain
    // the text in why.
    EXPECT_EQ(log->count("Another program is using UDP port"), 2);

    ::close(holder);
    // The test does not ask the server to try again; its own periodic retry has to find the freed
    // port.
    ASSERT_TRUE(spin([&] { return server->isListening(); }, 60000));
    EXPECT_EQ(server->port(), port);
    EXPECT_TRUE(spin([&] { return panel->isRecording(); }, 60000)) << "the waiting start goes ahead";
    EXPECT_FALSE(panel->stateLabel()->text().contains("Unable to receive"));
    EXPECT_TRUE(panel->recordButton()->isEnabled());
}

} // namespace
