// The main window's life over private data and configuration folders: the GPU crash guard and the
// option blocks of the GPU start-up, the start from stored settings, the delayed layout save, the close
// with a modified project, the consent answers, the one-time copy of the older store, and the stream
// server and mode commands.
#include "MainWindowFixture.h"
#include "export/jobs/BatchTestJob.h"
#include "support/CapturingLogSink.h"
#include "support/ChildRun.h"
#include "support/FailingDisk.h"
#include "support/HttpTestServer.h"
#include "support/ModalScript.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/app/PlxTestApplication.h"

#include "camera/stream/StreamServer.h"
#include "core/Logger.h"
#include "core/ScopedEnvironment.h"
#include "core/ScopedLoggerState.h"
#include "core/TerminationSignals.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "export/jobs/BatchListModel.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/PluginManager.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/mainwindow/GpuStartOptions.h"
#include "ui/mainwindow/ModeTabChangeCommand.h"
#include "ui/mainwindow/TovaMainWindow.h"
#include "ui/prefs/ZarnTovaPreferencesDialog.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaSaveDiscardCancelDialog.h"

#include <algorithm>
#include <csignal>

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

#include <sched.h>
#include <sys/mount.h>

namespace {

using CaptureSink = pellix::test::CapturingSink;

// Counts the layout writes of the named workspace group.
class CountingWindow : public TovaMainWindow
{
public:
    // The call is recorded first and then passed on, so the layout is still written as in the base
    // class. Declaring this override hides the base class's other overloads of the name; the
    // using-declaration below brings back the one without arguments, which the full-disk test
    // calls.
    void saveSettings(QSettings& store, QString const& group) override
    {
        saves << group;
        // Without a clock the entry is -1, which keeps savedAt as long as saves: entry i of one
        // belongs to entry i of the other until a test clears them.
        savedAt << (clock ? clock->elapsed() : -1);
        TovaMainWindow::saveSettings(store, group);
    }
    using TovaMainWindow::askBeforeSessionEnds;
    using TovaMainWindow::saveSettings;
    QStringList saves;
    // When each save came, on the clock a test gives.
    QList<qint64> savedAt;
    // Borrowed, not owned: the test keeps the timer alive for as long as saves can come.
    QElapsedTimer const* clock = nullptr;
};

// Gives each test its own home folder, environment and log sink. GoogleTest builds a new fixture
// object per test, so nothing stored by one test is found by the next, except what lives in
// statics; SetUp sets the static preferences path anew for that reason.
class TovaMainWindowTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The application object comes first, since Qt's
    // widgets need one and the shared context is started on top of it.
    static void SetUpTestSuite()
    {
        plxApplication();
        pellix::test::startSharedTimelineContext();
    }

