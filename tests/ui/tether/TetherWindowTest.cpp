#include "ui/tether/TetherWindow.h"

#include "camera/stream/Camera.h"
#include "camera/stream/StreamRecorder.h"
#include "camera/stream/StreamServer.h"
#include "core/ZarnResources.h"
#include "decode/sdk/Sdk.h"
#include "imaging/core/CpuMemoryPool.h"
#include "support/ChildRun.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/PrivateNetwork.h"
#include "support/TempDir.h"
#include "support/ScreenRun.h"
#include "support/WindowManager.h"
#include "support/XvfbDisplay.h"
#include "tools/camera-sim/CameraSimStream.h"
#include "ui/tether/CameraBrowserView.h"
#include "ui/tether/CameraControl.h"
#include "ui/tether/CameraControlWidget.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/ComboBoxControl.h"
#include "ui/tether/ConnectionWidget.h"
#include "ui/tether/PreviewWidget.h"
#include "ui/tether/TetherSettings.h"
#include "ui/tether/TetherTestSupport.h"
#include "ui/tether/TopBar.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace {

namespace fs = boost::filesystem;

// The stream port held as another program holds it, until released or destroyed.
class HeldStreamPort
{
public:
    HeldStreamPort() : m_fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(1113);
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            release();
    }
    ~HeldStreamPort() { release(); }
    HeldStreamPort(HeldStreamPort const&) = delete;
    HeldStreamPort& operator=(HeldStreamPort const&) = delete;

    bool held() const { return m_fd >= 0; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

struct TetherWindowTest : ::testing::Test
{
    pellix::test::TempDir settingsDir;

    void SetUp() override
    {
        // The window binds the stream port 1113.
        if (const std::string held = pellix::test::heldPortSkipReason(1113); !held.empty())
            GTEST_SKIP() << held;
        ensureApplication();
        QCoreApplication::setOrganizationName("pellix-test");
        QCoreApplication::setApplicationName("tether-window");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settingsDir.path()));
        QSettings().clear();
    }
    void TearDown() override
    {
        Logger::Instance().setLogLevel(8);
        Logger::Instance().setLogSectionFlags(0);
    }

    static QVariant stored(const char* key)
    {
        QSettings settings;
        settings.beginGroup(kTetherSettingsGroup);
        return settings.value(key);
    }
    static void store(const char* key, const QVariant& value)
    {
        QSettings settings;
        settings.beginGroup(kTetherSettingsGroup);
        settings.setValue(key, value);
        settings.sync();
    }
};

constexpr int kCommunication = 0x10000;

// Whether the state line lets the user read all of `text`: shown in the label, wrapped into its height or
// on one line within its width.
bool shownWhole(const QLabel* label, const QString& text)
{
    if (!label->isVisible() || !label->text().contains(text))
        return false;
    const QRect area = label->contentsRect();
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    return label->fontMetrics().horizontalAdvance(label->text()) <= area.width();
}

// The record starts the camera was sent: the record-state writes other than 0.
int recordStarts(const CameraSimulator& sim)
{
    int starts = 0;
    for (const CameraSimPacket& p : sim.received())
        starts += p.type == "S" && p.name == "RECSTABA" && !p.tokens.empty() && p.tokens.back() != "0";
    return starts;
}

TEST_F(TetherWindowTest, AnEmptyStoreGivesTheDefaultsAndTheToggleItemsStoreAtOnce)
{
    {
        TetherWindow window;
        EXPECT_EQ(Logger::Instance().logLevel(), 8);
        EXPECT_FALSE(Logger::Instance().LogThisEntriesSection(kCommunication | 8));
        EXPECT_TRUE(window.autoPreviewAction()->isChecked());
        EXPECT_FALSE(window.verboseLoggingAction()->isChecked());
        EXPECT_TRUE(window.streamServer()->isAutoPreviewEnabled());
        EXPECT_FALSE(window.getAppendToActiveBin());
        EXPECT_EQ(window.pool()->maxSize(), 0x80000000ul);
        EXPECT_TRUE(window.streamServer()->isListening()) << "UDP port 1113";

        window.verboseLoggingAction()->trigger();
        EXPECT_EQ(Logger::Instance().logLevel(), 11);
        EXPECT_EQ(stored("verbose_logging_enabled"), true);
        EXPECT_EQ(stored("preview_enabled"), true);

        window.autoPreviewAction()->trigger();
        EXPECT_FALSE(window.streamServer()->isAutoPreviewEnabled());
        EXPECT_EQ(stored("preview_enabled"), false);
        EXPECT_FALSE(stored("com_logging_enabled").isValid()) << "the window never writes it";

        // The panel switching auto preview off reaches the menu, the server and the store.
        window.autoPreviewAction()->trigger();
        ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onAutoPreviewEnabledRemotely", Q_ARG(bool, false)));
        EXPECT_FALSE(window.autoPreviewAction()->isChecked());
        EXPECT_FALSE(window.streamServer()->isAutoPreviewEnabled());
        EXPECT_EQ(stored("preview_enabled"), false);
    }
    store("com_logging_enabled", true);
    TetherWindow again;
    EXPECT_EQ(Logger::Instance().logLevel(), 11);
    EXPECT_TRUE(again.verboseLoggingAction()->isChecked());
    EXPECT_FALSE(again.autoPreviewAction()->isChecked());
    EXPECT_TRUE(Logger::Instance().LogThisEntriesSection(kCommunication | 8));
    again.verboseLoggingAction()->trigger();
    EXPECT_EQ(stored("com_logging_enabled"), true);
}