    void SetUp() override
    {
        // Both variables are set before any path is asked for, so that the folders named below lie
        // inside m_home and not in the home of the user who runs the tests.
        m_environment.set("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        m_environment.set("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        // This path is a static shared by the whole process, and several tests point it at a file
        // of their own. Setting it here undoes what the test before left behind.
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        // The stream server takes an ephemeral port.
        TovaSettings settings;
        // Port 0 lets the system pick a free port, so that test programs running side by side do
        // not compete for the default one. The stored value also leaves a preferences file on
        // disk, which the older-store test relies on when it asserts that removing the file
        // succeeds.
        settings.setValue(QString(TovaMainWindow::StreamGroup) + "/" + TovaMainWindow::StreamUdpPortKey, 0);
        settings.sync();
        m_sink = boost::make_shared<CaptureSink>();
        Logger::Instance().addSink(m_sink);
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the analytics end while the
        // private folders and the changed environment are still in place.
        Logger::Instance().shutdownAnalyticsNoSubmit();
    }

    QString guardFile() const { return ZarnApplication::appSettingsPath() + "/ocl_start.temp"; }
    QString ignoreFile() const { return ZarnApplication::appSettingsPath() + "/ocl_start.ignore"; }
    // An ASSERT in a helper leaves the helper only. If the file cannot be opened, the calling test
    // is marked as failed but runs on with its next line.
    static void touch(QString const& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Members are destroyed in reverse order, so the sink, the logger state and the environment go
    // before the folder is deleted. Keep the folder first in this list.
    QTemporaryDir m_home;
    ScopedEnvironment m_environment;
    ScopedLoggerState m_loggerState;
    boost::shared_ptr<CaptureSink> m_sink;
};

// The start leaves a guard file while it runs and removes it when it is through; a guard file
// found at the beginning therefore means that the last start did not finish. Three starts are
// compared: a clean one, one after an unfinished start, and one after an unfinished start with the
// ignore file present, which keeps the GPUs on.
TEST_F(TovaMainWindowTest, CrashGuardTurnsTheGpusOffOnlyAfterAnUnfinishedStart)
{
    struct Case
    {
        bool leftover;
        bool ignore;
        bool disabled;
    };
    for (Case const c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "leftover " << c.leftover << " ignore " << c.ignore);
        // Each case starts from the same state. Removing a file that is not there just returns
        // false, which is of no interest here. The preferences have to go as well, because the
        // second case stores the back ends as off.
        QFile::remove(guardFile());
        QFile::remove(ignoreFile());
        QFile::remove(ZarnApplication::appPreferencesPath());
        {
            // The inner block ends the settings object before the window is built, so the values
            // are in the store when the constructor reads them.
            TovaSettings settings;
            settings.setValue("image_processing/open_cl_enabled", true);
            settings.setValue("image_processing/metal_enabled", true);
        }
        if (c.leftover)
            touch(guardFile());
        if (c.ignore)
            touch(ignoreFile());
        m_sink->lines.clear();
        {
            // The constructor alone does the whole check; init() is not called. The window stays
            // alive through the expectations below, which shows that the guard file goes at the
            // end of the construction and not with the window.
            TovaMainWindow window;
            auto const ips = window.getPreferences()->getImageProcessingSettings();
            EXPECT_EQ(ips->openCLEnabled, !c.disabled);
            EXPECT_EQ(ips->metalEnabled, !c.disabled);
            // CUDA was not set by this test, so its value is known just in the case where the
            // guard turns it off.
            if (c.disabled) {
                EXPECT_FALSE(ips->cudaEnabled);
            }
            // Gone once the construction is through, whatever was found.
            EXPECT_FALSE(QFileInfo::exists(guardFile()));
            // The ignore file is left where it was, so it also holds for later starts.
            EXPECT_EQ(QFileInfo::exists(ignoreFile()), c.ignore);
        }
        // The change is stored, so the next start keeps the back ends off.
        TovaSettings settings;
        EXPECT_EQ(settings.value("image_processing/open_cl_enabled").toBool(), !c.disabled);
        EXPECT_EQ(settings.value("image_processing/metal_enabled").toBool(), !c.disabled);
        EXPECT_EQ(m_sink->count(2, "OpenCL and CUDA were disabled due to a crash on a previous attempt to start."),
                  c.disabled ? 1 : 0);
    }
}

// Runs without the fixture, as makeGpuStartOptions gets all its input through its arguments. Each
// row enables some back ends with a given amount of GPU memory and names the back end and the
// decode abilities that must follow.
TEST(GpuStartOptionsTest, BackEndChoiceAndMemoryThresholds)
{
    struct Case
    {
        bool openCL, cuda, metal;
        std::int64_t gpuMemory;
        GpuBackend backend;
        bool decodeCapable, cudaInterop, openCLInterop;
    };
    // One MiB in bytes, held in 64 bits so that the products below do not overflow: 8192 * mib is
    // 8589934592, more than a 32-bit integer holds.
    std::int64_t const mib = 1 << 20;
    // Rows one byte apart show that the limits are inclusive. Metal decodes at 3062 MiB,
    // 3210739712 bytes, and not with one byte less. OpenCL keeps decoding just below 4086 MiB but
    // loses the OpenGL interop. With all three back ends enabled none is chosen, the same as with
    // none enabled, however much memory there is.
    Case const cases[] = {
        {false, false, true, 3062 * mib, GpuBackend::Metal, true, false, false},
        {false, false, true, 3062 * mib - 1, GpuBackend::Metal, false, false, false},
        {true, false, false, 4086 * mib, GpuBackend::OpenCL, true, false, true},
        {true, false, false, 4086 * mib - 1, GpuBackend::OpenCL, true, false, false},
        {false, true, false, 4086 * mib, GpuBackend::Cuda, true, true, false},
        {true, true, true, 8192 * mib, GpuBackend::None, false, false, false},
        {false, false, false, 8192 * mib, GpuBackend::None, false, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.openCL << c.cuda << c.metal << " " << c.gpuMemory);
        ImageProcessingSettings ips;
        ips.simultaneousRenders = 3;
        ips.openCLEnabled = c.openCL;
        ips.cudaEnabled = c.cuda;
        ips.metalEnabled = c.metal;
        ips.maxGpuMemory = c.gpuMemory;
        // One device for each back end, whether enabled or not, so that in this table the flags
        // and the memory alone decide the outcome.
        ips.openCLDevices.resize(1);
        ips.cudaDevices.resize(1);
        ips.metalDevices.resize(1);
        GpuStartOptions const o = makeGpuStartOptions(ips, 25, 999);
        EXPECT_EQ(o.backend, c.backend);
        EXPECT_EQ(o.decode.gpuDecodeCapable, c.decodeCapable);
        EXPECT_EQ(o.decode.cudaOpenGLInteropCapable, c.cudaInterop);
        EXPECT_EQ(o.decode.openCLOpenGLInteropCapable, c.openCLInterop);
        // These counts follow the enabled flag and not the chosen back end. In the row with all
        // three enabled the back end is None, yet the OpenCL queue count is 6 and the Metal one 8.
        EXPECT_EQ(o.openCL.queueCount, c.openCL ? 6u : 0u);
        EXPECT_EQ(o.metal.numberOfCommandQueues, c.metal ? 8u : 0u);
        // The second argument is a percentage and arrives as a fraction, 25 as 0.25. The third is
        // handed through as the memory per queue, 999 here.
        EXPECT_FLOAT_EQ(o.processing.effectsThreadPct, 0.25f);
        EXPECT_EQ(o.processing.simultaneousRenders, 3);
        EXPECT_EQ(o.decode.asyncDecodeCount, 3u);
        EXPECT_EQ(o.openCL.memoryPerQueue, 999u);
        // 1342177280 bytes are 1280 MiB. The value is the same in all rows, though their GPU
        // memory ranges from 3062 MiB less one byte up to 8192 MiB.
        EXPECT_EQ(o.metal.gpuMemoryPerFrame, 1342177280u);
    }
    // Enabled but no device selected: nothing is chosen.
    ImageProcessingSettings none;
    none.openCLEnabled = true;
    none.cudaEnabled = false;
    // More than either threshold of the table asks for, so a lack of memory cannot be the reason
    // for the result.
    none.maxGpuMemory = 8192 * mib;
    EXPECT_EQ(makeGpuStartOptions(none, 25, 1).backend, GpuBackend::None);
    EXPECT_FALSE(makeGpuStartOptions(none, 25, 1).decode.gpuDecodeCapable);
}

TEST(TovaMainWindowVersionTest, FirstThreePartsDecideThenTheFourth)
{
    struct Case
    {
        // The first four numbers are the version being checked, the last four the one it has to
        // reach.
        int v[8];
        bool atLeast;
    };
    Case const cases[] = {
        {{2, 0, 1, 5, 2, 0, 1, 5}, true},  {{2, 0, 1, 4, 2, 0, 1, 5}, false}, {{1, 9, 9, 9, 2, 0, 0, 0}, false},
        {{2, 1, 0, 0, 2, 0, 9, 9}, true},  {{2, 0, 2, 0, 2, 0, 1, 9}, true},  {{3, 0, 0, 0, 2, 9, 9, 9}, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TovaMainWindow::checkVersion(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7]),
                  c.atLeast)
            << c.v[0] << c.v[1] << c.v[2] << c.v[3] << " vs " << c.v[4] << c.v[5] << c.v[6] << c.v[7];
}

// A stored state is read by init() and written back by deinit(). Each case stores a full-screen
// state and a workspace, checks what the window makes of them, and then checks that the same
// values are in the store again.
TEST_F(TovaMainWindowTest, StartRestoresTheWindowStateAndTheWorkspace)
{
    struct Case
    {
        // An invalid QVariant stands for a key that is not stored at all, as on a first start; it
        // must give the same plain window as a stored 0.
        QVariant fullscreen;
        int workspace;
        bool frameless, full;
        // The stored workspace number is not the mode's own number. Workspace 2 gives
        // ModeTranscode, which sits on tab 5, as the mode command test shows.
        ModeSettings mode;
    };
    Case const cases[] = {
        {QVariant(), 0, false, false, ModeMotion},
        {0, 2, false, false, ModeTranscode},
        {1, 0, true, false, ModeMotion},
        {2, 1, false, true, ModeStillsImport},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fullscreen.toString().toStdString() << " " << c.workspace);
        {
            TovaSettings settings;
            // Removing a group's name takes the keys below it too, so the size and state that the
            // case before wrote on its way out do not reach this one.
            settings.remove("window");
            if (c.fullscreen.isValid())
                settings.setValue("window/mainwindow/fullscreen_state", c.fullscreen);
            settings.setValue("application_workspace/workspace", c.workspace);
            settings.remove("motion_workspace");
        }
        CountingWindow window;
        window.init();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(bool(window.windowFlags() & Qt::FramelessWindowHint), c.frameless);
        EXPECT_EQ(window.isFullScreen(), c.full);
        EXPECT_EQ(window.getModeSettings(), c.mode);
        // The tab index and the enum's value have to stay equal; a tab put in between would need a
        // matching change in the enum.
        EXPECT_EQ(window.modeTabBar()->currentIndex(), int(c.mode));
        // The layout of mode 0 is saved once on the way to the stored workspace, also when that is Motion.
        EXPECT_EQ(window.saves.count("motion_workspace"), 1)
            << window.saves.join(' ').toStdString();
        window.deinit();
        TovaSettings settings;
        EXPECT_EQ(settings.value("window/mainwindow/fullscreen_state").toInt(), window.getFullscreenState());
        EXPECT_EQ(settings.value("application_workspace/workspace").toInt(), c.workspace);
    }
}

// Each change of size restarts the wait for the save, so a run of quick resizes ends in a single
// write. With resizes at 0, 100, 200 and 300 ms, the one save is due at about 800 ms.
TEST_F(TovaMainWindowTest, ResizesWithinHalfASecondWriteTheLayoutOnce)
{
    CountingWindow window;
    window.init();
    // The first layout settles, and its save is written, before the resizes start.
    QTest::qWait(700);
    // On a loaded machine the 700 ms may end before the first save has run, so the timer itself is
    // asked too, for up to a minute.
    QTRY_VERIFY_WITH_TIMEOUT(!TovaMainWindowTestAccess::settingsSaveTimer(window).isActive(), 60000);
    window.saves.clear();
    window.savedAt.clear();
    QElapsedTimer clock;
    clock.start();
    // Set after the clock has started and the lists are empty, so that the entries of savedAt are
    // milliseconds on the same clock as lastResize.
    window.clock = &clock;
    // Each size above the docked panels' minimum, so every resize changes the window.
    int const base = std::max(1400, window.minimumSizeHint().width() + 10);
    // -1 means that no resize has come yet; the first round of the loop then measures no gap.
    qint64 lastResize = -1;
    qint64 longestGap = 0;
    for (int width : {base, base + 50, base + 100, base + 150}) {
        if (lastResize >= 0)
            longestGap = std::max(longestGap, clock.elapsed() - lastResize);
        // Taken before the resize: the save's timer starts inside it, which a loaded machine can make last.
        lastResize = clock.elapsed();
        window.resize(width, 900);
        QTest::qWait(100);
    }
    // A busy machine that held this thread for the half second between two resizes let the earlier one
    // save on its own: such a series shows nothing.
    if (longestGap >= 475)
        GTEST_SKIP() << "the resizes came " << longestGap << " ms apart";
    // Waits until the first save is there; the second wait further down is longer than the half
    // second, so a save too many would have shown up by then.
    QTRY_COMPARE_WITH_TIMEOUT(window.saves.size(), 1, 60000);
    // Half a second after the last resize, less the 5 % a coarse timer may fire early.
    EXPECT_GE(window.savedAt.first(), lastResize + 475);
    EXPECT_EQ(window.saves.first(), QStringLiteral("motion_workspace"));
    QTest::qWait(700);
    EXPECT_EQ(window.saves.size(), 1);
    // The last size, as much of it as the screen holds with the window's frame.
    QSize const frame = window.frameGeometry().size() - window.size();
    // What the screen leaves for the window's inside once the frame is taken off. boundedTo takes
    // the smaller value for width and height separately: a wanted 1550 x 900 in a room of 1900 x
    // 860 becomes 1550 x 860.
    QSize const room = window.screen()->availableGeometry().size() - frame;
    EXPECT_EQ(TovaSettings().value("window/mainwindow/main_size").toSize(),
              QSize(base + 150, 900).boundedTo(room));
}