// Under the program's style sheet, at the window's default and smallest sizes, every text the panel's
// buttons can show fits them: the list controls' values and the three buttons' captions.
TEST_F(TetherWindowTest, ThePanelsButtonsShowTheirTextsWholeAtEverySize)
{
    ZarnResourcesInit();
    qApp->setStyleSheet(ZarnResourcesLoadStylesheet());
    struct Restore
    {
        ~Restore() { qApp->setStyleSheet(QString()); }
    } restore;
    TetherWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CameraControlWidget* panel = window.controlPanel();
    // The room the style asks for the text, within the button's size.
    const auto fits = [](QPushButton* b, const QString& text) {
        const QString was = b->text();
        b->setText(text);
        const QSize need = b->sizeHint(), have = b->size();
        b->setText(was);
        return need.width() <= have.width() && need.height() <= have.height();
    };
    for (const QSize size : {window.size(), window.minimumSizeHint().expandedTo(window.minimumSize())}) {
        window.resize(size);
        QCoreApplication::processEvents();
        SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()));
        const QList<ComboBoxControl*> lists = panel->findChildren<ComboBoxControl*>();
        ASSERT_EQ(lists.size(), 10);
        for (ComboBoxControl* list : lists) {
            QPushButton* b = list->findChild<QPushButton*>();
            ASSERT_TRUE(b);
            EXPECT_TRUE(fits(b, "ISO 800")) << b->size().width() << "x" << b->size().height();
            // Nor cut by the control around it.
            EXPECT_TRUE(list->rect().contains(b->geometry()))
                << list->height() << " high around a button of " << b->height();
        }
        EXPECT_TRUE(fits(panel->frameTriggerButton(), "Frame Trigger"))
            << panel->frameTriggerButton()->width();
        for (const char* text : {"Record / Preview", "Record w/o Preview", "Stop Recording"})
            EXPECT_TRUE(fits(panel->recordButton(), text)) << text;
        for (const char* text : {"Preview", "Stop Preview"})
            EXPECT_TRUE(fits(panel->previewButton(), text)) << text;
    }
    window.close();
}

// Before any camera has connected there is nothing to record or preview: the panel does not offer it, and
// a press does not turn the buttons into "Stop Recording" and "Stop Preview" for a camera that is not there.
TEST_F(TetherWindowTest, WithoutACameraNothingCanBeRecordedOrPreviewed)
{
    pellix::test::TempDir output;
    store("output_dir", QString::fromStdString(output.path()));
    TetherWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    CameraControlWidget* panel = window.controlPanel();
    EXPECT_FALSE(panel->recordButton()->isEnabled());
    EXPECT_FALSE(panel->previewButton()->isEnabled());
    EXPECT_FALSE(panel->frameTriggerButton()->isEnabled());
    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    QTest::mouseClick(panel->previewButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isRecording());
    EXPECT_FALSE(panel->isPreviewing());
    EXPECT_FALSE(window.streamServer()->isPreviewEnabled());
    EXPECT_EQ(panel->recordButton()->text().toStdString(), "Record / Preview");
    EXPECT_TRUE(fs::is_empty(output.path()));
    window.close();
}

TEST_F(TetherWindowTest, AGivenPoolIsLeftToItsOwner)
{
    ZarnImageProcessing::CpuMemoryPool pool(64ul << 20);
    {
        TetherWindow window(&pool);
        EXPECT_EQ(window.pool(), &pool);
    }
    void* block = pool.get(4096, 16);
    EXPECT_NE(block, nullptr);
    pool.release(block);
}

TEST_F(TetherWindowTest, FramesStillQueuedForThePreviewGoBeforeTheWindowsOwnPool)
{
    auto window = std::make_unique<TetherWindow>();
    window->preview()->enableZarnLogo(false);
    std::thread decoder([&] {
        for (int i = 0; i < 4; ++i)
            window->preview()->onDecodeComplete(window->pool()->getAuto(64 * 32 * 4, 16), 64 * 32 * 4, 64, 32,
                                                boost::make_shared<K7QStreamServer::PerFrameMetadata>(),
                                                false);
    });
    decoder.join();
    // No event loop ran: the four frames are still queued when the window and its pool go.
    window.reset();
    SUCCEED();
}

// Receives the files the Help item opens.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST_F(TetherWindowTest, TheManualIsThePdfWithPellixInItsName)
{
    // The build's Resources folder also holds other programs' files; only the PDFs made here are removed.
    const QString resources = QCoreApplication::applicationDirPath() + "/../Resources";
    QDir().mkpath(resources);
    ASSERT_TRUE(QDir(resources).entryList({"*.pdf", "*.PDF"}, QDir::Files).isEmpty());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    TetherWindow window;
    struct Case
    {
        QStringList files;
        QString opened;
    };
    const Case cases[] = {
        {{"guide.pdf", "PELLIX Manual.pdf"}, "PELLIX Manual.pdf"},
        {{"pellix manual.pdf", "PELLIX notes.PDF"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        for (const QString& f : c.files) {
            QFile file(resources + "/" + f);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        catcher.urls.clear();
        if (c.opened.isEmpty()) {
            // Without a manual the item says where it looked.
            pellix::test::ModalScript script;
            script.answer("PELLIX Manual", "OK");
            window.onTetherGuide();
            ASSERT_EQ(script.seen().size(), 1u) << c.files.join(", ").toStdString();
            EXPECT_EQ(script.seen().front().text,
                      "No manual was found in " + QDir::cleanPath(resources) + ".");
            EXPECT_TRUE(catcher.urls.isEmpty()) << c.files.join(", ").toStdString();
        } else {
            window.onTetherGuide();
            EXPECT_EQ(catcher.urls.size(), 1);
            for (const QUrl& url : catcher.urls)
                EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), c.opened);
        }
        for (const QString& f : c.files)
            QFile::remove(resources + "/" + f);
    }
    QDesktopServices::unsetUrlHandler("file");
}

bool sdkBound()
{
    static const int code = [] {
        const char* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

QImage grab(PreviewWidget* preview)
{
    return preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The user connects to a camera on 127.0.0.2, presses Preview, then Record: the preview shows the
// stream's frames instead of the logo, and the clip lands in the output folder bit for bit.
// The panel's record-mode control.
IntControl* recordModeControl(CameraControlWidget* panel)
{
    for (IntControl* control : panel->findChildren<IntControl*>())
        if (control->commandName() == "MVN_PARAM_RECORD_MODE")
            return control;
    return nullptr;
}

// Puts the camera in `mode` through the panel's control and has the panel take the camera's report of it:
// the session reports the camera's mode again whenever a report it follows comes in, and a camera still in
// another mode would take the panel out of the one under test.
void putCameraInMode(CameraSimulator& sim, CameraControlWidget* panel, IntControl* recordMode, int mode)
{
    recordMode->setIntValue(mode);
    ASSERT_TRUE(spin([&] { return sim.value("RECORD_MODE") == std::to_string(mode); }, 60000));
    ASSERT_TRUE(QMetaObject::invokeMethod(panel, "onCameraRecordModeChanged", Q_ARG(int, mode)));
}

TEST_F(TetherWindowTest, PreviewShowsTheStreamAndRecordWritesTheClip)
{
    ASSERT_TRUE(sdkBound());
    pellix::test::TempDir output;
    store("output_dir", QString::fromStdString(output.path()));
    CameraSimScenario scenario = cameraOnControlPort();
    scenario.values["PRIMARY_STORAGE"] = "1";
    scenario.values["RECORD_MODE"] = "0";
    scenario.values["RECORD_STATE_BASE"] = "0";
    CameraSimulator sim(scenario);
    ASSERT_TRUE(sim.start());
    TetherWindow window;
    window.resize(1000, 800);
    window.show();
    window.controller()->setCameraIPAddress("127.0.0.2");
    window.controller()->connect();
    CameraControlWidget* panel = window.controlPanel();
    ASSERT_TRUE(
        spin([&] { return window.controller()->isCameraConnected() && panel->previewButton()->isEnabled(); },
             15000));
    const QImage logo = grab(window.preview());

    QTest::mouseClick(panel->previewButton(), Qt::LeftButton);
    EXPECT_EQ(panel->previewButton()->text(), "Stop Preview");
    EXPECT_TRUE(window.streamServer()->isPreviewEnabled());

    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 256;
    spec.height = 128;
    k7q::StreamEncoder encoder(spec);
    CameraSimStream cam(1113, "127.0.0.2");
    cam.send(encoder.startPacket());
    ASSERT_EQ(cam.reply(), (CameraSimStream::Reply{2, 0}));
    ASSERT_TRUE(cam.sendWindowed(pellix::test::clipStream(encoder, spec, 2), 32));
    ASSERT_TRUE(spin([&] { return grab(window.preview()) != logo; }, 60000))
        << "decoded frames replace the logo";

    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isRecording());
    EXPECT_TRUE(spin([&] { return sim.value("RECORD_STATE_BASE") == "1"; }, 60000))
        << "the camera is told to record";
    EXPECT_TRUE(spin([&] { return sim.value("KEYACTION") == "166"; }, 60000))
        << "the release sends its key action";
    // The camera's report of its new state arrives before the user stops.
    EXPECT_TRUE(spin([&] { return !panel->stateLabel()->text().isEmpty(); }, 60000));
    ASSERT_TRUE(cam.sendWindowed(pellix::test::clipStream(encoder, spec, 3), 32));
    QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(cam.sendWindowed(encoder.cameraFile(), 32));
    ASSERT_TRUE(spin([&] { return !window.getRecordedFileList().empty(); }, 60000));
    pellix::test::expectClipFrames(fs::path(window.getRecordedFileList().front()).parent_path().string(),
                                   spec, 3);
    EXPECT_EQ(fs::path(window.getRecordedFileList().front()).parent_path().parent_path().string(),
              output.path());
    // Frame Trigger: 137 in record mode 2; 177 on press and 166 on release in record mode 7, the camera
    // put in each mode first.
    QPushButton* trigger = panel->frameTriggerButton();
    IntControl* const recordMode = recordModeControl(panel);
    ASSERT_TRUE(recordMode);
    const auto cameraMode = [&](int mode) { putCameraInMode(sim, panel, recordMode, mode); };
    ASSERT_NO_FATAL_FAILURE(cameraMode(2));
    QTest::mousePress(trigger, Qt::LeftButton);
    EXPECT_TRUE(spin([&] { return sim.value("KEYACTION") == "137"; }, 60000));
    QTest::mouseRelease(trigger, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(cameraMode(7));
    QTest::mousePress(trigger, Qt::LeftButton);
    EXPECT_TRUE(spin([&] { return sim.value("KEYACTION") == "177"; }, 60000));
    QTest::mouseRelease(trigger, Qt::LeftButton);
    EXPECT_TRUE(spin([&] { return sim.value("KEYACTION") == "166"; }, 60000));
    window.close();
    EXPECT_FALSE(window.controller()->isCameraConnected());
}

// The Frame Trigger held down while the camera reports another record mode: the camera hears a release
// for each key down it was sent, and none for a press that sent none.
TEST_F(TetherWindowTest, AFrameTriggerIsReleasedInTheCameraAsItWasPressedWhateverModeIsReportedMeanwhile)
{
    CameraSimScenario scenario = cameraOnControlPort();
    scenario.values["PRIMARY_STORAGE"] = "1";
    scenario.values["RECORD_MODE"] = "2";
    scenario.values["RECORD_STATE_BASE"] = "0";
    CameraSimulator sim(scenario);
    ASSERT_TRUE(sim.start());
    TetherWindow window;
    window.show();
    window.controller()->setCameraIPAddress("127.0.0.2");
    window.controller()->connect();
    CameraControlWidget* panel = window.controlPanel();
    ASSERT_TRUE(spin([&] { return window.controller()->isCameraConnected(); }, kConnectWaitMs));
    IntControl* const recordMode = recordModeControl(panel);
    ASSERT_TRUE(recordMode);
    const auto keyActions = [&] {
        std::vector<std::string> codes;
        for (const CameraSimPacket& p : sim.received())
            if (p.type == "S" && p.name == "KEK" && !p.tokens.empty())
                codes.push_back(p.tokens.back());
        return codes;
    };
    const auto setCameraMode = [&](int mode) { putCameraInMode(sim, panel, recordMode, mode); };
    struct Row
    {
        int pressedIn;
        int reportedBeforeRelease;
        std::vector<std::string> sent;
    };
    const Row rows[] = {
        {7, 7, {"177", "166"}}, {7, 2, {"177", "166"}}, {7, 0, {"177", "166"}},
        {2, 7, {"137"}},        {6, 7, {"137"}},
    };
    QPushButton* const trigger = panel->frameTriggerButton();
    for (const Row& row : rows) {
        SCOPED_TRACE("pressed in mode " + std::to_string(row.pressedIn) + ", mode " +
                     std::to_string(row.reportedBeforeRelease) + " reported before the release");
        ASSERT_NO_FATAL_FAILURE(setCameraMode(row.pressedIn));
        ASSERT_TRUE(spin([&] { return trigger->isEnabled(); }, 60000)) << "the panel takes the connection";
        const size_t before = keyActions().size();
        QTest::mousePress(trigger, Qt::LeftButton);
        ASSERT_TRUE(spin([&] { return keyActions().size() > before; }, 60000)) << "the press sends its key";
        ASSERT_TRUE(QMetaObject::invokeMethod(panel, "onCameraRecordModeChanged",
                                              Q_ARG(int, row.reportedBeforeRelease)));
        QTest::mouseRelease(trigger, Qt::LeftButton);
        // A set the camera hears after anything the release sent.
        ASSERT_NO_FATAL_FAILURE(setCameraMode(row.pressedIn == 6 ? 2 : 6));
        const std::vector<std::string> all = keyActions();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), row.sent);
    }
}

// Another program holds the stream port when the window opens: the window says so, and neither the
// automatic record nor a press tells the camera to record, until the port is free again.
TEST_F(TetherWindowTest, WhileAnotherProgramHoldsTheStreamPortTheCameraIsNotToldToRecord)
{
    pellix::test::TempDir output;
    store("output_dir", QString::fromStdString(output.path()));
    HeldStreamPort holder;
    ASSERT_TRUE(holder.held());
    CameraSimScenario scenario = cameraOnControlPort();
    scenario.values["PRIMARY_STORAGE"] = "1";
    scenario.values["RECORD_MODE"] = "0";
    scenario.values["RECORD_STATE_BASE"] = "0";
    CameraSimulator sim(scenario);
    ASSERT_TRUE(sim.start());
    TetherWindow window;
    window.setAutoConnectAddress("127.0.0.2");
    window.show();
    CameraControlWidget* panel = window.controlPanel();
    EXPECT_FALSE(window.streamServer()->isListening());
    ASSERT_TRUE(spin([&] { return window.controller()->isCameraConnected(); }, kConnectWaitMs));
    const QString why = "Another program is using UDP port 1113, where the camera's stream arrives. Close "
                        "that program; recording comes back on its own.";
    EXPECT_TRUE(spin([&] { return panel->stateLabel()->text().contains(why); }, 60000))
        << panel->stateLabel()->text().toStdString();
    EXPECT_FALSE(panel->recordButton()->isEnabled());
    // The whole reason is readable at the window's default size and at its smallest, with the port and the
    // cause, and in the tooltip as well.
    const QString reason = "Recording is off. " + why;
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownWhole(panel->stateLabel(), reason))
        << "default size " << window.width() << "x" << window.height() << ", label "
        << panel->stateLabel()->width() << "x" << panel->stateLabel()->height();
    EXPECT_TRUE(panel->stateLabel()->toolTip().contains(reason))
        << panel->stateLabel()->toolTip().toStdString();
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownWhole(panel->stateLabel(), reason))
        << "smallest size " << window.width() << "x" << window.height() << ", label "
        << panel->stateLabel()->width() << "x" << panel->stateLabel()->height();
    // Preview takes the same refusal: a preview would have the camera record a stream nobody receives.
    EXPECT_FALSE(panel->previewButton()->isEnabled());
    QTest::mouseClick(panel->previewButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isPreviewing());
    EXPECT_FALSE(window.streamServer()->isPreviewEnabled());
    // A button the window has not put right yet still offers Preview: the press itself is refused with
    // the reason, and the camera is not told to stream (checked with the automatic start below).
    panel->previewButton()->setEnabled(true);
    QTest::mouseClick(panel->previewButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isPreviewing());
    EXPECT_FALSE(window.streamServer()->isPreviewEnabled());
    EXPECT_FALSE(panel->previewButton()->isEnabled());
    EXPECT_TRUE(panel->stateLabel()->text().contains(reason)) << panel->stateLabel()->text().toStdString();
    EXPECT_EQ(panel->stateLabel()->styleSheet().toStdString(), "QLabel {color : red; }");
    // Past the automatic start's five seconds.
    spin([] { return false; }, 6500);
    const auto toldToRecord = [&] {
        for (const CameraSimPacket& p : sim.received())
            if (p.type == "S" && p.name == "RECSTABA" && !p.tokens.empty() && p.tokens.back() != "0")
                return true;
        return false;
    };
    EXPECT_FALSE(toldToRecord());
    EXPECT_FALSE(panel->isRecording());

    holder.release();
    ASSERT_TRUE(spin([&] { return window.streamServer()->isListening(); }, 60000));
    EXPECT_TRUE(spin(toldToRecord, 60000)) << "the automatic start goes ahead";
    EXPECT_FALSE(panel->stateLabel()->text().contains(why));
    EXPECT_TRUE(panel->previewButton()->isEnabled()) << "Preview comes back with the port";
    window.close();
}