// A full disk while the preferences are written at quit keeps the file whole, and the user is told that
// the session's changes were not saved, and why. The disk is a private tmpfs of a fresh child, mounted
// for its main thread, which writes the store.
TEST_F(TovaMainWindowTest, AFullDiskAtQuitSaysThePreferencesWereNotSaved)
{
    // The variable tells the two roles of this test apart. Unset, the test is the parent, which
    // starts the same test in a child process with the variable set and judges its output; set, it
    // goes on to the real work below.
    char const* const childVariable = "PELLIX_FULL_PREFERENCES_CHILD";
    QString const testCase =
        QStringLiteral("TovaMainWindowTest.AFullDiskAtQuitSaysThePreferencesWereNotSaved");
    if (!qEnvironmentVariableIsSet(childVariable)) {
        QTemporaryDir small;
        pellix::test::ChildRun const run =
            pellix::test::runCaseInChild(childVariable, testCase, {{"PELLIX_SMALL_DISK", small.path()}});
        ASSERT_TRUE(run.finished) << run.output.toStdString();
        // Asked before the other checks, since a skipped test is not counted as passed and would
        // fail the check for one passed test. The text has to stay the same as the one in the
        // child's own skip below.
        if (run.output.contains("a private tmpfs cannot be mounted here"))
            GTEST_SKIP() << "a private tmpfs cannot be mounted here";
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        // An exit code of 0 is not enough: a filter that matches no test ends with 0 too. Renaming
        // this test without changing the name in testCase would be caught here.
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test.")) << run.output.toStdString();
        return;
    }
    std::string const small = qEnvironmentVariable("PELLIX_SMALL_DISK").toStdString();
    // The order matters. The thread first gets a mount namespace of its own, then its mounts are
    // made private so that nothing spreads back to the system, and just then is the 1 MiB disk
    // mounted. Each step needs rights that a plain user or a container may not have, and the first
    // refusal ends the chain and skips the test.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "a private tmpfs cannot be mounted here";
    QString const folder = QString::fromStdString(small);
    QString const preferences = folder + "/Preferences.ini";
    // The copy goes onto the small disk before the window exists, and the static path is switched
    // to it, so that the window reads and writes there from the start.
    ASSERT_TRUE(QFile::copy(TovaSettings::App_Preferences_Path, preferences));
    TovaSettings::App_Preferences_Path = preferences;
    CountingWindow window;
    window.init();
    // The first layout settles and is written while there is room.
    QTest::qWait(700);
    // A full save and a sync while there is still room bring the file up to date. The bytes read
    // next are the reference that the failed write at quit must leave untouched.
    window.saveSettings();
    {
        TovaSettings store;
        store.sync();
    }
    QFile file(preferences);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const before = file.readAll();
    file.close();
    pellix::test::startFailing(pellix::test::FailingDisk::FullTmpfs, small);
    // A new size gives the close something to store, and thus a change that can be lost.
    window.resize(window.width() + 40, window.height() + 30);
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Preferences Not Saved"), QStringLiteral("OK"));
    // The failed save does not hold the window back: once the message is answered the close goes
    // through.
    EXPECT_TRUE(window.close());
    ASSERT_TRUE(script.done());
    QString const said = script.seen()[0].text;
    // The beginning and the end of the message are checked apart, because the byte counts between
    // them depend on the disk. Passing both paths in one arg() call fills %1 and %2 at once, so a
    // percent sign in the first path is not taken for a place marker.
    EXPECT_TRUE(said.startsWith(
        QStringLiteral("The preferences could not be saved in %1: there is not enough space on "
                       "the disk of %2: the preferences file needs ")
            .arg(preferences, folder)))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(" are free. The changes made to them in this session are lost."))
        << said.toStdString();
    // The log gets the very text that the box showed, so the reason can still be found after the
    // box is gone.
    EXPECT_EQ(m_sink->count(1, said.toStdString()), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// A damaged preferences file is kept aside, and the start says so once.
TEST_F(TovaMainWindowTest, ADamagedPreferencesFileIsReportedOnceAtStart)
{
    QString const preferences = m_home.filePath("damaged/Preferences.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(preferences).absolutePath()));
    {
        QFile file(preferences);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A section header without its closing bracket, a line without an equals sign and two
        // control bytes: none of it parses as a setting.
        file.write("[general\nthis line is no setting\n\x01\x02\n");
    }
    TovaSettings::App_Preferences_Path = preferences;
    CountingWindow window;
    window.init();
    EXPECT_EQ(m_sink->count(-1, "The preferences file " + preferences.toStdString() + " is damaged"), 1);
    // The damaged content is kept next to the original place, under the same name with .damaged
    // added.
    EXPECT_TRUE(QFileInfo(preferences + ".damaged").isFile());
}

// A preferences file that is a folder, a FIFO or a link to a FIFO: the start says so in the log without
// waiting on it, the quit's box gives the reason, and the thing is left as it was.
TEST_F(TovaMainWindowTest, APreferencesFileThatIsNoRegularFileIsNamedAtStartAndAtQuit)
{
    enum class Made
    {
        Folder,
        Fifo,
        LinkToFifo
    };
    struct Case
    {
        Made made;
        // Just the link's text has a %1, for the pipe it leads to. The other two have no marker,
        // and arg() leaves their wording as it is.
        QString reason; // after the path
    };
    for (Case const& c :
         {Case{Made::Folder, " is a folder, not a file"},
          Case{Made::Fifo, " is a named pipe (FIFO), not a regular file"},
          Case{Made::LinkToFifo, " leads to %1, which is a named pipe (FIFO), not a regular file"}}) {
        // Each kind has folders of its own, numbered by the enum's value, so that what one case
        // makes is not in the way of the next.
        QString const preferences =
            m_home.filePath(QStringLiteral("case%1/Preferences.ini").arg(int(c.made)));
        QString const fifo = m_home.filePath(QStringLiteral("pipes%1/fifo").arg(int(c.made)));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(preferences).absolutePath()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).absolutePath()));
        if (c.made == Made::Folder) {
            ASSERT_TRUE(QDir().mkpath(preferences));
        } else {
            // For a plain FIFO the pipe itself stands at the preferences path. For the link it is
            // made in the other folder, and the preferences path becomes a symbolic link to it.
            QString const pipe = c.made == Made::Fifo ? preferences : fifo;
            ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
            if (c.made == Made::LinkToFifo) {
                ASSERT_TRUE(QFile::link(fifo, preferences));
            }
        }
        SCOPED_TRACE(preferences.toStdString());
        QString const refusal = preferences + c.reason.arg(fifo);
        m_sink->lines.clear();
        TovaSettings::App_Preferences_Path = preferences;
        {
            // Opening a FIFO for reading waits until somebody opens it for writing, and nobody
            // does so here. A start that opened the path without looking at its kind first would
            // hang at this point.
            CountingWindow window;
            window.init();
            EXPECT_EQ(
                m_sink->count(1, "The preferences file " + refusal.toStdString() +
                                     ": the preferences take their defaults, and changes to them cannot be "
                                     "saved"),
                1);
            window.resize(window.width() + 40, window.height() + 30);
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Preferences Not Saved"), QStringLiteral("OK"));
            EXPECT_TRUE(window.close());
            ASSERT_TRUE(script.done());
            EXPECT_EQ(
                script.seen()[0].text,
                QStringLiteral("The preferences could not be saved in %1: %2. The changes made to them in "
                               "this session are lost.")
                    .arg(preferences, refusal));
        }
        struct stat st
        {
        };
        // lstat looks at the entry itself and does not follow a link. A save that had put a
        // regular file in the link's place would be seen here, which stat could not tell apart
        // from a changed target.
        ASSERT_EQ(::lstat(QFile::encodeName(preferences).constData(), &st), 0);
        EXPECT_TRUE(c.made == Made::Folder ? S_ISDIR(st.st_mode)
                    : c.made == Made::Fifo ? S_ISFIFO(st.st_mode)
                                           : S_ISLNK(st.st_mode));
        if (c.made == Made::LinkToFifo) {
            ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            // The folder must hold the pipe and nothing else, so no temporary or lock file was
            // left beside it. QDir::System is needed because Qt lists a FIFO as a system entry,
            // and Hidden would bring up a file whose name starts with a dot.
            EXPECT_EQ(QDir(QFileInfo(fifo).absolutePath())
                          .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"fifo"});
        }
    }
}