// Run by the next case in a child of its own mount namespace, with the output folder on a private 100 MB
// tmpfs: the window records automatically into a folder that has less free space than a clip needs.
TEST_F(TetherWindowTest, SmallDiskRecording)
{
    const QByteArray disk = qgetenv("PELLIX_TETHER_SMALL_DISK");
    if (disk.isEmpty())
        GTEST_SKIP() << "only run on the private small disk";
    ASSERT_TRUE(sdkBound());
    const std::string folder = disk.toStdString();
    // Nearly full: about 40 MB free.
    const std::string filler = folder + "/filler";
    {
        QFile file(QString::fromStdString(filler));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    store("output_dir", QString::fromStdString(folder));
    CameraSimScenario scenario = cameraOnControlPort();
    scenario.values["PRIMARY_STORAGE"] = "1";
    scenario.values["RECORD_MODE"] = "0";
    scenario.values["RECORD_STATE_BASE"] = "0";
    CameraSimulator sim(scenario);
    ASSERT_TRUE(sim.start());
    TetherWindow window;
    window.setAutoConnectAddress("127.0.0.2");
    window.show();
    CameraControlWidget* panel = window.controlPanel();
    QLabel* const line = panel->stateLabel();
    ASSERT_TRUE(spin([&] { return window.controller()->isCameraConnected(); }, kConnectWaitMs));
    // The automatic start, five seconds after the window shows, finds too little room: the camera is not
    // told to record, so that it starts no take on its card, and the state line says why.
    const QRegularExpression said("Nothing was recorded: only (3\\d|4\\d) MB free in " +
                                  QRegularExpression::escape(QString::fromStdString(folder)));
    EXPECT_TRUE(spin([&] { return said.match(line->text()).hasMatch(); }, 60000))
        << line->text().toStdString();
    EXPECT_EQ(line->styleSheet().toStdString(), "QLabel {color : red; }");
    EXPECT_TRUE(line->toolTip().contains(said)) << line->toolTip().toStdString();
    EXPECT_EQ(recordStarts(sim), 0);

    // The user's own Record says so in a box and tells the camera nothing either.
    ASSERT_TRUE(spin([&] { return panel->recordButton()->isEnabled(); }, 60000));
    {
        pellix::test::ModalScript script;
        script.answer("Tether Error", "OK");
        QTest::mouseClick(panel->recordButton(), Qt::LeftButton);
        ASSERT_TRUE(script.done());
        EXPECT_TRUE(said.match(script.seen()[0].text).hasMatch()) << script.seen()[0].text.toStdString();
    }
    EXPECT_FALSE(panel->isRecording());

    // The camera's clips, its reports and the end of the stream start nothing while the folder is full.
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 256;
    spec.height = 128;
    k7q::StreamEncoder encoder(spec);
    CameraSimStream cam(1113, "127.0.0.2");
    cam.send(encoder.startPacket());
    ASSERT_EQ(cam.reply(), (CameraSimStream::Reply{2, 0}));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cam.sendWindowed(pellix::test::clipStream(encoder, spec, 2), 32));
        spin([] { return false; }, 1500);
    }
    spin([] { return false; }, 3000);
    EXPECT_EQ(recordStarts(sim), 0) << "the camera was told to record";
    EXPECT_TRUE(said.match(line->text()).hasMatch()) << line->text().toStdString();
    EXPECT_TRUE(window.getRecordedFileList().empty());

    // With space again, automatic record goes ahead by itself.
    ASSERT_TRUE(fs::remove(filler));
    EXPECT_TRUE(spin([&] { return recordStarts(sim) == 1; }, 60000));
    EXPECT_FALSE(line->text().contains("Nothing was recorded")) << line->text().toStdString();
    window.close();
}

TEST(TetherWindowSmallDiskTest, AFullOutputFolderIsNamedAndAutomaticRecordWaitsForSpace)
{
    if (const std::string held = pellix::test::heldPortSkipReason(1113); !held.empty())
        GTEST_SKIP() << held;
    ensureApplication();
    // A private tmpfs needs a mount namespace: the superuser's, or a user namespace where that is allowed.
    const QStringList unshare = ::geteuid() == 0 ? QStringList{"-m", "--propagation", "private"}
                                                 : QStringList{"-r", "-m", "--propagation", "private"};
    if (QProcess::execute("unshare", unshare + QStringList{"true"}) != 0)
        GTEST_SKIP() << "no mount namespace can be made here (neither root nor user namespaces), so the "
                        "full-disk case does not run";
    pellix::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path() + "/disk");
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLIX_TETHER_SMALL_DISK", folder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("unshare",
                unshare + QStringList{"sh", "-c",
                                      "mount -t tmpfs -o size=100m tmpfs \"$1\" || exit 77; shift; "
                                      "exec \"$@\"",
                                      "sh", folder, QCoreApplication::applicationFilePath(),
                                      "--gtest_filter=TetherWindowTest.SmallDiskRecording"});
    const bool finished = child.waitForFinished(600000);
    const QByteArray output = child.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    if (child.exitCode() == 77)
        GTEST_SKIP() << "a tmpfs cannot be mounted here, so the full-disk case does not run: "
                     << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Run by the next case in a child on a private Xvfb display.