// Answers the save question of a modified project with the named button.
pellix::test::ModalScript::Step answerSaveQuestion(char const* button)
{
    // Handles one dialog for the script: false means that it was not the expected dialog or had no
    // such button, true that the button was clicked. The step keeps the bare pointer and not a
    // copy of the text, so pass a string literal or something else that outlives the script.
    return [button](QWidget* dialog) {
        if (!qobject_cast<TovaSaveDiscardCancelDialog*>(dialog))
            return false;
        QAbstractButton* target = pellix::test::findButton(dialog, button);
        if (target)
            target->click();
        return target != nullptr;
    };
}

// The desktop's session manager asks before it ends the session: a modified project is offered for saving
// as Quit offers it, and a Cancel keeps the session; a manager that lets nobody ask gets the log's word.
TEST_F(TovaMainWindowTest, ASessionEndAsksAboutAModifiedProjectAsQuitDoes)
{
    CountingWindow window;
    window.init();
    ZarnTovaProjectPtr const project = window.getProjectManager()->getActiveProject();
    ASSERT_TRUE(project);
    EXPECT_TRUE(window.askBeforeSessionEnds(true)) << "nothing to ask about";
    // Closing every window as well would ask a second time.
    EXPECT_FALSE(QGuiApplication::isFallbackSessionManagementEnabled());
    // Pushing any command, even one that does nothing, marks the project as modified. The undo
    // stack takes ownership of the command, so it is not deleted here.
    project->getUndoStack()->push(new QUndoCommand("edit"));
    ASSERT_TRUE(project->isModified());
    QTest::qWait(700); // a delayed save still pending from the start comes due first

    // With false no dialog may be shown. The answer is still true, as the session ends in any
    // case, and the log is the one place where the loss is told.
    EXPECT_TRUE(window.askBeforeSessionEnds(false));
    EXPECT_EQ(m_sink->count(1, "The session ends without letting the program ask: the unsaved changes to the "
                               "project \"" +
                                   project->getName().toStdString() + "\" are not saved"),
              1);
    {
        pellix::test::ModalScript script;
        script.then(answerSaveQuestion("Cancel"));
        // Cancel gives false, which asks for the session to go on, and the project keeps its
        // changes, so that the next block can ask about them again.
        EXPECT_FALSE(window.askBeforeSessionEnds(true));
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(project->isModified());
    {
        pellix::test::ModalScript script;
        script.then(answerSaveQuestion("Discard"));
        EXPECT_TRUE(window.askBeforeSessionEnds(true));
        EXPECT_TRUE(script.done());
    }
}

// A termination signal (a logout without a session manager) ends the program without asking: the log
// names the project whose changes were not saved. The signal quits every event loop, so a child runs it.
TEST_F(TovaMainWindowTest, ASignalWithAModifiedProjectLogsThatItsChangesWereNotSaved)
{
    // Same split into parent and child as in the full-disk test; here the reason is that the
    // signal would end the event loops of the tests that follow.
    char const* const childVariable = "PELLIX_SIGNAL_QUIT_CHILD";
    if (!qEnvironmentVariableIsSet(childVariable)) {
        pellix::test::ChildRun const run = pellix::test::runCaseInChild(
            childVariable,
            QStringLiteral("TovaMainWindowTest.ASignalWithAModifiedProjectLogsThatItsChangesWereNotSaved"));
        ASSERT_TRUE(run.finished) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test.")) << run.output.toStdString();
        return;
    }
    CountingWindow window;
    window.init();
    ZarnTovaProjectPtr const project = window.getProjectManager()->getActiveProject();
    ASSERT_TRUE(project);
    project->getUndoStack()->push(new QUndoCommand("edit"));
    // Has to exist before the signal is raised. Without a handler in place SIGTERM ends the
    // process at once, and the child would never get to its checks.
    TerminationSignals const termination;
    ::raise(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(termination.received() == SIGTERM, 60000);
    // No application event loop is running in this test that could announce its end, so the
    // window's quit step is called by hand.
    window.aboutToQuit();
    QString const file = project->getMostRecentFilename();
    // The file name in brackets appears just for a project that has one; a project never saved is
    // named by its name alone.
    std::string const expected = "Ended by a termination signal: the unsaved changes to the project \"" +
                                 project->getName().toStdString() + "\"" +
                                 (file.isEmpty() ? std::string() : " (" + file.toStdString() + ")") +
                                 " were not saved";
    EXPECT_EQ(m_sink->count(1, expected), 1) << expected;
}

TEST_F(TovaMainWindowTest, CancelledSaveQuestionKeepsTheWindowOpen)
{
    CountingWindow window;
    window.init();
    ZarnTovaProjectPtr const project = window.getProjectManager()->getActiveProject();
    ASSERT_TRUE(project);
    project->getUndoStack()->push(new QUndoCommand("edit"));
    ASSERT_TRUE(project->isModified());

    {
        pellix::test::ModalScript script;
        script.then(answerSaveQuestion("Cancel"));
        // A delayed save still pending from the start comes due first.
        QTest::qWait(700);
        // Emptied after the wait, so that a save still due from the start is not taken for one
        // made by the cancelled close.
        window.saves.clear();
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(window.isVisible());
    // A cancelled close must undo nothing that the program needs to go on: the window is shown, it
    // does not count as closing, the stream server still exists and no layout was written.
    EXPECT_FALSE(window.isClosing());
    EXPECT_TRUE(window.getStreamServer());
    EXPECT_TRUE(window.saves.isEmpty());
    EXPECT_EQ(m_sink->count(5, "Ignoring Close Event ... "), 1);

    {
        pellix::test::ModalScript script;
        script.then(answerSaveQuestion("Discard"));
        EXPECT_TRUE(window.close());
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(window.isClosing());
    EXPECT_FALSE(window.getStreamServer());
    // The close saves the workspace shown; the delayed save of an earlier change may come due while the
    // question is open on a loaded machine, and saves the same workspace.
    window.saves.removeDuplicates();
    // The list starts from the clear() before the cancelled close, which was shown to add nothing,
    // so what is in it came with the second close or while its question was open.
    EXPECT_EQ(window.saves, QStringList{"motion_workspace"});
    EXPECT_EQ(m_sink->count(5, "Closing App ... "), 1);

    // A later close is taken as it comes: no question, no save.
    window.saves.clear();
    pellix::test::ModalScript none;
    QCloseEvent again;
    // The event is sent straight to the window and handled before sendEvent returns, so its
    // accepted flag can be read right after. The window is already closed by now.
    QCoreApplication::sendEvent(&window, &again);
    EXPECT_TRUE(again.isAccepted());
    EXPECT_TRUE(window.saves.isEmpty());
}

// Three closes in a row: No to cancelling the exports, then Yes but Cancel at the save question,
// then Yes and Discard. The first two must leave both jobs as they were; an export is aborted only
// after both questions have been answered in favour of closing.
TEST_F(TovaMainWindowTest, UnfinishedExportsAreCancelledOnlyWhenTheUserAgrees)
{
    CountingWindow window;
    window.init();
    BatchListToolWidget list;
    window.setBatchList(&list);
    std::vector<boost::shared_ptr<BatchTestJob>> jobs{boost::make_shared<BatchTestJob>(),
                                                      boost::make_shared<BatchTestJob>()};
    for (auto const& job : jobs)
        list.model()->appendBatchJob(job);
    // Calls the list's timer step directly, so the first job is started without waiting for the
    // timer.
    list.model()->jobUpdateTimeout();
    ASSERT_EQ(list.getNumberOfBatchJobs(), 2);
    ASSERT_TRUE(jobs[0]->isRunning());
    // Agreeing to cancel the exports still offers the modified project for saving.
    window.getProjectManager()->getActiveProject()->getUndoStack()->push(new QUndoCommand("edit"));

    {
        pellix::test::ModalScript script;
        script.answer("Cancel Export", "No");
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(list.getNumberOfBatchJobs(), 2);
    EXPECT_FALSE(window.isClosing());

    // Cancelling the save question keeps the project and the exports: nothing was aborted yet.
    {
        pellix::test::ModalScript script;
        // The order of the steps is the order of the questions: the exports come first, the
        // project second.
        script.answer("Cancel Export", "Yes").then(answerSaveQuestion("Cancel"));
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isClosing());
    EXPECT_EQ(list.getNumberOfBatchJobs(), 2);
    EXPECT_TRUE(jobs[0]->isRunning());
    EXPECT_EQ(jobs[0]->getStatus(), BatchJob::Running);
    EXPECT_TRUE(window.getProjectManager()->getActiveProject()->isModified());

    window.saves.clear();
    pellix::test::ModalScript script;
    script.answer("Cancel Export", "Yes").then(answerSaveQuestion("Discard"));
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(script.done());
    // The script handled two dialogs, but seen() holds one entry: it lists those handled with
    // answer(), not those handled by a step of one's own.
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text, "Do you wish to cancel export job(s)?");
    EXPECT_EQ(list.getNumberOfBatchJobs(), 0);
    EXPECT_EQ(jobs[0]->getStatus(), BatchJob::Aborted);
    EXPECT_TRUE(window.isClosing());
    // The close saves the workspace shown; the delayed save of an earlier change may also come due while
    // the question is open, on a slow machine.
    window.saves.removeDuplicates();
    EXPECT_EQ(window.saves, QStringList{"motion_workspace"});
    for (auto const& job : jobs)
        job->finish({BatchJob::Finished});
}

TEST_F(TovaMainWindowTest, AQuitWithoutACloseEndsTheRunningExportsAndLogsTheirEnd)
{
    CountingWindow window;
    window.init();
    BatchListToolWidget list;
    list.connectTo(nullptr, nullptr, nullptr, nullptr);
    window.setBatchList(&list);
    auto const running = boost::make_shared<BatchTestJob>();
    auto const queued = boost::make_shared<BatchTestJob>();
    list.model()->appendBatchJob(running);
    list.model()->appendBatchJob(queued);
    list.model()->jobUpdateTimeout();
    ASSERT_TRUE(running->isRunning());

    // A termination signal quits the event loop without closing the window.
    {
        pellix::test::ModalScript none;
        // The quit is put off until the loop below runs. Called before exec() it would have no
        // effect, and the loop would then not end.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        EXPECT_TRUE(none.seen().empty());
    }
    EXPECT_FALSE(running->isRunning());
    EXPECT_EQ(running->getStatus(), BatchJob::Aborted);
    EXPECT_EQ(list.getNumberOfBatchJobs(), 0);
    QFile log(BatchListToolWidget::batchLogFile(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList const lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    // Two jobs were in the list but the log has one line: the job that was running is recorded as
    // aborted, while the one still waiting leaves no entry.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("\tABORTED ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(running->getName())) << lines[0].toStdString();
}

TEST_F(TovaMainWindowTest, StreamServerStartsOnceAcrossShowEvents)
{
    // The server exists as soon as the window is constructed, but it starts with the first show,
    // which is why the log is watched from there on.
    TovaMainWindow window;
    ASSERT_TRUE(window.getStreamServer());
    // The preferences set the level from their verbose flag; the server's start is logged at the highest.
    Logger::Instance().setLogLevel(11);
    window.show();
    window.hide();
    // Changing the flags of a top-level window makes Qt hide it and create its native window anew,
    // so the show() after it brings another show event. That must not start the server a second
    // time.
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->count(-1, "Starting Stream Server IO Service."), 1, 60000);
    // Leaves time for a second start that comes late; the count is then taken once more.
    QTest::qWait(200);
    EXPECT_EQ(m_sink->count(-1, "Starting Stream Server IO Service."), 1);
    EXPECT_TRUE(window.getStreamServer()->isListening());
    // The fixture stored port 0, so the default port here would mean that the setting had not been
    // read.
    EXPECT_NE(window.getStreamServer()->port(), TovaMainWindow::DefaultStreamUdpPort);
}

TEST_F(TovaMainWindowTest, ConsentAnswersDecideWhetherAnythingIsSent)
{
    // A local server takes the place of the analytics host and counts what arrives. One window
    // refuses consent and must cause no request; a second one accepts and must.
    pellix::test::HttpTestServer server;
    server.route("/collect", 200, "");
    {
        TovaSettings settings;
        settings.setValue("analytics/analytics_host", QString::fromStdString(server.url("/collect")));
        settings.setValue("analytics/analytics_account", "UA-TEST-1");
        settings.setValue("analytics/analytics_consent_given", false);
    }
    {
        TovaMainWindow window;
        // Sent on purpose before the refusal, so that there is an event that could get out if
        // consent were not looked at.
        Logger::Instance().submitEvent(AnalyticsEventCategory::UI, "probe", "", 0);
        window.onAnalyticsRejected();
        TovaSettings settings;
        EXPECT_TRUE(settings.value("analytics/user_asked_for_analytics_consent").toBool());
        EXPECT_FALSE(settings.value("analytics/analytics_consent_given").toBool());
        // Without consent no tracker is made, so not even a client id is stored.
        EXPECT_TRUE(settings.value("analytics/analytics_client_id").toString().isEmpty());
    }
    // The logger outlives the window, so its analytics are ended by hand. The wait after it gives
    // a request already on its way the time to arrive before the hits are counted.
    Logger::Instance().cleanupAnalytics();
    QTest::qWait(300);
    EXPECT_EQ(server.hits("/collect"), 0);

    {
        TovaMainWindow window;
        window.onAnalyticsAccepted();
        TovaSettings settings;
        EXPECT_TRUE(settings.value("analytics/analytics_consent_given").toBool());
        EXPECT_FALSE(settings.value("analytics/analytics_client_id").toString().isEmpty());
    }
    Logger::Instance().cleanupAnalytics();
    // Waits up to 1200 times 50 ms, one minute in all, and stops at the first hit.
    for (int i = 0; i < 1200 && server.hits("/collect") == 0; ++i)
        QTest::qWait(50);
    EXPECT_GT(server.hits("/collect"), 0);
    bool started = false;
    // A space in an encoded body may be written as %20 or as a plus sign, so both forms are
    // accepted.
    for (auto const& request : server.requests())
        started = started || request.body.find("PELLIX%20Started") != std::string::npos ||
                  request.body.find("PELLIX+Started") != std::string::npos;
    EXPECT_TRUE(started);
}

TEST_F(TovaMainWindowTest, OlderStoreIsCopiedOnceAndOnlyItIsCleared)
{
    // The copy takes place just when the INI file is missing, and SetUp has already made one.
    ASSERT_TRUE(QFile::remove(ZarnApplication::appPreferencesPath()));
    {
        // The older store is QSettings' native one for this user, which on Linux lies below
        // XDG_CONFIG_HOME and thus inside the test's private folder. The block ends the object, so
        // the keys are written before the window looks for them.
        QSettings old(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                      QCoreApplication::applicationName());
        old.setValue("outer/inner/count", 7);
        old.setValue("top_key", "text");
    }
    {
        TovaMainWindow window;
    }
    TovaSettings settings;
    EXPECT_EQ(settings.value("outer/inner/count"), QVariant(7));
    EXPECT_EQ(settings.value("outer/inner/count").toInt(), 7);
    EXPECT_EQ(settings.value("top_key").toString(), QStringLiteral("text"));
    QSettings old(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                  QCoreApplication::applicationName());
    EXPECT_TRUE(old.allKeys().isEmpty());
    // The two stores must be different files; otherwise clearing the older one would also have
    // emptied the new one.
    EXPECT_NE(QFileInfo(old.fileName()).absoluteFilePath(), QFileInfo(settings.fileName()).absoluteFilePath());

    // With the INI file in place nothing is copied again, and the INI file keeps its keys.
    old.setValue("outer/inner/count", 9);
    // The older store now says 9 and the INI file 7, so a second copy would show as a 9 further
    // down.
    old.sync();
    {
        TovaMainWindow window;
    }
    TovaSettings after;
    EXPECT_EQ(after.value("outer/inner/count").toInt(), 7);
    EXPECT_EQ(after.value("top_key").toString(), QStringLiteral("text"));
}

TEST_F(TovaMainWindowTest, ModeCommandSwitchesModesAndVersionGoesToTheClipboard)
{
    TovaMainWindow window;
    window.init();
    // The command is not pushed on an undo stack, which would run redo() at once; the test calls
    // redo() and undo() itself and looks at the window in between. Tab 5 has no name of its own,
    // so the text ends in a dash, as it does for an index out of range such as -1.
    UndoCommand::ModeTabChangeCommand command(&window, 0, 5);
    EXPECT_EQ(command.text(), QStringLiteral("Tab Change: Import to -"));
    command.redo();
    EXPECT_EQ(window.getModeSettings(), ModeTranscode);
    EXPECT_EQ(window.modeTabBar()->currentIndex(), 5);
    command.undo();
    EXPECT_EQ(window.getModeSettings(), ModeMotion);
    EXPECT_EQ(UndoCommand::ModeTabChangeCommand::getTabName(-1), QStringLiteral("-"));
    EXPECT_EQ(UndoCommand::ModeTabChangeCommand::getTabName(2), QStringLiteral("Stills"));

    window.getVersionAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), window.getVersionAction()->text());
    // Two empty texts would be equal as well, so the version text is also checked not to be empty.
    EXPECT_FALSE(window.getVersionAction()->text().isEmpty());
}

TEST_F(TovaMainWindowTest, PluginsLoadOnceAndTheUpdateQuestionComesAtMostOnce)
{
    // A plug-in built for an older interface asks for an update of itself.
    QString const folder = ZarnApplication::appSettingsPath() + "/Plugins/Old.zarnplugin/MacOS";
    QDir().mkpath(folder);
    // The library must be in place before the window is built and init() runs. It takes the name
    // of its bundle folder without the extension, Old in Old.zarnplugin.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_PLUGIN_LIBRARIES "/api13.so"), folder + "/Old"));
    TovaMainWindow window;
    window.init();
    TovaYesNoMessageBox* question = window.getPluginUpdateQuestion();
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->isVisible());
    // Hidden by hand as if it had been dealt with. The mode changes that follow, a return to mode
    // 0 among them, must not bring it up again.
    question->hide();
    for (int mode : {1, 0, 5, 2})
        window.doModeTabChange(mode);
    EXPECT_FALSE(question->isVisible());
    std::vector<std::string> ids;
    window.getPluginManager()->getPluginIds(ids);
    // The old plug-in was found, as the question shows, but it is not among the loaded ones.
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(window.getPluginManager()->pluginInstallFolder(),
              (ZarnApplication::appSettingsPath() + "/Plugins/").toStdString());
}

TEST_F(TovaMainWindowTest, ShortcutQuestionResetsOrOpensTheKeyboardPage)
{
    TovaMainWindow window;
    // The three defaults that changed: M and T still in use, V moved to Ctrl+V by the user.
    auto makeActions = [&window](QList<QAction*>& actions) {
        // The order of this list matters: the lines after the loop and the expectations further
        // down reach V as actions[2] and X as actions[3].
        for (auto const& [name, key] : {std::pair{"player.set_marker", "M"}, std::pair{"player.active_eye_toggle", "T"},
                                        std::pair{"player.video_out_toggle", "V"}, std::pair{"other", "X"}}) {
            auto* action = new QAction(&window);
            action->setObjectName(name);
            action->setShortcut(QKeySequence(key));
            // The present shortcut is stored as the default before the user's changes are made
            // below, so a reset has V and X to go back to.
            KeyboardShortcutAction::setCurrentShortcutsAsDefault(action);
            actions << action;
        }
        actions[2]->setShortcut(QKeySequence("Ctrl+V"));
        actions[3]->setShortcut(QKeySequence("Ctrl+X"));
    };
    for (QString const answer : {"Yes", "No"}) {
        SCOPED_TRACE(answer.toStdString());
        QList<QAction*> actions;
        makeActions(actions);
        // Set anew for each answer, because asking the question clears it.
        TovaSettings().setValue("keyboard_group/should_show_keyboard_shortuct_dialog_2", true);
        int page = -1;
        QString pageName;
        pellix::test::ModalScript script;
        script.answer("PELLIX Keyboard Shortcuts Changed", answer);
        if (answer == "No")
            script.then([&](QWidget* dialog) {
                auto* preferences = qobject_cast<ZarnTovaPreferencesDialog*>(dialog);
                if (!preferences)
                    return false;
                // The page is read while the dialog is still open, and reject() then closes it,
                // since the call under test waits for the dialog. The lambda writes to page and
                // pageName by reference, so both are declared outside it.
                page = preferences->tabList()->currentRow();
                pageName = preferences->tabList()->currentItem() ? preferences->tabList()->currentItem()->text() : "";
                preferences->reject();
                return true;
            });
        window.askKeyboardShortcutQuestion(actions);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text,
                  "The default keyboard shortcuts have changed. Would you like to use the new defaults?");
        bool const reset = answer == "Yes";
        // Yes resets all the actions handed in, not just those whose default changed: X goes back
        // from Ctrl+X too. No leaves the user's own shortcuts alone and opens the preferences
        // instead.
        EXPECT_EQ(actions[2]->shortcut(), QKeySequence(reset ? "V" : "Ctrl+V"));
        EXPECT_EQ(actions[3]->shortcut(), QKeySequence(reset ? "X" : "Ctrl+X"));
        if (!reset) {
            EXPECT_EQ(page, TovaMainWindow::KeyboardPreferencesTab);
            EXPECT_TRUE(pageName.contains("Keyboard", Qt::CaseInsensitive)) << pageName.toStdString();
        }
        EXPECT_FALSE(TovaSettings().value("keyboard_group/should_show_keyboard_shortuct_dialog_2").toBool());
        // The flag is cleared: a second call asks nothing.
        pellix::test::ModalScript none;
        window.askKeyboardShortcutQuestion(actions);
    }
}

} // namespace