TEST_F(TetherWindowTest, XvfbWindowScreenshot)
{
    const QByteArray target = qgetenv("PELLIX_TETHER_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "only run on the private display";
    TetherWindow window;
    window.resize(1000, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(500);
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(target)));
    const QWidget* const parts[] = {window.topBar(), window.preview(), window.cameraList(),
                                    window.connectionWidget(), window.controlPanel()};
    for (const QWidget* part : parts) {
        ASSERT_TRUE(part->isVisible());
        const QRect area(part->mapTo(&window, QPoint(0, 0)), part->size());
        ASSERT_TRUE(shot.rect().contains(area)) << part->metaObject()->className();
        QSet<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); y += 3)
            for (int x = area.left(); x <= area.right(); x += 3)
                colours << shot.pixel(x, y);
        EXPECT_GT(colours.size(), 2) << part->metaObject()->className() << " is painted";
    }
}

// Run by the next case in a child on a private display with a window manager. At 940x720 the window says
// in words why recording is off (another program holds the stream port), what a failing connect is doing
// and how to stop it, why it gave up, and that a camera was lost: each whole where it is shown.
TEST_F(TetherWindowTest, XvfbConnectionWords)
{
    if (qgetenv("PELLIX_TETHER_WORDS").isEmpty())
        GTEST_SKIP() << "only run on the private display";
    SessionLogOnFailure sessionLog;
    HeldStreamPort holder;
    ASSERT_TRUE(holder.held());

    TetherWindow window;
    window.resize(940, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window may keep a larger height than asked for: its texts are checked at the size it takes.
    ASSERT_TRUE(spin([&] { return window.width() == 940 && window.height() >= 720; }, 60000))
        << window.width() << "x" << window.height();
    const auto whole = [&](const QLabel* label, const QString& text) {
        QCoreApplication::processEvents();
        return spin([&] { return shownWhole(label, text); }, 2000);
    };
    const auto grabbed = [&] { return window.grab(); };

    const QLabel* state = window.controlPanel()->stateLabel();
    EXPECT_TRUE(whole(state, "Recording is off. Another program is using UDP port 1113, where the camera's "
                             "stream arrives. Close that program; recording comes back on its own."))
        << state->text().toStdString() << " in " << state->width() << "x" << state->height();
    EXPECT_FALSE(state->text().contains("bind:")) << state->text().toStdString();
    // The reason wraps across the window's width, not in the narrow room beside the buttons.
    EXPECT_GE(state->width(), window.width() / 2) << state->width() << " of " << window.width();

    // Nothing answers at this address: each failed try is told with what comes next and how to stop it.
    ConnectionWidget* connection = window.connectionWidget();
    const QLabel* status = connection->statusLabel();
    auto* line = connection->findChild<QLineEdit*>();
    auto* button = connection->findChild<QPushButton*>();
    ASSERT_TRUE(line && button && status);
    QTest::keyClicks(line, "127.0.0.9");
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(spin([&] { return status->text().contains("try 1 of 6 failed"); }, 60000))
        << status->text().toStdString();
    EXPECT_TRUE(whole(status, "Connecting to 127.0.0.9: try 1 of 6 failed (Connection refused). Trying "
                              "again; press Stop to give up."))
        << status->text().toStdString() << " in " << status->width() << "x" << status->height();
    EXPECT_EQ(button->text().toStdString(), "Stop");
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(spin([&] { return status->text().contains("was stopped"); }, 60000))
        << status->text().toStdString();
    EXPECT_EQ(button->text().toStdString(), "Connect");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor goes with the attempt";
    EXPECT_TRUE(whole(status, "Not connected: connecting to 127.0.0.9 was stopped."));
    EXPECT_FALSE(window.controller()->isCameraConnected());

    // Left to run out, the connect says it gave up and why.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(spin([&] { return status->text().startsWith("Could not connect"); }, 300000))
        << status->text().toStdString();
    EXPECT_TRUE(whole(status, "Could not connect to 127.0.0.9: Connection refused. Check the address and the "
                              "camera's network, then press Connect to try again."))
        << status->text().toStdString() << " in " << status->width() << "x" << status->height();
    EXPECT_EQ(button->text().toStdString(), "Connect");

    // A camera that goes without being let go.
    CameraSimScenario scenario = cameraOnControlPort();
    scenario.values["RECORD_MODE"] = "0";
    CameraSimulator sim(scenario);
    ASSERT_TRUE(sim.start());
    line->clear();
    QTest::keyClicks(line, "127.0.0.2");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(spin([&] { return window.controller()->isCameraConnected(); }, kConnectWaitMs));
    EXPECT_TRUE(spin([&] { return status->text() == "Connected to 127.0.0.2."; }, 60000))
        << status->text().toStdString();
    ComboBoxControl* recordMode = nullptr;
    for (ComboBoxControl* list : window.controlPanel()->findChildren<ComboBoxControl*>())
        for (QLabel* label : list->findChildren<QLabel*>())
            if (label->text() == "Record Mode")
                recordMode = list;
    ASSERT_TRUE(recordMode);
    QPushButton* recordModeButton = recordMode->findChild<QPushButton*>();
    ASSERT_TRUE(recordModeButton);
    spin([] { return false; }, 500);
    sim.dropConnection();
    sim.stop();
    ASSERT_TRUE(spin([&] { return status->text().contains("stopped answering"); }, 60000))
        << status->text().toStdString();
    EXPECT_TRUE(whole(status, "The camera at 127.0.0.2 stopped answering and is disconnected. Check its "
                              "network, then press Connect to connect again."))
        << status->text().toStdString() << " in " << status->width() << "x" << status->height();
    spin([] { return false; }, 500);
    EXPECT_NE(recordModeButton->text().toStdString(), "Error!");
    EXPECT_FALSE(grabbed().isNull());
    window.close();
}

TEST(TetherWindowXvfbTest, ConnectionWordsAreWholeAt940x720WithAWindowManager)
{
    if (const std::string held = pellix::test::heldPortSkipReason(1113); !held.empty())
        GTEST_SKIP() << held;
    ensureApplication();
    pellix::test::XvfbDisplay xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    if (!pellix::test::WindowManager::available())
        GTEST_SKIP() << "openbox or xprop is missing";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(xvfb.display()));
    pellix::test::WindowManager manager;
    const QString failure = manager.start(environment);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const pellix::test::ChildRun run = pellix::test::runCaseOnDisplay(xvfb.display(), "PELLIX_TETHER_WORDS",
                                                                      "TetherWindowTest.XvfbConnectionWords");
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

TEST(TetherWindowXvfbTest, TheWindowPaintsAllItsPanels)
{
    if (const std::string held = pellix::test::heldPortSkipReason(1113); !held.empty())
        GTEST_SKIP() << held;
    ensureApplication();
    pellix::test::XvfbDisplay xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    pellix::test::TempDir dir;
    const QString shot = QString::fromStdString(dir.path() + "/tether-window.png");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(xvfb.display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("PELLIX_TETHER_SCREENSHOT", shot);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=TetherWindowTest.XvfbWindowScreenshot"});
    const bool finished = child.waitForFinished(600000);
    const QByteArray output = child.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(QImage(shot).isNull());
}

// The height of the window's own X window as the X server has it; -1 when it cannot be read.
int serverHeight(const QWidget& window)
{
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(window.winId())});
    if (!info.waitForFinished(600000))
        return -1;
    const QRegularExpressionMatch height =
        QRegularExpression("\\bHeight: *(\\d+)").match(QString::fromLocal8Bit(info.readAllStandardOutput()));
    return height.hasMatch() ? height.captured(1).toInt() : -1;
}

// Shown as the program shows it, on a laptop's or a desk's screen under a window manager: the frame inside
// the screen's available area and no taller than it less a desktop panel's room (720 of a 768-pixel
// screen), the picture at its least height or more, and every control of the panels at its full height
// inside the window. With something to say (another program holds the stream port, then a connect fails)
// the window still fits so: the reason wraps across the window's width, whole.
TEST_F(TetherWindowTest, OpensInsideTheScreenWithEveryControlWhole)
{
    if (qEnvironmentVariableIsEmpty("PELLIX_TETHER_SCREEN_CHILD"))
        GTEST_SKIP() << "only run on the private display";
    // Styled as the program styles it.
    ZarnResourcesInit();
    qApp->setStyleSheet(ZarnResourcesLoadStylesheet());
    const auto checkControls = [](TetherWindow& window) {
        int checked = 0;
        for (QWidget* part :
             {static_cast<QWidget*>(window.controlPanel()), static_cast<QWidget*>(window.connectionWidget()),
              static_cast<QWidget*>(window.topBar())}) {
            for (QWidget* widget : part->findChildren<QWidget*>()) {
                if (!widget->isVisible() ||
                    !(qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)))
                    continue;
                ++checked;
                const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
                EXPECT_TRUE(window.rect().contains(inWindow)) << widget->metaObject()->className();
                // What it asks for, within a height it was fixed to.
                const int needed =
                    std::min(widget->maximumHeight(), widget->hasHeightForWidth()
                                                          ? widget->heightForWidth(widget->width())
                                                          : widget->minimumSizeHint().height());
                EXPECT_GE(widget->height(), needed)
                    << widget->metaObject()->className() << " " << widget->objectName().toStdString();
            }
        }
        EXPECT_GT(checked, 10);
        // The picture keeps a useful height.
        const QWidget* const preview = window.preview();
        EXPECT_TRUE(preview->isVisible());
        EXPECT_TRUE(window.rect().contains(QRect(preview->mapTo(&window, QPoint(0, 0)), preview->size())));
        EXPECT_GE(preview->height(), preview->minimumHeight());
    };
    // Read from the X server and the window manager once the window has the size it asked for.
    const auto checkHeight = [](TetherWindow& window) {
        constexpr int panelRoom = 48;
        EXPECT_TRUE(QTest::qWaitFor([&] { return serverHeight(window) == window.height(); }, 30000))
            << serverHeight(window) << " on the server, " << window.height() << " asked for";
        const QRect area = window.screen()->availableGeometry();
        EXPECT_LE(window.frameGeometry().height(), area.height() - panelRoom)
            << "framed " << window.frameGeometry().height() << ", " << window.height() << " inside, on "
            << area.height();
    };
    // Shown, framed, and settled inside the screen's available area, as the window manager leaves it.
    const auto showInside = [](TetherWindow& window) {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        static_cast<void>(QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 5000));
        const QRect area = window.screen()->availableGeometry();
        const bool inside = QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }, 30000);
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(inside) << frame.y() << "+" << frame.height() << " in " << area.height();
        EXPECT_LE(window.minimumHeight() + frame.height() - window.height(), area.height());
        return inside;
    };

    int quietHeight = 0;
    {
        TetherWindow window;
        ASSERT_TRUE(showInside(window));
        QTest::qWait(500);
        EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()));
        checkControls(window);
        checkHeight(window);
        quietHeight = window.height();
        window.close();
    }

    HeldStreamPort holder;
    ASSERT_TRUE(holder.held());
    TetherWindow window;
    const QLabel* const state = window.controlPanel()->stateLabel();
    const QString reason =
        "Recording is off. Another program is using UDP port 1113, where the camera's stream "
        "arrives. Close that program; recording comes back on its own.";
    ASSERT_TRUE(showInside(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownWhole(state, reason); }, 60000))
        << state->text().toStdString() << " in " << state->width() << "x" << state->height();
    // The frame the window manager gave the window first may be answered late: the window must stay put.
    QTest::qWait(500);
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().y() << "+" << window.frameGeometry().height() << " in " << area.height();
    EXPECT_GE(state->width(), window.width() / 2) << state->width() << " of " << window.width();
    EXPECT_LE(window.height(), quietHeight + state->height()) << "without the reason " << quietHeight;
    checkControls(window);
    checkHeight(window);

    // Nothing answers at this address: the connection's words wrap in their column, and the window fits.
    ConnectionWidget* const connection = window.connectionWidget();
    const QLabel* const status = connection->statusLabel();
    auto* const line = connection->findChild<QLineEdit*>();
    ASSERT_TRUE(line && status);
    QTest::keyClicks(line, "127.0.0.9");
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().contains("try 1 of 6 failed"); }, 60000))
        << status->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownWhole(status, status->text()); }, 60000))
        << status->text().toStdString() << " in " << status->width() << "x" << status->height();
    QTest::qWait(500);
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().y() << "+" << window.frameGeometry().height() << " in " << area.height();
    EXPECT_LE(window.height(), quietHeight + state->height());
    EXPECT_TRUE(shownWhole(state, reason));
    EXPECT_TRUE(shownWhole(status, status->text()))
        << status->text().toStdString() << " in " << status->width() << "x" << status->height();
    checkControls(window);
    checkHeight(window);
    window.close();
}

TEST(TetherWindowScreenTest, FitsALaptopAndADeskScreen)
{
    ensureApplication();
    if (!qEnvironmentVariableIsEmpty("PELLIX_TETHER_SCREEN_CHILD"))
        GTEST_SKIP() << "already on the private display";
    for (const char* screen : {"1366x768x24", "1920x1080x24"}) {
        SCOPED_TRACE(screen);
        pellix::test::runCasesOnScreen(screen, "PELLIX_TETHER_SCREEN_CHILD",
                                       QStringLiteral("TetherWindowTest.OpensInsideTheScreenWithEveryControlWhole"));
    }
}

} // namespace

#include "TetherWindowTest.moc"
