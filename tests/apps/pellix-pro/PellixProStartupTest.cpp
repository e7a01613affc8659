#include "apps/pellix-pro/PellixProStartup.h"
#include "apps/pellix-pro/CommandLineFile.h"
#include "apps/pellix-pro/QtMessageHandler.h"
#include "apps/pellix-pro/SysInfo.h"
#include "apps/pellix-pro/ZarnTovaStyle.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/BinClip.h"
#include "core/Application.h"
#include "core/Logger.h"
#include "core/RawFileNames.h"
#include "core/ScopedEnvironment.h"
#include "core/ScopedLoggerState.h"
#include "core/StatusPanelModel.h"
#include "core/ZarnApplication.h"
#include "decode/Context.h"
#include "frames/Context.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "imaging/opencl/Context.h"
#include "platform/avid/MediaProcessor.h"
#include "platform/os/FileHandover.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnWebSiteHandler.h"
#include "prefs/update/UpdateInstaller.h"
#include "project/ProjectSaver.h"
#include "project/ProjectSettings.h"
#include "sidecar/VmkConfig.h"
#include "support/CapturingLogSink.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/PinnedCpus.h"
#include "support/ReadOnlyHome.h"
#include "support/SanitizerSkips.h"
#include "support/ShownWhole.h"
#include "support/ThreadStacks.h"
#include "support/XvfbDisplay.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "ui/app/MacCmdHBugEventFilter.h"
#include "ui/app/PlxApplication.h"
#include "ui/app/StatusPanel.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/grading/panel/SettingsPanelPresetWidget.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/MenuTreeTable.h"
#include "ui/mainwindow/TovaMainWindow.h"
#include "ui/prefs/ZarnTovaPreferencesDialog.h"
#include "ui/prefs/ZarnTovaPreferencesIPSPage.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/timeline/TimelineTabWidget.h"
#include "ui/timeline/timeline_win.h"
#include "ui/viewer/VideoWindow.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/FoldingPanel.h"
#include "ui/widgets/PanelLookCheck.h"
#include "ui/widgets/TovaPushButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSplashScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeLine>
#include <QTimer>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The whole window is built several times slower under AddressSanitizer; its starts get that much longer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SlowFactor = 4;
#else
constexpr int SlowFactor = 1;
#endif

namespace {

using CaptureSink = pellix::test::CapturingSink;

// A new project with default settings, made by the application's own project code.
ZarnTovaProjectPtr newProject()
{
    ZarnTovaProjectFactory factory(ZarnTovaProjectSettingsPtr(new ZarnTovaProjectSettings),
                                   boost::shared_ptr<ZarnTovaGeneralSettings>(new ZarnTovaGeneralSettings),
                                   ProjectAutoSaveSettingsPtr(new ProjectAutoSaveSettings));
    return factory.createProject();
}

// Every per-user folder in a temporary home, for the life of the object.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            m_environment.set(name, m_dir.filePath(name).toUtf8());
        QDir().mkpath(m_dir.filePath("runtime"));
        QFile::setPermissions(m_dir.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment.set("XDG_RUNTIME_DIR", m_dir.filePath("runtime").toUtf8());
    }
    QString dataFolder() const { return m_dir.filePath("XDG_DATA_HOME") + "/zarn/Pellix"; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_environment;
};

// Start-up changes what only the end of the process undoes, as the program's main runs once per process:
// the timeline context is shut down for good, the SDK is finalised, standard error goes to the log
// folder, and the message and terminate handlers are replaced. So each in-process start runs in a fresh
// copy of this test program, told by this variable to run the case itself.
char const* const StartupChildVariable = "PELLIX_STARTUP_TEST_CHILD";

bool isStartupChild()
{
    return qEnvironmentVariableIsSet(StartupChildVariable);
}

// Runs the current case in a child test program, with the extra environment given; its failures fail
// this case.
void runCurrentCaseInChild(QMap<QString, QString> const& extra = {}, int timeoutMs = 60000)
{
    ::testing::TestInfo const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString const filter = QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(StartupChildVariable, "1");
    for (auto it = extra.begin(); it != extra.end(); ++it)
        environment.insert(it.key(), it.value());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFile::symLinkTarget("/proc/self/exe"), {filter, "--gtest_repeat=1", "--gtest_shuffle=0"});
    ASSERT_TRUE(child.waitForFinished(timeoutMs * SlowFactor)) << filter.toStdString();
    QString const output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

QStringList logFiles(QString const& folder)
{
    return QDir(folder + "/Logs").entryList({"PLX-*.log"}, QDir::Files);
}

QString readLog(QString const& folder)
{
    QStringList const files = logFiles(folder);
    if (files.isEmpty())
        return {};
    QFile file(folder + "/Logs/" + files.last());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// PellixPro is built beside the test programs.
QString pellixProBinary()
{
    QString const configured = qEnvironmentVariable("PELLIXPRO_BINARY");
    if (!configured.isEmpty())
        return configured;
    return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath() + "/PellixPro";
}

struct Observed
{
    bool creatorSet = false, webInitialized = false, mediaInitialized = false, musicImage = false;
    bool loggingActive = false, openCLFolder = false, timelineAlive = false, applicationAlive = false;
    bool decodeReady = false;
    QString bannerAtWindow;
    QStringList opened;
    bool windowDestroyed = false;
    bool floatingWindowFilter = false;
};

// A main window that records what start-up prepared before it, then ends the event loop or throws.
class RecordingWindow : public TovaMainWindow
{
public:
    RecordingWindow(Observed& observed, QString const& dataFolder, bool throwInInit)
        : m_observed(observed), m_throw(throwInInit)
    {
        observed.creatorSet = VmkConfig::getCreator().startsWith("PELLIX PROFESSIONAL Build 60.0.24 Beta Linux");
        observed.webInitialized = ZarnWebSiteHandler::isInitialized();
        observed.mediaInitialized = MediaProcessor::isInitialized();
        boost::shared_ptr<TOVA::TovaZarnImage> const music = TOVA::AudioClip::displayImage();
        observed.musicImage = music && music->getImageWidth() > 0;
        observed.loggingActive = !Logger::Instance().getFilename().empty();
        observed.openCLFolder = QFileInfo(ZarnApplication::appOpenCLSrcDir()).isDir();
        observed.timelineAlive = !TimelineContext::shared()->isShutDown();
        observed.applicationAlive = Application::get() != nullptr;
        observed.bannerAtWindow = readLog(dataFolder);
        auto* app = static_cast<PlxApplication*>(QCoreApplication::instance());
        QObject::connect(app, &PlxApplication::openFileRequested,
                         [&observed](QString const& path) { observed.opened << path; });
    }
    ~RecordingWindow() override { m_observed.windowDestroyed = true; }
    void init() override
    {
        if (m_throw)
            throw std::runtime_error("window init failed on purpose");
        TovaMainWindow::init();
        // The window's GPU start-up set the decoders up: without them every frame request is refused.
        boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
        m_observed.decodeReady = context->decodeContext && context->decodeContext->isEnvironmentReady();
        // A floating panel window gets the application's window behaviour through the hook start-up set.
        QWidget floating;
        FoldingPanelWindowUtilities::setAttributes(&floating);
        m_observed.floatingWindowFilter = floating.findChild<MacCmdHBugEventFilter*>() != nullptr;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    Observed& m_observed;
    bool m_throw;
};

int runStartup(std::vector<std::string> arguments, Observed& observed, QString const& dataFolder,
               bool throwInInit)
{
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    PellixProHooks hooks;
    hooks.createMainWindow = [&] { return new RecordingWindow(observed, dataFolder, throwInInit); };
    return pellixProMain(int(arguments.size()), argv.data(), hooks);
}

// The boxes a start shows, answered as the user would, and what they said; the script is made as the
// application object is, so that it runs in the start's own event loops.
std::unique_ptr<pellix::test::ModalScript> g_startupBoxes;
std::vector<pellix::test::ModalScript::Seen> g_startupBoxesSeen;

void answerStartupErrorWithOk()
{
    g_startupBoxes = std::make_unique<pellix::test::ModalScript>();
    g_startupBoxes->then([](QWidget* box) {
        QAbstractButton* ok = pellix::test::findButton(box, "OK");
        if (box->windowTitle() != "Error Starting PELLIX Pro" || !ok)
            return false;
        g_startupBoxesSeen.push_back({box->windowTitle(), pellix::test::dialogText(box)});
        ok->click();
        return true;
    });
}

// A data folder that is a file: the start ends with 1 and says why on standard error, and where a user sees
// the screen, in a box as well; without a display there is no box to wait for.
TEST(PellixProStartupTest, ADataFolderThatIsAFileEndsTheStartAndSaysWhy)
{
    if (!isStartupChild()) {
        {
            SCOPED_TRACE("without a display");
            runCurrentCaseInChild();
        }
        pellix::test::XvfbDisplay xvfb;
        if (!xvfb.running())
            GTEST_SKIP() << "Xvfb cannot be started here";
        SCOPED_TRACE("on a display");
        return runCurrentCaseInChild({{"DISPLAY", QString::fromStdString(xvfb.display())},
                                      {"QT_QPA_PLATFORM", "xcb"}});
    }
    bool const onDisplay = qEnvironmentVariable("QT_QPA_PLATFORM") == "xcb";
    TemporaryHome home;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(home.dataFolder()).absolutePath()));
    {
        QFile file(home.dataFolder());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    qAddPreRoutine(answerStartupErrorWithOk);
    // Standard error is caught in a file for the length of the start.
    QTemporaryDir errors;
    QString const errorsFile = errors.filePath("stderr.txt");
    std::fflush(stderr);
    int const saved = ::dup(2);
    int const caught = ::open(QFile::encodeName(errorsFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(caught, 0);
    ::dup2(caught, 2);
    ::close(caught);
    Observed observed;
    int const status = runStartup({"PellixPro"}, observed, home.dataFolder(), false);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(observed.applicationAlive) << "no window is made after a failed start";
    QFile said(errorsFile);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    // The folder asked for and the file in its way, named.
    QString const expected = "PELLIX Pro could not create its folders, so it cannot start:\n" +
                             home.dataFolder() + "/Logs: " + home.dataFolder() + " is a file, not a folder";
    EXPECT_TRUE(QString::fromLocal8Bit(said.readAll()).contains(expected)) << expected.toStdString();
    ASSERT_TRUE(g_startupBoxes);
    if (onDisplay) {
        ASSERT_EQ(g_startupBoxesSeen.size(), 1u);
        EXPECT_EQ(g_startupBoxesSeen[0].text, expected);
    } else {
        EXPECT_TRUE(g_startupBoxesSeen.empty());
    }
    EXPECT_TRUE(g_startupBoxes->unexpected().empty());
    g_startupBoxes.reset();
}

// The real program in the temporary home, its standard error apart, optionally under a limit on its
// address space (as ulimit -v sets it).
class ProgramRun : public QProcess
{
public:
    explicit ProgramRun(rlim_t addressSpace = RLIM_INFINITY) : m_addressSpace(addressSpace)
    {
        setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    }
    // Started, then run until the log holds `text` or the program ended; true when it runs on.
    bool startUntilLogged(QString const& dataFolder, QString const& text)
    {
        start(pellixProBinary(), QStringList());
        if (!waitForStarted())
            return false;
        QElapsedTimer started;
        started.start();
        while (!readLog(dataFolder).contains(text) && started.elapsed() < 120000 * SlowFactor)
            if (waitForFinished(50) || state() != QProcess::Running)
                return false;
        return state() == QProcess::Running;
    }
    // SIGTERM unless it ended, and the exit code; -1 for a crash or when it did not end within a minute.
    int terminate()
    {
        // A pid of 0 would signal this whole process group.
        if (state() == QProcess::Running && processId() > 0)
            ::kill(pid_t(processId()), SIGTERM);
        if (state() != QProcess::NotRunning && !waitForFinished(60000 * SlowFactor)) {
            kill();
            waitForFinished();
            return -1;
        }
        return exitStatus() == QProcess::NormalExit ? exitCode() : -1;
    }
    QString errors() { return m_errors += QString::fromLocal8Bit(readAllStandardError()); }

protected:
    void setupChildProcess() override
    {
        if (m_addressSpace != RLIM_INFINITY) {
            rlimit const limit{m_addressSpace, m_addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    }

private:
    rlim_t m_addressSpace;
    QString m_errors;
};

mode_t fileType(QString const& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// A preferences file that is a FIFO, or a link to one in another folder: the program starts on its defaults
// without waiting on it, says why on standard error and in the log, ends on SIGTERM, and leaves the FIFO a
// FIFO (a save through the link would put a regular file in its place).
TEST(PellixProStartupTest, APreferencesFileThatIsAFifoHoldsNoStartAndIsLeftAsItWas)
{
    for (bool const throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "a link to a FIFO" : "a FIFO");
        TemporaryHome home;
        QString const preferences = home.dataFolder() + "/Preferences/Preferences.ini";
        QString const fifo = throughLink ? home.path() + "/pipes/fifo" : preferences;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(preferences).absolutePath()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).absolutePath()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        if (throughLink) {
            ASSERT_TRUE(QFile::link(fifo, preferences));
        }
        QString const refusal = throughLink ? preferences + " leads to " + fifo +
                                                  ", which is a named pipe (FIFO), not a regular file"
                                            : preferences + " is a named pipe (FIFO), not a regular file";
        ProgramRun program;
        bool const running = program.startUntilLogged(home.dataFolder(), "The preferences file " + refusal);
        ASSERT_TRUE(running) << program.errors().toStdString() << readLog(home.dataFolder()).toStdString();
        // The window is made after the preferences are read: it is up once the clip list is drawn.
        program.waitForFinished(2000 * SlowFactor);
        EXPECT_EQ(program.terminate(), 0) << program.errors().toStdString();
        EXPECT_TRUE(program.errors().contains("PELLIX Pro cannot use its preferences file: " + refusal +
                                              ". It starts on the default preferences, and changes to them "
                                              "are not saved."))
            << program.errors().toStdString();
        EXPECT_EQ(fileType(fifo), mode_t(S_IFIFO));
        EXPECT_EQ(fileType(preferences), throughLink ? mode_t(S_IFLNK) : mode_t(S_IFIFO));
        QStringList const beside =
            throughLink ? QStringList{"fifo"} : QStringList{"Layout", "Preferences.ini"};
        EXPECT_EQ(QDir(QFileInfo(fifo).absolutePath())
                      .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  beside);
    }
}

// The per-user store of the toolkit (the older preferences, the tether's and the display's settings) that is
// a FIFO: the start takes nothing over from it, says so, and neither it nor the quit waits on it.
TEST(PellixProStartupTest, AUserSettingsStoreThatIsAFifoHoldsNoStart)
{
    TemporaryHome home;
    QString const store = home.path() + "/XDG_CONFIG_HOME/zarn/Pellix.conf";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(store).constData(), 0644), 0);
    ProgramRun program;
    ASSERT_TRUE(
        program.startUntilLogged(home.dataFolder(), "The older preferences are not taken over: " + store +
                                                        " is a named pipe (FIFO), not a regular file"))
        << program.errors().toStdString() << readLog(home.dataFolder()).toStdString();
    program.waitForFinished(2000 * SlowFactor);
    EXPECT_EQ(program.terminate(), 0) << program.errors().toStdString();
    EXPECT_EQ(fileType(store), mode_t(S_IFIFO));
}

// A file where the Preferences folder goes ends the start at once, naming it, rather than a wrong reason at
// quit.
TEST(PellixProStartupTest, APreferencesFolderThatIsAFileEndsTheStartAndSaysWhy)
{
    TemporaryHome home;
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    QString const folder = home.dataFolder() + "/Preferences";
    {
        QFile file(folder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    ProgramRun program;
    EXPECT_FALSE(program.startUntilLogged(home.dataFolder(), "Using Qt version"));
    EXPECT_EQ(program.terminate(), 1);
    EXPECT_TRUE(program.errors().contains("PELLIX Pro could not create its folders, so it cannot start:\n" +
                                          folder + ": " + folder + " is a file, not a folder"))
        << program.errors().toStdString();
}

// Under a limit on its address space the program starts and ends normally where the limit leaves room (the
// allocator's arenas are fitted to it), and where it does not, ends with 1 saying what could not start,
// never with a crash or a silent status. A machine with fewer CPUs starts fewer threads and may start under
// the small limit too: then it must end normally as well.
TEST(PellixProStartupTest, ShortOfAddressSpaceTheStartGoesOnOrEndsSayingWhy)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a limited address space";
#endif
    struct Case
    {
        rlim_t limit;
        bool mustStart;
    };
    for (Case const c : {Case{rlim_t(3) << 30, true}, Case{rlim_t(800) << 20, false}}) {
        SCOPED_TRACE(std::to_string(c.limit >> 20) + " MB");
        TemporaryHome home;
        ProgramRun program(c.limit);
        // Up once its window, whose threads start with it, has stood for a few seconds.
        if (program.startUntilLogged(home.dataFolder(), "Using Qt version"))
            program.waitForFinished(3000 * SlowFactor);
        bool const running = program.state() == QProcess::Running;
        if (running || c.mustStart) {
            ASSERT_TRUE(running) << program.errors().toStdString()
                                 << readLog(home.dataFolder()).toStdString();
            EXPECT_EQ(program.terminate(), 0) << program.errors().toStdString();
            continue;
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.errors().toStdString();
        EXPECT_EQ(program.exitCode(), 1) << program.errors().toStdString();
        QString const said = program.errors();
        EXPECT_TRUE(said.contains("PELLIX Pro could not start: a thread could not start") ||
                    said.contains("PELLIX Pro could not start: there is not enough memory"))
            << said.toStdString();
    }
}

// A home on a read-only disk: the program ends with 1 and names the folder and the reason in words.
TEST(PellixProStartupTest, AReadOnlyHomeEndsWithAStatusAndNamesTheFolderAndTheReason)
{
    if (QString const why = pellix::test::ReadOnlyHome::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    pellix::test::ReadOnlyHome const home;
    pellix::test::ReadOnlyHome::Result const result = home.run(pellixProBinary(), {});
    ASSERT_TRUE(result.finished);
    QString const said = QString::fromLocal8Bit(result.standardError);
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(result.exitCode, 1) << said.toStdString();
    EXPECT_TRUE(said.contains("PELLIX Pro could not create its folders, so it cannot start:\n" + home.home() +
                              "/.local/share/zarn/Pellix/Logs: Read-only file system"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("boost::")) << said.toStdString();
}

TEST(PellixProStartupTest, StartsInOrderLogsTheBannerAndShutsDown)
{
    if (!isStartupChild())
        return runCurrentCaseInChild();
    TemporaryHome home;
    Observed observed;
    std::string const last = (home.path() + "/last.k7q").toStdString();
    {
        QFile file(QString::fromStdString(last));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    int const status =
        runStartup({"PellixPro", "--q", "first.k7q", "--other", last}, observed, home.dataFolder(), false);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(observed.creatorSet);
    EXPECT_TRUE(observed.webInitialized);
    EXPECT_TRUE(observed.mediaInitialized);
    EXPECT_TRUE(observed.musicImage);
    EXPECT_TRUE(observed.loggingActive);
    EXPECT_TRUE(observed.openCLFolder);
    EXPECT_TRUE(observed.timelineAlive);
    EXPECT_TRUE(observed.decodeReady);
    EXPECT_TRUE(observed.applicationAlive);
    EXPECT_EQ(observed.opened, QStringList{QString::fromStdString(last)});
    EXPECT_TRUE(observed.floatingWindowFilter);

    QStringList const banner = observed.bannerAtWindow.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GE(banner.size(), 4);
    QRegularExpression const prefix(R"(^\[\d\d-\d\d-\d\d-\d\d-\d\d-\d{3,6}\]<0x[0-9a-f]+> )");
    EXPECT_TRUE(prefix.match(banner[0]).hasMatch()) << banner[0].toStdString();
    EXPECT_TRUE(banner[0].contains("PELLIX PROFESSIONAL Build 60.0.24 Beta"));
    EXPECT_TRUE(banner[1].endsWith("> 64 Little Endian "));
    EXPECT_TRUE(banner[2].contains("> Using K7QSDK version K7QAPI 8.3.0-52305"));
    EXPECT_TRUE(banner[3].contains(QString("> Using Qt version %1, compiled against ").arg(qVersion())));

    // Shut-down ran in full.
    EXPECT_TRUE(observed.windowDestroyed);
    EXPECT_FALSE(ZarnWebSiteHandler::isInitialized());
    EXPECT_TRUE(TimelineContext::shared()->isShutDown());
    EXPECT_EQ(Application::get(), nullptr);
    EXPECT_EQ(logFiles(home.dataFolder()).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(home.dataFolder() + "/Logs/stderr.txt"));
    Logger::Instance().flush();
    EXPECT_TRUE(readLog(home.dataFolder()).contains(QString("Application::openFile(%1)").arg(last.c_str())));
}

// A file named on the command line that cannot be opened is refused with its reason in the log, not
// handed on to be dropped without a word.
TEST(PellixProStartupTest, AFileOnTheCommandLineIsOpenedOrRefusedWithItsReason)
{
    if (!isStartupChild())
        return runCurrentCaseInChild();
    TemporaryHome home;
    QString const tone = home.path() + "/tone.wav";
    {
        QFile file(tone);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("RIFF\x24\0\0\0WAVE", 12));
    }
    Observed observed;
    EXPECT_EQ(runStartup({"PellixPro", tone.toStdString()}, observed, home.dataFolder(), false), 0);
    EXPECT_TRUE(observed.opened.isEmpty());
    Logger::Instance().flush();
    QString const log = readLog(home.dataFolder());
    EXPECT_TRUE(
        log.contains(QString("The file %1 given on the command line cannot be opened: PELLIX Pro opens K7Q "
                             "clips (.K7Q) and projects (.plx) given this way.")
                         .arg(tone)))
        << log.toStdString();
    EXPECT_FALSE(log.contains("Application::openFile(")) << log.toStdString();
}

// Why each kind of path given on the command line can or cannot be opened, read from its bytes as the
// program was given them.
TEST(PellixProStartupTest, CommandLineFilesAreCheckedByTheirBytes)
{
    QTemporaryDir dir;
    QByteArray const folder = QFile::encodeName(dir.path());
    QByteArray const latin = folder + "/Ca\xf1on";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Project.plx"));
    ASSERT_EQ(::mkdir(latin.constData(), 0700), 0);
    QByteArray const clip = latin + "/A001.K7Q";
    for (QByteArray const& file : {clip, folder + "/A002.k7q", folder + "/tone.wav"})
        ::close(::open(file.constData(), O_WRONLY | O_CREAT, 0600));
    ASSERT_EQ(::symlink((folder + "/loop.k7q").constData(), (folder + "/loop.k7q").constData()), 0);
    ASSERT_EQ(::mkfifo((folder + "/fifo.K7Q").constData(), 0600), 0);
    QString const shown = dir.path();
    QString const refused = QStringLiteral("The file %1 given on the command line cannot be opened: %2");
    struct Case
    {
        QByteArray path;
        QString said;
    };
    for (Case const& c :
         {Case{clip, refused.arg(shown + "/Ca\\xf1on/A001.K7Q", "its name is not valid UTF-8.")},
          Case{folder + "/A002.k7q", QString()}, Case{folder + "/Project.plx", QString()},
          Case{folder + "/tone.wav",
               refused.arg(shown + "/tone.wav",
                           "PELLIX Pro opens K7Q clips (.K7Q) and projects (.plx) given this way.")},
          Case{folder,
               refused.arg(shown, "PELLIX Pro opens K7Q clips (.K7Q) and projects (.plx) given this way.")},
          Case{folder + "/gone.K7Q", refused.arg(shown + "/gone.K7Q", "it does not exist.")},
          Case{folder + "/loop.k7q",
               refused.arg(shown + "/loop.k7q", "it is a symbolic link that leads back to itself.")},
          Case{folder + "/fifo.K7Q",
               refused.arg(shown + "/fifo.K7Q", "it is a named pipe, not a regular file.")}}) {
        SCOPED_TRACE(c.path.toStdString());
        // Under a locale whose encoding takes every byte the name is no fault.
        if (c.path == clip && RawFileNames::roundTrips(clip))
            continue;
        EXPECT_EQ(CommandLineFile::refusal(c.path), c.said);
    }
    std::vector<QByteArray> arguments{"PellixPro", "--q", clip, "--x"};
    std::vector<char*> argv;
    for (QByteArray& a : arguments)
        argv.push_back(a.data());
    EXPECT_EQ(CommandLineFile::lastFileArgument(int(argv.size()), argv.data()), clip);
}

TEST(PellixProStartupTest, ExceptionFromTheWindowIsLoggedAndEndsWithFailure)
{
    if (!isStartupChild())
        return runCurrentCaseInChild();
    TemporaryHome home;
    Observed observed;
    int const status = runStartup({"PellixPro"}, observed, home.dataFolder(), true);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(observed.windowDestroyed);
    EXPECT_TRUE(readLog(home.dataFolder()).contains("> window init failed on purpose\r\n"));
    EXPECT_FALSE(ZarnWebSiteHandler::isInitialized());
    EXPECT_TRUE(TimelineContext::shared()->isShutDown());
}

TEST(PellixProStartupTest, WithoutTheSdkLibraryPrintsTheCodeAndExitsWithIt)
{
    QTemporaryDir dir;
    QString const copy = dir.filePath("PellixPro");
    ASSERT_TRUE(QFile::copy(pellixProBinary(), copy))
        << pellixProBinary().toStdString() << " -> " << copy.toStdString();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("K7QSDKPATH");
    environment.insert("HOME", dir.path());
    process.setProcessEnvironment(environment);
    process.start(copy, QStringList());
    ASSERT_TRUE(process.waitForFinished(600000));
    QString const out = QString::fromUtf8(process.readAllStandardOutput());
    QRegularExpressionMatch const match =
        QRegularExpression(R"(^K7QSDK Initialization failed with code (\d+)\. Exiting\.$)").match(out);
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    int const code = match.captured(1).toInt();
    EXPECT_NE(code, 0);
    EXPECT_EQ(process.exitCode(), code & 0xff);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/.local/share/zarn"));
}

TEST(PellixProStartupTest, HeadlessProgramStartsAndWritesItsLog)
{
    TemporaryHome home;
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(pellixProBinary(), QStringList());
    ASSERT_TRUE(process.waitForStarted());
    QString log;
    QElapsedTimer started;
    started.start();
    while (!log.contains("Using Qt version") && started.elapsed() < 120000 * SlowFactor) {
        // Once the program ended, what it logged is all there is.
        bool const over = process.waitForFinished(50) || process.state() != QProcess::Running;
        log = readLog(home.dataFolder());
        if (over)
            break;
    }
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(log.contains("Using K7QSDK version")) << log.toStdString();
}

// An update cut off after its swap (the old installation not yet in the trash) is finished by the next
// start of the program it installed.
TEST(PellixProStartupTest, AnUpdateCutOffAfterItsSwapIsFinishedAtTheNextStart)
{
    TemporaryHome home;
    // The trash of a home that exists, on the same disk.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/HOME"));
    QString const apps = home.path() + "/apps";
    QString const installed = apps + "/Pellix";
    QString const left = apps + "/" + UpdateInstaller::stagedBundleName;
    ASSERT_TRUE(QDir().mkpath(installed + "/bin"));
    ASSERT_TRUE(QDir().mkpath(left));
    QString const program = installed + "/bin/PellixPro";
    if (::link(QFile::encodeName(pellixProBinary()).constData(), QFile::encodeName(program).constData()) !=
        0) {
        ASSERT_TRUE(QFile::copy(pellixProBinary(), program));
    }
    QFile mark(installed + "/" + UpdateInstaller::stagedCompleteMark);
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    QFile old(left + "/old.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();

    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(program, QStringList());
    ASSERT_TRUE(process.waitForStarted());
    QString log;
    QElapsedTimer started;
    started.start();
    while (!log.contains("Finished the interrupted update") && started.elapsed() < 120000 * SlowFactor) {
        // Once the program ended, what it logged is all there is.
        bool const over = process.waitForFinished(50) || process.state() != QProcess::Running;
        log = readLog(home.dataFolder());
        if (over)
            break;
    }
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(log.contains("Finished the interrupted update of " + installed)) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mark.fileName()));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(apps + "/" + UpdateInstaller::parkedBundleName));
    QFile trashed(home.path() + "/XDG_DATA_HOME/Trash/files/" + UpdateInstaller::parkedBundleName +
                  "/old.txt");
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), "old");
}

TEST(PellixProStartupTest, TerminationSignalsRunTheNormalShutDownAndCompleteTheLog)
{
    TemporaryHome home;
    const QString clipFolder = home.path() + "/media";
    const QString clip = QString::fromStdString(
        pellix::test::makeK7QClip(clipFolder.toStdString(), pellix::test::tinySpec(), 2));
    for (int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        QDir(home.dataFolder() + "/Logs").removeRecursively();
        QProcess process;
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(pellixProBinary(), {clip});
        ASSERT_TRUE(process.waitForStarted());
        // The banner is logged once the handlers are in place.
        QString log;
        QElapsedTimer started;
        started.start();
        while (!log.contains("Using Qt version") && started.elapsed() < 120000 * SlowFactor) {
            bool const over = process.waitForFinished(50) || process.state() != QProcess::Running;
            log = readLog(home.dataFolder());
            if (over)
                break;
        }
        ASSERT_EQ(process.state(), QProcess::Running) << process.readAll().toStdString();
        ::kill(pid_t(process.processId()), number);
        ASSERT_TRUE(process.waitForFinished(60000 * SlowFactor));
        const std::string output = process.readAll().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(process.exitCode(), 0) << output;
        log = readLog(home.dataFolder());
        EXPECT_TRUE(log.contains("Application::openFile(" + clip + ")")) << log.toStdString();
        EXPECT_TRUE(log.contains(QString("Received signal %1").arg(number))) << log.toStdString();
    }
}

// A program that runs, with a clip open in its viewer, is gone within two seconds of a termination signal.
// How long the shut-down takes is the program's benchmark's to measure (bench/apps/pellix-pro).
TEST(PellixProStartupTest, ARunningProgramEndsByItsShutDownOnATerminationSignal)
{
    TemporaryHome home;
    const QString clip = QString::fromStdString(
        pellix::test::makeK7QClip((home.path() + "/media").toStdString(), pellix::test::tinySpec(), 24));
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(pellixProBinary(), {clip});
    ASSERT_TRUE(process.waitForStarted());
    QString log;
    QElapsedTimer started;
    started.start();
    while (!log.contains("Application::openFile(") && started.elapsed() < 120000 * SlowFactor) {
        // Once the program ended, what it logged is all there is.
        bool const over = process.waitForFinished(50) || process.state() != QProcess::Running;
        log = readLog(home.dataFolder());
        if (over)
            break;
    }
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAll().toStdString();
    // Running: the window is up and the clip in its viewer.
    process.waitForFinished(3000 * SlowFactor);
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAll().toStdString();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000 * SlowFactor));
    log = readLog(home.dataFolder());
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    EXPECT_TRUE(log.contains("Received signal 15")) << log.toStdString();
}

// Given two CPUs, the program's OpenCL CPU driver takes two worker threads once a clip is in the viewer,
// not one per core of the machine.
TEST(PellixProStartupTest, GivenTwoCpusTheOpenClDriverTakesNoThreadsFromTheMachine)
{
    QString const cpus = QString::fromStdString(pellix::test::firstCpuList(2));
    if (cpus.count(',') != 1)
        GTEST_SKIP() << "this process may use fewer than two CPUs";
    if (QStandardPaths::findExecutable("gdb").isEmpty() || !QFileInfo::exists("/usr/bin/taskset"))
        GTEST_SKIP() << "gdb or taskset is missing";
    TemporaryHome home;
    const QString clip = QString::fromStdString(
        pellix::test::makeK7QClip((home.path() + "/media").toStdString(), pellix::test::tinySpec(), 24));
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("/usr/bin/taskset", {"-c", cpus, pellixProBinary(), clip});
    ASSERT_TRUE(process.waitForStarted());
    QString stacks;
    int workers = 0;
    QDeadlineTimer const deadline(120000 * SlowFactor);
    while (workers == 0 && !deadline.hasExpired() && process.state() == QProcess::Running) {
        if (readLog(home.dataFolder()).contains("Application::openFile(")) {
            stacks = pellix::test::threadStacks(process.processId());
            workers = pellix::test::openClCpuDriverThreads(stacks);
        }
        process.waitForFinished(200);
    }
    ASSERT_GT(workers, 0) << "no thread of the OpenCL CPU driver\n"
                          << stacks.toStdString() << process.readAll().toStdString();
    EXPECT_LE(workers, 2);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000 * SlowFactor));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
}

// Hands a project and a clip to the running program through the per-user socket, from another thread
// as the player or the launcher would, and ends the event loop once both arrived (or after 30 s).
class HandoverWindow : public TovaMainWindow
{
public:
    HandoverWindow(QString project, QString clip) : m_project(std::move(project)), m_clip(std::move(clip)) {}
    ~HandoverWindow() override
    {
        if (m_sent.valid())
            m_sent.wait();
    }
    void init() override
    {
        TovaMainWindow::init();
        connect(getBrowserView(), &BrowserViewAggregate::openClipRequested, this,
                [this](boost::shared_ptr<TOVA::Clip> const& clip) {
                    if (clip)
                        clipOpened = clip->path();
                });
        QStringList const files{m_project, m_clip};
        m_sent = std::async(std::launch::async, [files] {
            int delivered = 0;
            for (QString const& file : files)
                delivered += zarn::os::sendFileToRunningProgram("PellixPro", file) ? 1 : 0;
            return delivered;
        });
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            ZarnTovaProjectPtr const active = getProjectManager()->getActiveProject();
            projectOpened = active ? active->getPath() : QString();
            if ((projectOpened == m_project && !clipOpened.isEmpty()) || m_waited.elapsed() > 30000 * SlowFactor)
                QCoreApplication::quit();
        });
        m_waited.start();
        poll->start(50);
    }
    int delivered() { return m_sent.valid() ? m_sent.get() : 0; }

    QString projectOpened;
    QString clipOpened;

private:
    QString m_project;
    QString m_clip;
    std::future<int> m_sent;
    QElapsedTimer m_waited;
};

QStringList threadNames()
{
    QStringList names;
    for (QString const& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        // A thread that ends while the list is read leaves its folder without a readable name: it is gone.
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        QString const name = QString::fromUtf8(comm.readAll()).trimmed();
        // Qt's own D-Bus thread, which the toolkit's platform services start once and keep to the end, and
        // the software rasteriser's pool, made at the first draw and kept for the process.
        if (name != QLatin1String("QDBusConnection") && name != QLatin1String("MTLRasterPool"))
            names << name;
    }
    return names;
}

TEST(PellixProStartupTest, HandedOverFilesOpenAndShutDownLeavesNoThread)
{
    if (!isStartupChild())
        return runCurrentCaseInChild();
    TemporaryHome home;
    QString const clip = QString::fromStdString(
        pellix::test::makeK7QClip((home.path() + "/media").toStdString(), pellix::test::tinySpec(), 2));
    QString const project = home.path() + "/Day1.plx";
    // The OpenCL driver starts its own workers at its first device query and keeps them to the end of the
    // process; they are counted as there before.
    OpenCL::Context().initPreContextInfo(false);
    QStringList const threadsBefore = threadNames();
    std::vector<std::string> arguments{"PellixPro"};
    std::vector<char*> argv{arguments[0].data(), nullptr};
    int delivered = -1;
    QString projectOpened, clipOpened;
    PellixProHooks hooks;
    hooks.createMainWindow = [&] {
        // The project file is written with the application's own project code once it runs.
        EXPECT_TRUE(newProject()->saveTo(ZarnTovaProject::SaverPtr(new ZarnProject::ProjectSaver), project));
        auto* window = new HandoverWindow(project, clip);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [&, window] {
            delivered = window->delivered();
            projectOpened = window->projectOpened;
            clipOpened = window->clipOpened;
        });
        return window;
    };
    EXPECT_EQ(pellixProMain(1, argv.data(), hooks), 0);
    EXPECT_EQ(delivered, 2);
    EXPECT_EQ(projectOpened, project);
    EXPECT_EQ(QFileInfo(clipOpened).canonicalFilePath(), QFileInfo(clip).canonicalFilePath())
        << readLog(home.dataFolder()).toStdString();
    // Unnamed threads are the drivers' (ours all carry names); their workers may end, but none may be added.
    QString const unnamed = QFileInfo("/proc/self/exe").canonicalFilePath().section('/', -1).left(15);
    QStringList before = threadsBefore;
    int const unnamedBefore = int(before.removeAll(unnamed));
    QStringList after;
    int unnamedAfter = 0;
    // A thread joined at shut-down (Qt's network bearer thread among them) is told it has finished a moment
    // before the system takes its task away; one that is kept stays past the wait.
    QElapsedTimer settled;
    settled.start();
    do {
        after = threadNames();
        unnamedAfter = int(after.removeAll(unnamed));
        if (after == before && unnamedAfter <= unnamedBefore)
            break;
        QThread::msleep(20);
    } while (settled.elapsed() < 30000 * SlowFactor);
    EXPECT_EQ(after.join(',').toStdString(), before.join(',').toStdString());
    EXPECT_LE(unnamedAfter, unnamedBefore);
}

// Checks the window as start-up leaves it on the screen, then in every workspace mode with every tab of its
// side panels, and the dialogs a user opens from the menus: the export dialog's pages with its Setup... and
// Debayer Settings dialogs, the stills export dialog and the preferences' pages; then ends the event loop.
// A window that waits for the project given to the program, then records the timeline tabs it shows. With
// the panel shown, the user has unfolded the bottom dock with its bar before the project comes.
class TimelineTabsWindow : public TovaMainWindow
{
public:
    TimelineTabsWindow(QString project, bool handOver, bool panelShown)
        : m_project(std::move(project)), m_handOver(handOver), m_panelShown(panelShown)
    {
    }
    ~TimelineTabsWindow() override
    {
        if (m_sent.valid())
            m_sent.wait();
    }
    void init() override
    {
        TovaMainWindow::init();
        resize(1366, 768);
        if (m_panelShown && bottomDock()->isCollapsed()) {
            QWidget* const bar = bottomDock()->collapseBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->rect().center());
        }
        if (m_handOver) {
            QString const file = m_project;
            m_sent = std::async(std::launch::async,
                                [file] { return zarn::os::sendFileToRunningProgram("PellixPro", file); });
        }
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            ZarnTovaProjectPtr const active = getProjectManager()->getActiveProject();
            bool const opened = active && active->getPath() == m_project;
            if (!opened && m_waited.elapsed() < 30000 * SlowFactor)
                return;
            timeline_win* const timeline = findChild<timeline_win*>();
            QStringList hidden;
            // Each tab lies whole across its column, which shows whole and scrolls the current one into view.
            if (timeline) {
                QList<QAbstractButton*> const& buttons = timeline->tabWidget()->tabButtons();
                for (int i = 0; i < buttons.size(); ++i) {
                    std::string const cut = i == timeline->tabWidget()->currentIndex()
                                                ? pellix::test::whereCut(buttons.at(i))
                                                : pellix::test::whereCutBeyondScrolling(buttons.at(i));
                    if (!cut.empty())
                        hidden << buttons.at(i)->text() + ": " + QString::fromStdString(cut);
                }
            }
            // The shown panel lays the reopened tabs out as the loop runs on.
            if (!m_opened.isValid())
                m_opened.start();
            if (m_panelShown && !hidden.isEmpty() && m_opened.elapsed() < 10000 * SlowFactor)
                return;
            if (timeline) {
                for (auto const& sequence : timeline->getSequences())
                    tabs << (sequence ? sequence->getId() : QString());
                current = timeline->getTimeLine() ? timeline->getTimeLine()->getId() : QString();
                currentTab = timeline->tabWidget()->currentIndex();
                panelShown = timeline->isVisible();
                cut = hidden;
            }
            QCoreApplication::quit();
        });
        m_waited.start();
        poll->start(50);
    }

    QStringList tabs;
    QString current;
    int currentTab = -1;
    bool panelShown = false;
    // The tabs not shown whole, with what cuts them.
    QStringList cut;

private:
    QString m_project;
    bool m_handOver;
    bool m_panelShown;
    std::future<bool> m_sent;
    QElapsedTimer m_waited;
    QElapsedTimer m_opened;
};

// Five timelines saved with the application's project code, and the project given to a fresh program on its
// command line or handed to it while it runs (as the launcher and the player do), its timeline panel folded
// as a first start leaves it or already unfolded: each start shows five tabs with the saved current one
// current, each tab shown whole in the unfolded panel.
TEST(PellixProStartupTest, AProjectGivenToTheProgramReopensItsFiveTimelinesAsTabs)
{
    if (!isStartupChild())
        return runCurrentCaseInChild({}, 240000);
    struct Case
    {
        bool handOver;
        bool panelShown;
    };
    for (Case const c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.handOver ? "handed over" : "command line") +
                     (c.panelShown ? ", panel shown" : ", panel folded"));
        TemporaryHome home;
        QString const project = home.path() + "/Five timelines.plx";
        QStringList saved;
        std::vector<std::string> arguments{"PellixPro"};
        if (!c.handOver)
            arguments.push_back(project.toStdString());
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        QStringList tabs;
        QString current;
        int currentTab = -1;
        bool panelShown = false;
        QStringList cut;
        PellixProHooks hooks;
        hooks.createMainWindow = [&] {
            ZarnTovaProjectPtr const made = newProject();
            BinTreeModel* const model = made->getModel();
            for (int i = 0; i < 5; ++i) {
                QModelIndex const index = model->addEmptySequence(QStringLiteral("Reel %1").arg(i + 1),
                                                                  model->getRootIndex(), false);
                auto const sequence = model->getSequenceItem(index);
                EXPECT_TRUE(sequence && sequence->getSequence());
                if (sequence && sequence->getSequence())
                    saved << sequence->getSequence()->getId();
            }
            ZarnProject::ProjectSettingsPtr const settings = model->getRoot()->getProjectSettings();
            settings->timelineView.openSequenceIds = saved;
            settings->timelineView.activeSequenceId = saved.value(3);
            EXPECT_TRUE(made->saveTo(ZarnTovaProject::SaverPtr(new ZarnProject::ProjectSaver), project));
            auto* window = new TimelineTabsWindow(project, c.handOver, c.panelShown);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [&, window] {
                tabs = window->tabs;
                current = window->current;
                currentTab = window->currentTab;
                panelShown = window->panelShown;
                cut = window->cut;
            });
            return window;
        };
        EXPECT_EQ(pellixProMain(int(arguments.size()), argv.data(), hooks), 0);
        ASSERT_EQ(saved.size(), 5);
        EXPECT_EQ(tabs.join(' ').toStdString(), saved.join(' ').toStdString());
        EXPECT_EQ(current, saved.at(3));
        EXPECT_EQ(currentTab, 3);
        EXPECT_EQ(panelShown, c.panelShown);
        if (c.panelShown) {
            EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
        }
    }
}

// A window that waits for the project given on the command line, its timeline in the viewer and the mode
// change's picture gone, then presses Down, Down, Right, Up and Up where the keyboard is, with no click
// anywhere, and records the timeline frame and the clip shown after each.
class NextClipWindow : public TovaMainWindow
{
public:
    NextClipWindow(QString project, QStringList expected)
        : m_project(std::move(project)), m_expected(std::move(expected))
    {
    }
    void init() override
    {
        TovaMainWindow::init();
        // Polled from the event loop as the program runs it: the project opens while the loop runs on.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            auto* const viewer = findChild<VideoWindow*>();
            QString shown;
            if (TIMELINE::frame_t const frame = viewer ? viewer->getFrame() : TIMELINE::frame_t();
                frame.source && !frame.source->isViewerTimeline())
                if (Clipptr_t const clip = viewer->getCurrentClip())
                    shown = QStringLiteral("%1 %2").arg(frame.frame).arg(QFileInfo(clip->path()).fileName());
            ZarnTovaProjectPtr const active = getProjectManager()->getActiveProject();
            bool const opened = active && active->getPath() == m_project;
            bool splash = false;
            for (QWidget* widget : QApplication::topLevelWidgets())
                splash = splash || (qobject_cast<QSplashScreen*>(widget) && widget->isVisible());
            bool const due = opened && !splash && shown == m_expected.value(steps.size());
            if (!due && m_waited.elapsed() < (steps.isEmpty() ? 30000 : 10000) * SlowFactor)
                return;
            if (!due)
                keyboard = m_keyboard;
            steps << shown;
            Qt::Key const keys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Up};
            if (!due || steps.size() > int(std::size(keys))) {
                QCoreApplication::quit();
                return;
            }
            // The window manager gives the keyboard back to the window once the load's progress dialog goes.
            if (!QApplication::activeWindow())
                QApplication::setActiveWindow(this);
            QWidget* const target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
            m_keyboard = QString::fromLatin1(target->metaObject()->className());
            m_waited.start();
            QTest::keyClick(target, keys[steps.size() - 1]);
        });
        m_waited.start();
        poll->start(50);
    }

    QStringList steps;
    // The widget that held the keyboard when a key did not do what it should.
    QString keyboard;

private:
    QString m_project;
    QStringList m_expected;
    QString m_keyboard;
    QElapsedTimer m_waited;
};

// Three clips on a timeline, saved with the application's project code, and the project given to a fresh
// program on its command line: Down at once goes to the next clip's first frame and again to the one after,
// Right steps a frame, Up goes back to each clip's start.
TEST(PellixProStartupTest, DownRightAfterAProjectOpensFromTheCommandLineGoesToTheNextClip)
{
    if (!isStartupChild())
        return runCurrentCaseInChild({}, 240000);
    TemporaryHome home;
    QStringList clips;
    for (unsigned number = 1; number <= 3; ++number) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = number;
        clips << QString::fromStdString(
            pellix::test::makeK7QClip((home.path() + "/card").toStdString(), spec, 10));
    }
    QString const project = home.path() + "/Edit.plx";
    std::vector<std::string> arguments{"PellixPro", project.toStdString()};
    std::vector<char*> argv{arguments[0].data(), arguments[1].data(), nullptr};
    QString const first = QFileInfo(clips.at(0)).fileName();
    QString const second = QFileInfo(clips.at(1)).fileName();
    QString const third = QFileInfo(clips.at(2)).fileName();
    QStringList const expected{"0 " + first,  "10 " + second, "20 " + third,
                               "21 " + third, "20 " + third,  "10 " + second};
    QStringList steps;
    QString keyboard;
    PellixProHooks hooks;
    hooks.createMainWindow = [&] {
        ZarnTovaProjectPtr const made = newProject();
        BinTreeModel* const model = made->getModel();
        QModelIndex const index =
            model->addEmptySequence(QStringLiteral("Edit"), model->getRootIndex(), false);
        auto const sequence = model->getSequenceItem(index);
        EXPECT_TRUE(sequence && sequence->getSequence());
        if (sequence && sequence->getSequence()) {
            TIMELINE::TimeLine_Core::ClipList edit;
            for (QString const& clip : clips)
                edit << ClipFactory::clip(clip, 2);
            sequence->getSequence()->AppendVideoAudioClips(edit);
            ZarnProject::ProjectSettingsPtr const settings = model->getRoot()->getProjectSettings();
            settings->timelineView.openSequenceIds = QStringList{sequence->getSequence()->getId()};
            settings->timelineView.activeSequenceId = sequence->getSequence()->getId();
        }
        EXPECT_TRUE(made->saveTo(ZarnTovaProject::SaverPtr(new ZarnProject::ProjectSaver), project));
        auto* window = new NextClipWindow(project, expected);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [&, window] {
            steps = window->steps;
            keyboard = window->keyboard;
        });
        return window;
    };
    EXPECT_EQ(pellixProMain(int(arguments.size()), argv.data(), hooks), 0);
    EXPECT_EQ(steps.join(QStringLiteral(", ")).toStdString(),
              expected.join(QStringLiteral(", ")).toStdString())
        << "keys pressed on a " << keyboard.toStdString();
}

class LookWindow : public TovaMainWindow
{
public:
    void init() override
    {
        TovaMainWindow::init();
        QTimer::singleShot(0, this, [this] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
            QTest::qWait(200);
            checkWindow("main");
            // Its menus wear the style as well.
            for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
                menu->ensurePolished();
                menu->resize(menu->sizeHint());
                QImage const image = menu->grab().toImage();
                EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(32, 32, 32))
                    << menu->title().toStdString();
            }
            bool stillsSeen = false;
            for (int mode = ModeMotion; mode <= ModeTranscode; ++mode) {
                doModeTabChange(mode);
                settleAfterModeChange();
                std::string const what = "mode " + std::to_string(mode);
                checkWindow(what);
                // The panels of every side the mode shows (left, right, bottom), each tab in turn.
                for (SettingsPanelPresetWidget* tabs : findChildren<SettingsPanelPresetWidget*>()) {
                    if (!tabs->isVisibleTo(this))
                        continue;
                    // A side keeps its layouts in a folder named after it.
                    QString const folder = tabs->getBaseLayoutPath();
                    std::string const side =
                        folder.mid(folder.lastIndexOf("PanelLayout") + 11).toLower().toStdString();
                    QTabBar* const bar = tabs->getTabBar();
                    int const first = bar->currentIndex();
                    for (int tab = 0; tab < bar->count(); ++tab) {
                        bar->setCurrentIndex(tab);
                        settleAfterUnfolding();
                        checkWindow(what + " " + side + " tab " + bar->tabText(tab).toStdString());
                    }
                    bar->setCurrentIndex(first);
                }
                // A stills mode's File > Export Stills... dialog, once.
                QAction* const stills = getMenuBar()->exportStillsAction;
                if (!stillsSeen && stills->isVisible() && stills->isEnabled()) {
                    stillsSeen = lookAtDialog<QDialog>(
                        [stills] { stills->trigger(); },
                        [&what](QDialog& dialog) {
                            QTest::qWait(150);
                            panellook::checkLook(dialog, (what + " export stills dialog").c_str(),
                                                 QPoint(2, 2));
                        });
                    EXPECT_TRUE(stillsSeen) << "no stills export dialog";
                }
            }
            EXPECT_TRUE(stillsSeen) << "no stills mode offers Export Stills...";
            doModeTabChange(ModeMotion);
            settleAfterModeChange();
            checkExportDialog();
            checkPreferencesDialog();
            QCoreApplication::quit();
        });
    }

private:
    // A mode switch covers the window with a picture of the mode it left for a moment, longer on a loaded
    // machine: the look is taken once the picture is gone and the window is drawn anew.
    void settleAfterModeChange()
    {
        QTest::qWait(300);
        auto const covered = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QSplashScreen*>(widget) && widget->isVisible())
                    return true;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor([&covered] { return !covered(); }, 60000))
            << "the mode change's picture stays";
        repaint();
    }

    // A tab's panels unfold with an animation, which a loaded machine draws out well past its length: the
    // look is taken once every fold has ended and the window is drawn anew.
    void settleAfterUnfolding()
    {
        QTest::qWait(500);
        auto const folding = [this] {
            for (QTimeLine* fold : findChildren<QTimeLine*>())
                if (fold->state() == QTimeLine::Running)
                    return true;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor([&folding] { return !folding(); }, 60000)) << "a panel stays folding";
        QCoreApplication::processEvents();
        repaint();
    }

    // The row of the mode tabs and the status button shows the window's own background. The status icon
    // turns red for any severe line the start-up logs; the style shows at rest.
    void checkWindow(std::string const& what)
    {
        statusButton()->setStatusIconNeutral();
        QWidget* holder = statusButton()->parentWidget();
        panellook::checkLook(*this, what.c_str(), holder->mapTo(this, QPoint(2, 2)));
    }

    // Runs what opens a modal dialog of the type and, once the dialog is on the screen, hands it to the look;
    // then Cancel. Whether the dialog came.
    template <typename Dialog>
    bool lookAtDialog(std::function<void()> const& open, std::function<void(Dialog&)> const& look)
    {
        QWidget* const before = QApplication::activeModalWidget();
        bool seen = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, this, [&] {
            auto* const dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == before || seen)
                return;
            seen = true;
            poll.stop();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            look(*dialog);
            dialog->reject();
        });
        poll.start();
        open();
        return seen;
    }

    // A button of the dialog's page by its caption, as the user finds it.
    static QPushButton* buttonNamed(QWidget* page, QString const& caption)
    {
        for (QPushButton* button : page->findChildren<QPushButton*>())
            if (button->text() == caption && button->isVisible() && button->isEnabled())
                return button;
        return nullptr;
    }

    // File > Export... opens the dialog: each of its pages in turn, and from the format page the dialogs of
    // Setup... and Debayer Settings; then Cancel.
    void checkExportDialog()
    {
        bool const seen = lookAtDialog<SelectExporterDialog>(
            [this] { getMenuBar()->exportAction->trigger(); },
            [this](SelectExporterDialog& dialog) {
                QTabWidget* const tabs = dialog.tabs();
                for (int page = 0; page < tabs->count(); ++page) {
                    tabs->setCurrentIndex(page);
                    QTest::qWait(150);
                    std::string const what = "export dialog " + tabs->tabText(page).toStdString();
                    panellook::checkLook(dialog, what.c_str(),
                                         tabs->mapTo(&dialog, QPoint(tabs->width() - 2, 2)));
                    for (QString const caption : {"Setup...", "Debayer Settings"}) {
                        QPushButton* const button = buttonNamed(tabs->currentWidget(), caption);
                        if (!button)
                            continue;
                        std::string const inner = what + " " + caption.toStdString();
                        EXPECT_TRUE(lookAtDialog<QDialog>(
                            [button] { QTest::mouseClick(button, Qt::LeftButton); },
                            [&inner](QDialog& opened) {
                                QTest::qWait(150);
                                panellook::checkLook(opened, inner.c_str(), QPoint(2, 2));
                            }))
                            << inner;
                    }
                }
            });
        EXPECT_TRUE(seen) << "no export dialog";
    }

    // Edit > Preferences... opens the dialog: each page as a click on its name shows it, then Cancel.
    void checkPreferencesDialog()
    {
        bool const seen = lookAtDialog<ZarnTovaPreferencesDialog>(
            [this] { getMenuBar()->preferencesAction->trigger(); },
            [](ZarnTovaPreferencesDialog& dialog) {
                QListWidget* const names = dialog.tabList();
                for (int page = 0; page < names->count(); ++page) {
                    QListWidgetItem* const item = names->item(page);
                    names->scrollToItem(item);
                    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                                      names->visualItemRect(item).center());
                    QTest::qWait(150);
                    EXPECT_EQ(dialog.pageStack()->currentIndex(), page);
                    std::string const what = "preferences " + item->text().toStdString();
                    panellook::checkLook(dialog, what.c_str(), QPoint(2, 2));
                }
            });
        EXPECT_TRUE(seen) << "no preferences dialog";
    }
};

// As scripts/run.sh starts it: with the sample clip, on a display, at the normal and a scaled size.
TEST(PellixProStartupTest, TheWindowOnScreenWearsTheStyleWithWholeTexts)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (!isStartupChild()) {
        // Large enough that at 1.5 the window still has the 1920 x 1080 its panels' minimum sizes ask for.
        pellix::test::XvfbDisplay xvfb("2880x1620x24");
        if (!xvfb.running())
            GTEST_SKIP() << "Xvfb cannot be started here";
        for (char const* scale : {"1", "1.5"}) {
            SCOPED_TRACE(scale);
            // Every workspace, tab and dialog page is drawn and looked at: on a loaded machine that takes
            // a while, within the case's own time limit for both scales.
            runCurrentCaseInChild({{"DISPLAY", QString::fromStdString(xvfb.display())},
                                   {"QT_QPA_PLATFORM", "xcb"},
                                   {"QT_SCALE_FACTOR", scale}},
                                  140000);
        }
        return;
    }
    TemporaryHome home;
    QString const clip = QString::fromStdString(
        pellix::test::makeK7QClip((home.path() + "/samples").toStdString(), pellix::test::tinySpec(), 2));
    std::vector<std::string> arguments{"PellixPro", clip.toStdString()};
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    PellixProHooks hooks;
    hooks.createMainWindow = [] { return new LookWindow; };
    EXPECT_EQ(pellixProMain(int(arguments.size()), argv.data(), hooks), 0);
}

TEST(PellixProStartupTest, CommandLineAndOpenFileLimit)
{
    struct Case
    {
        QStringList arguments;
        QString file;
        bool collapse;
    };
    Case const cases[] = {
        {{"PellixPro"}, "", true},
        {{"PellixPro", "--q"}, "", false},
        {{"PellixPro", "--quiet", "a.k7q"}, "a.k7q", false},
        {{"PellixPro", "a", "--x", "b", "c"}, "c", true},
        {{"PellixPro", "--", "-q"}, "-q", true},
    };
    struct FakeApplication : Application
    {
        void executeCommand(QUndoCommand*) override {}
        QUndoGroup* getUndoGroup() const override { return nullptr; }
    };
    for (Case const& c : cases) {
        FakeApplication app;
        app.collapseRepeatedMessages = true;
        EXPECT_EQ(scanCommandLine(c.arguments, &app), c.file) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(app.collapseRepeatedMessages, c.collapse) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(openFileSoftLimit(RLIM_INFINITY), 10240u);
    EXPECT_EQ(openFileSoftLimit(524288), 10240u);
    EXPECT_EQ(openFileSoftLimit(4096), 4096u);
}

// A core application that is also the application interface, for the message handler.
class CollapsingApplication : public QCoreApplication, public Application
{
public:
    CollapsingApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}
    void executeCommand(QUndoCommand*) override {}
    QUndoGroup* getUndoGroup() const override { return nullptr; }
};

std::vector<std::string> handle(CaptureSink& sink, QStringList const& messages)
{
    for (QString const& m : messages)
        qDebugOutputHandler(QtDebugMsg, QMessageLogContext(), m);
    std::vector<std::string> texts;
    for (auto const& [level, line] : sink.take()) {
        EXPECT_EQ(level, 8);
        texts.push_back(line.substr(0, line.size() - 2));
    }
    return texts;
}

TEST(QtMessageHandlerTest, CollapsesRepeatsWhileTheApplicationAsks)
{
    ScopedLoggerState const restore;
    auto sink = boost::make_shared<CaptureSink>();
    Logger& logger = Logger::Instance();
    logger.addSink(sink);
    logger.setLogLevel(8);
    int argc = 1;
    char name[] = "PellixPro";
    char* argv[] = {name};
    {
        CollapsingApplication app(argc, argv);
        app.collapseRepeatedMessages = true;
        EXPECT_EQ(handle(*sink, {"same", "same", "same", "same", "same", "other"}),
                  (std::vector<std::string>{"QTMsgHandler: same", "QTMsgHandler: (4 times) same",
                                            "QTMsgHandler: other"}));
        EXPECT_EQ(handle(*sink, {"one", "one", "two"}),
                  (std::vector<std::string>{"QTMsgHandler: one", "QTMsgHandler: (1 time) one",
                                            "QTMsgHandler: two"}));
        // Below level 8 nothing is recorded and the repeat state stays as it was.
        logger.setLogLevel(5);
        EXPECT_TRUE(handle(*sink, {"two", "three", ""}).empty());
        logger.setLogLevel(8);
        EXPECT_EQ(handle(*sink, {"two", "four"}),
                  (std::vector<std::string>{"QTMsgHandler: (1 time) two", "QTMsgHandler: four"}));
        app.collapseRepeatedMessages = false;
        EXPECT_EQ(handle(*sink, {"four", "four"}),
                  (std::vector<std::string>{"QTMsgHandler: four", "QTMsgHandler: four"}));
    }
    // Without an application object nothing collapses.
    EXPECT_EQ(handle(*sink, {"five", "five"}),
              (std::vector<std::string>{"QTMsgHandler: five", "QTMsgHandler: five"}));
}

TEST(ZarnTovaStyleTest, AnswersItsOwnHintsAndPassesOthers)
{
    ZarnTovaStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_EtchDisabledText), 0);
    EXPECT_EQ(style.styleHint(QStyle::SH_ProgressDialog_CenterCancelButton), 1);
    EXPECT_EQ(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), 1);
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay),
              style.baseStyle()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
}

TEST(SysInfoTest, TextsHaveTheirShape)
{
    QRegularExpression const shape(
        R"(^PELLIX PROFESSIONAL Build 60\.0\.24 Beta Linux( \S+)? 64bit Public Release ?.*$)");
    EXPECT_TRUE(shape.match(SysInfo::GetSystemInformation()).hasMatch())
        << SysInfo::GetSystemInformation().toStdString();
    EXPECT_EQ(SysInfo::GetOSInformation(), "64 Little Endian ");
}

} // namespace

namespace {

// Runs an outside tool on the given display and gives its standard output.
QString runTool(QString const& program, QStringList const& arguments, QProcessEnvironment const& environment,
                int timeoutMs = 20000)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs))
        tool.kill();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QJsonObject readDump(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Polls the dump for the state, up to a deadline that holds on a busy machine.
bool waitForDump(QString const& path, std::function<bool(QJsonObject const&)> const& wanted)
{
    QElapsedTimer waited;
    waited.start();
    while (!wanted(readDump(path))) {
        if (waited.elapsed() > 60000 * SlowFactor)
            return false;
        QTest::qWait(100);
    }
    return true;
}

// The first window whose title matches, searched for again and again until it shows or the deadline passes.
QString waitForWindow(QString const& title, QProcessEnvironment const& environment)
{
    QElapsedTimer waited;
    waited.start();
    QString found;
    while (found.isEmpty() && waited.elapsed() < 120000 * SlowFactor) {
        found = runTool("xdotool", {"search", "--onlyvisible", "--name", title}, environment).section('\n', 0, 0);
        if (found.isEmpty())
            QTest::qWait(250);
    }
    return found;
}

} // namespace

// As a user meets it: the program on a display of its own, found by its title, File opened with Alt+F,
// the side docks folded and unfolded with Tab, and a picture grabbed from the screen.
TEST(PellixProSmokeTest, OnAPrivateDisplayTheWindowIsFoundOpensFileFoldsItsDocksAndPaints)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    for (char const* tool : {"xdotool", "ffmpeg", "xwininfo"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    pellix::test::XvfbDisplay xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    TemporaryHome home;
    {
        // The camera stream takes an ephemeral port, not the fixed one the tether suites listen on. The
        // program's own preferences file: this process has no application name to find it by.
        QDir().mkpath(home.dataFolder() + "/Preferences");
        QSettings preferences(home.dataFolder() + "/Preferences/Preferences.ini", QSettings::IniFormat);
        preferences.setValue(QString(TovaMainWindow::StreamGroup) + "/" + TovaMainWindow::StreamUdpPortKey, 0);
    }
    QString const dump = home.path() + "/ui.json";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(xvfb.display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("PELLIX_UI_DUMP", dump);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(pellixProBinary(), QStringList());
    ASSERT_TRUE(program.waitForStarted());

    QString const window = waitForWindow("^PELLIX PROFESSIONAL - ", environment);
    ASSERT_FALSE(window.isEmpty()) << readLog(home.dataFolder()).toStdString();
    ASSERT_TRUE(waitForDump(dump, [](QJsonObject const& d) { return !d.value("menus").toArray().isEmpty(); }));
    // This program's own sockets only: another test's program may hold the fixed port meanwhile.
    EXPECT_FALSE(runTool("ss", {"-Hulpn", "sport", "=", ":1113"}, environment)
                     .contains(QStringLiteral("pid=%1,").arg(program.processId())))
        << "the stream listens on the port its setting names";

    QJsonObject const first = readDump(dump);
    QStringList menus;
    for (QJsonValue const menu : first.value("menus").toArray())
        menus << menu.toObject().value("text").toString();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Project", "&Timeline", "&Workspace", "&Window",
                                  "&Help"}));
    // The bar's table in its order: each item where the table puts it, with the table's key where it names
    // one. The window adds items, keys and action data of its own, and hides what its mode does not use;
    // the standard keys follow the desktop's theme.
    QStringList shownTree;
    menutree::flatten(first.value("menus").toArray(), QString(), shownTree);
    auto fields = [](QString const& line) { return line.split(" | "); };
    int next = 0;
    for (QString const& line : menutree::expectedTree(QString(), QString())) {
        QStringList const wanted = fields(line);
        int at = next;
        while (at < shownTree.size() && fields(shownTree[at]).mid(0, 2) != wanted.mid(0, 2))
            ++at;
        EXPECT_LT(at, shownTree.size()) << "missing or out of order: " << line.toStdString() << "\nin\n"
                                        << shownTree.join('\n').toStdString();
        if (at == shownTree.size())
            continue;
        if (wanted.size() > 2 && !wanted[2].isEmpty()) {
            EXPECT_EQ(fields(shownTree[at]).value(2).toStdString(), wanted[2].toStdString()) << line.toStdString();
        }
        next = at + 1;
    }
    QByteArray const widgets = QJsonDocument(first.value("widgets").toArray()).toJson(QJsonDocument::Compact);
    for (char const* panel : {"TopPanel", "LeftPanel", "CentralPanel", "VideoWindow"})
        EXPECT_TRUE(widgets.contains(panel)) << panel;

    runTool("xdotool", {"windowfocus", "--sync", window}, environment);
    runTool("xdotool", {"key", "alt+f"}, environment);
    EXPECT_TRUE(waitForDump(dump, [](QJsonObject const& d) { return d.value("open_menu").toString() == "&File"; }));
    runTool("xdotool", {"key", "Escape"}, environment);
    EXPECT_TRUE(waitForDump(dump, [](QJsonObject const& d) { return d.value("open_menu").toString().isEmpty(); }));

    QJsonObject const before = readDump(dump).value("collapsed").toObject();
    auto sidesAre = [](bool left, bool right) {
        return [left, right](QJsonObject const& d) {
            QJsonObject const docks = d.value("collapsed").toObject();
            return docks.value("left").toBool() == left && docks.value("right").toBool() == right;
        };
    };
    bool const left = before.value("left").toBool();
    bool const right = before.value("right").toBool();
    runTool("xdotool", {"key", "Tab"}, environment);
    EXPECT_TRUE(waitForDump(dump, sidesAre(!left, !right)));
    runTool("xdotool", {"key", "Tab"}, environment);
    EXPECT_TRUE(waitForDump(dump, sidesAre(left, right)));

    // Two steps of the window cycle (frameless, then full screen) leave the window over the whole screen.
    runTool("xdotool", {"key", "ctrl+shift+f"}, environment);
    QTest::qWait(500);
    runTool("xdotool", {"key", "ctrl+shift+f"}, environment);
    auto coversTheScreen = [&] {
        QString const info = runTool("xwininfo", {"-id", window}, environment);
        auto number = [&](QString const& label) {
            int const at = info.indexOf(label);
            return at < 0 ? -1 : info.mid(at + label.size()).section('\n', 0, 0).trimmed().toInt();
        };
        return QRect(number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
                     number("Height:")) == QRect(0, 0, 1920, 1080);
    };
    QElapsedTimer cycle;
    cycle.start();
    while (!coversTheScreen() && cycle.elapsed() < 60000 * SlowFactor)
        QTest::qWait(100);
    EXPECT_TRUE(coversTheScreen()) << runTool("xwininfo", {"-id", window}, environment).toStdString();

    // A painted window: its panels, texts and icons give many colours; an unpainted screen one or two. The
    // window paints its new size a moment after the window manager gives it.
    QString const shot = home.path() + "/shot.png";
    QSet<QRgb> colours;
    QElapsedTimer painting;
    painting.start();
    do {
        if (!colours.isEmpty())
            QTest::qWait(250);
        runTool("ffmpeg", {"-loglevel", "error", "-f", "x11grab", "-video_size", "1920x1080", "-i",
                           QString::fromStdString(xvfb.display()), "-frames:v", "1", "-y", shot},
                environment, 30000);
        QImage const image(shot);
        ASSERT_FALSE(image.isNull());
        colours.clear();
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                colours.insert(image.pixel(x, y));
    } while (colours.size() <= 20 && painting.elapsed() < 60000 * SlowFactor);
    EXPECT_GT(colours.size(), 20) << painting.elapsed();

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(600000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
}

namespace {

// The CRC-32 of a zip entry's bytes.
quint32 zipCrc(QByteArray const& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char const c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip archive as any zip tool stores its entries, in the order given: whole, uncompressed.
QByteArray storedZip(QList<QPair<QByteArray, QByteArray>> const& entries)
{
    auto le = [](QByteArray& to, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.append(char((value >> (8 * i)) & 0xff));
    };
    QByteArray zip;
    QByteArray directory;
    for (auto const& [name, content] : entries) {
        quint32 const offset = quint32(zip.size());
        quint32 const crc = zipCrc(content);
        le(zip, 0x04034b50, 4); // local header: version, flags, stored, time, date, crc, sizes, name length
        for (int field : {20, 0, 0, 0, 0x21})
            le(zip, quint32(field), 2);
        le(zip, crc, 4);
        le(zip, quint32(content.size()), 4);
        le(zip, quint32(content.size()), 4);
        le(zip, quint32(name.size()), 2);
        le(zip, 0, 2);
        zip += name;
        zip += content;
        le(directory, 0x02014b50, 4);
        for (int field : {20, 20, 0, 0, 0, 0x21})
            le(directory, quint32(field), 2);
        le(directory, crc, 4);
        le(directory, quint32(content.size()), 4);
        le(directory, quint32(content.size()), 4);
        le(directory, quint32(name.size()), 2);
        for (int field : {0, 0, 0, 0})
            le(directory, quint32(field), 2);
        le(directory, 0, 4);
        le(directory, offset, 4);
        directory += name;
    }
    quint32 const central = quint32(zip.size());
    zip += directory;
    le(zip, 0x06054b50, 4);
    for (int field : {0, 0, entries.size(), entries.size()})
        le(zip, quint32(field), 2);
    le(zip, quint32(directory.size()), 4);
    le(zip, central, 4);
    le(zip, 0, 2);
    return zip;
}

// A project as saved, whose one sequence holds a gap that ends before it starts: it loads, with a warning.
QByteArray projectWithABadGap()
{
    return storedZip({
        {"P.plx/index2.xml",
         "<?xml version=\"1.0\"?>\n<index type=\"bin\" name=\"P\"><children><child id=\"s1\" "
         "type=\"sequence\" name=\"Sequence 1\"/></children><metadata timeline_version=\"2\">"
         "<project_settings><timeline_view active_sequence_id=\"\" open_sequence_ids=\"\"/>"
         "<color_science_version color_science_id=\"3\"/></project_settings></metadata></index>\n"},
        {"P.plx/s1/index.xml",
         "<?xml version=\"1.0\"?>\n<index type=\"sequence\" name=\"Sequence 1\"><children><child "
         "id=\"v1\"/></children><metadata audio_layout=\"0\"/></index>\n"},
        {"P.plx/s1/v1/index.xml",
         "<?xml version=\"1.0\"?>\n<index type=\"sequence_track\"><children><child id=\"g1\" "
         "type=\"slug\" start=\"48\" end=\"24\"/></children><metadata track_type=\"0\" "
         "track_locked=\"false\"/></index>\n"},
    });
}

} // namespace

// SIGTERM while a box of the start is shown (the project given is a pipe, a killed save left a newer one
// beside it, or the project loads with a warning): the program ends with its normal shut-down, and the box
// answers nothing for the user. Without a display and on one.
TEST(PellixProStartupTest, ASigtermWhileAStartUpBoxIsShownEndsTheProgramAndAnswersNothing)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    pellix::test::XvfbDisplay xvfb;
    struct Platform
    {
        char const* name;
        bool onDisplay;
    };
    for (Platform const platform : {Platform{"offscreen", false}, Platform{"xcb", true}}) {
        SCOPED_TRACE(platform.name);
        if (platform.onDisplay && !xvfb.running()) {
            ADD_FAILURE() << "Xvfb cannot be started here";
            continue;
        }
        enum class Project
        {
            Pipe,
            NewerSave,
            BadGap
        };
        struct Case
        {
            char const* box;
            Project project;
        };
        for (Case const c :
             {Case{"Error Loading Project", Project::Pipe}, Case{"Newer Save Found", Project::NewerSave},
              Case{"Warning Loading Project", Project::BadGap}}) {
            SCOPED_TRACE(c.box);
            TemporaryHome home;
            QString const project = home.path() + "/P.plx";
            QString const newer = home.path() + "/.P.plx.saving-0a1b2c3d";
            QByteArray const older = "an older project";
            if (c.project == Project::NewerSave) {
                QFile file(project);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(older);
                file.close();
                QFile archive(newer);
                ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
                archive.write(storedZip({{"Project.xml", QByteArray()}}));
                archive.close();
                ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
                ASSERT_TRUE(archive.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                                QFileDevice::FileModificationTime));
            } else if (c.project == Project::BadGap) {
                QFile file(project);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(projectWithABadGap());
            } else {
                ASSERT_EQ(::mkfifo(QFile::encodeName(project).constData(), 0600), 0);
            }
            QString const dump = home.path() + "/ui.json";
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QT_QPA_PLATFORM", platform.name);
            if (platform.onDisplay)
                environment.insert("DISPLAY", QString::fromStdString(xvfb.display()));
            environment.insert("PELLIX_UI_DUMP", dump);
            QProcess program;
            program.setProcessEnvironment(environment);
            program.setProcessChannelMode(QProcess::MergedChannels);
            program.start(pellixProBinary(), {project});
            ASSERT_TRUE(program.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            while (readDump(dump).value("modal").toString() != c.box &&
                   program.state() == QProcess::Running && waited.elapsed() < 120000 * SlowFactor)
                program.waitForFinished(100);
            ASSERT_EQ(readDump(dump).value("modal").toString().toStdString(), c.box)
                << program.readAll().toStdString() << readLog(home.dataFolder()).toStdString();
            ::kill(pid_t(program.processId()), SIGTERM);
            bool const ended = program.waitForFinished(60000 * SlowFactor);
            if (!ended) {
                program.kill();
                program.waitForFinished(600000);
            }
            QString const log = readLog(home.dataFolder());
            ASSERT_TRUE(ended) << "still running a minute after the signal\n" << log.toStdString();
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
            EXPECT_EQ(log.count("Received signal 15"), 1) << log.toStdString();
            // Nothing was opened for the user: the project is not the last one opened.
            QSettings const preferences(home.dataFolder() + "/Preferences/Preferences.ini",
                                        QSettings::IniFormat);
            EXPECT_FALSE(preferences.value("project_io/recent_projects").toStringList().contains(project))
                << preferences.value("project_io/recent_projects").toStringList().join(',').toStdString();
            if (c.project == Project::Pipe) {
                EXPECT_TRUE(
                    log.contains(QString("Error Loading Project: The project \"%1\" cannot be opened: it is "
                                         "not a regular file.")
                                     .arg(project)))
                    << log.toStdString();
            }
            if (c.project == Project::BadGap) {
                QFile file(project);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), projectWithABadGap()) << "the project was written";
            }
            if (c.project == Project::NewerSave) {
                // Neither save was chosen: both stay as they were, for the user's next start.
                EXPECT_FALSE(log.contains("was left aside")) << log.toStdString();
                EXPECT_TRUE(QFileInfo::exists(newer));
                QFile file(project);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), older);
            }
        }
    }
}

namespace {

char const* const GpuStageVariable = "PELLIX_GPU_CHOICE_STAGE";

// The main window of one start of the journey: once built, it runs the stage and ends the event loop.
class GpuChoiceWindow : public TovaMainWindow
{
public:
    explicit GpuChoiceWindow(std::function<void(GpuChoiceWindow&)> stage) : m_stage(std::move(stage)) {}
    void init() override
    {
        TovaMainWindow::init();
        QTimer::singleShot(0, this, [this] {
            m_stage(*this);
            QCoreApplication::quit();
        });
    }

    // The step that, on the preferences dialog, clicks "System", hands the page over and leaves the dialog
    // by the button `leave`; `shown` tells whether the page came.
    static pellix::test::ModalScript::Step systemPage(std::function<void(ZarnTovaPreferencesIPSPage&)> look,
                                                      QString leave, bool& shown)
    {
        return [look, leave, &shown](QWidget* widget) {
            auto* const dialog = qobject_cast<ZarnTovaPreferencesDialog*>(widget);
            if (!dialog)
                return false;
            QListWidget* const names = dialog->tabList();
            QList<QListWidgetItem*> const system = names->findItems("System", Qt::MatchExactly);
            EXPECT_EQ(system.size(), 1);
            if (!system.isEmpty()) {
                names->scrollToItem(system.front());
                QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                                  names->visualItemRect(system.front()).center());
            }
            auto* const page =
                qobject_cast<ZarnTovaPreferencesIPSPage*>(dialog->pageStack()->currentWidget());
            EXPECT_TRUE(page) << "the System page is not shown";
            if (page) {
                shown = true;
                look(*page);
            }
            QAbstractButton* const button = pellix::test::findButton(dialog, leave);
            EXPECT_TRUE(button) << leave.toStdString();
            if (button)
                button->click();
            else
                dialog->reject();
            return true;
        };
    }

    // Edit > Preferences..., as the menu opens it; the script answers what it shows.
    void openPreferences() { getMenuBar()->preferencesAction->trigger(); }

private:
    std::function<void(GpuChoiceWindow&)> m_stage;
};

TOVA::ProcessingEngine runningEngine()
{
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    return context->clipContext ? TOVA::processingEngine(*context->clipContext) : TOVA::ProcessingEngine::Cpu;
}

// The warnings the status panel lists that hold the text.
QStringList panelWarnings(QString const& text)
{
    QStringList found;
    StatusPanelModel* const model = StatusPanelModel::instance();
    for (int i = 0; i < model->lineCount(); ++i)
        if (model->typeAt(i) == StatusPanelModel::Warning && model->textAt(i).contains(text))
            found << model->textAt(i).trimmed();
    return found;
}

QString const gpuDroppedText =
    "OpenCL image processing could not start: no OpenCL device was found, so frames are "
    "processed on the CPU. OpenCL is now off in the preferences; choose it again on "
    "their System page once a device works.";

void runGpuChoiceStage(QString const& stage)
{
    auto run = [](std::function<void(GpuChoiceWindow&)> body) {
        std::vector<std::string> arguments{"PellixPro"};
        std::vector<char*> argv{arguments[0].data(), nullptr};
        PellixProHooks hooks;
        hooks.createMainWindow = [&body] { return new GpuChoiceWindow(body); };
        EXPECT_EQ(pellixProMain(1, argv.data(), hooks), 0);
    };
    if (stage == "choose") {
        // OpenCL chosen with the driver's device, as the user does; OK asks for a restart.
        run([](GpuChoiceWindow& window) {
            pellix::test::ModalScript script;
            bool shown = false;
            script.then(GpuChoiceWindow::systemPage(
                [](ZarnTovaPreferencesIPSPage& page) {
                    QComboBox* const mode = page.modeBox();
                    mode->setCurrentIndex(mode->findText("OpenCL"));
                    EXPECT_EQ(page.deviceStack()->currentIndex(), 1);
                    ASSERT_FALSE(page.openCLCheckBoxes().isEmpty());
                    QCheckBox* const device = page.openCLCheckBoxes().front();
                    EXPECT_TRUE(device->isEnabled()) << "the driver's device is offered";
                    if (!device->isChecked())
                        QTest::mouseClick(device, Qt::LeftButton, {}, device->rect().center());
                    EXPECT_TRUE(device->isChecked());
                },
                "OK", shown));
            script.answer("Notification", "OK");
            window.openPreferences();
            EXPECT_TRUE(shown);
            EXPECT_TRUE(script.done());
            ASSERT_EQ(script.seen().size(), 1u);
            EXPECT_EQ(script.seen()[0].text,
                      "Pellix Pro needs to be restarted before these settings will take effect.");
        });
    } else if (stage == "restart") {
        // What was chosen runs, and the page shows it as chosen.
        run([](GpuChoiceWindow& window) {
            EXPECT_EQ(runningEngine(), TOVA::ProcessingEngine::OpenCL);
            pellix::test::ModalScript script;
            bool shown = false;
            script.then(GpuChoiceWindow::systemPage(
                [](ZarnTovaPreferencesIPSPage& page) {
                    EXPECT_EQ(page.modeBox()->currentText(), "OpenCL");
                    ASSERT_FALSE(page.openCLCheckBoxes().isEmpty());
                    EXPECT_TRUE(page.openCLCheckBoxes().front()->isChecked());
                },
                "Cancel", shown));
            window.openPreferences();
            EXPECT_TRUE(shown);
            EXPECT_TRUE(script.done());
            // The start's lines have reached the panel while the dialog was up.
            EXPECT_EQ(panelWarnings("image processing could not start"), QStringList());
        });
    } else if (stage == "gone") {
        // The driver is gone at this start: the panel says so, and the page shows what runs.
        run([](GpuChoiceWindow& window) {
            EXPECT_EQ(runningEngine(), TOVA::ProcessingEngine::Cpu);
            EXPECT_TRUE(
                QTest::qWaitFor([] { return !panelWarnings(gpuDroppedText).isEmpty(); }, 20000 * SlowFactor));
            EXPECT_EQ(panelWarnings(gpuDroppedText).join('|').toStdString(), gpuDroppedText.toStdString());
            pellix::test::ModalScript script;
            bool shown = false;
            script.then(GpuChoiceWindow::systemPage(
                [](ZarnTovaPreferencesIPSPage& page) {
                    EXPECT_EQ(page.modeBox()->currentText(), "Disable GPU");
                },
                "Cancel", shown));
            window.openPreferences();
            EXPECT_TRUE(shown);
            EXPECT_TRUE(script.done());
        });
    } else {
        ADD_FAILURE() << "no stage " << stage.toStdString();
    }
}

} // namespace

// OpenCL chosen on the System page and OK'd is what the next start, a fresh process over the same settings,
// processes frames with, and what its page shows; a start that finds no OpenCL device says so in the status
// panel and leaves the page and the file saying what runs.
TEST(PellixProStartupTest, ABackEndChosenOnTheSystemPageRunsAfterTheRestartOrIsTurnedOffSayingWhy)
{
    if (isStartupChild())
        return runGpuChoiceStage(qEnvironmentVariable(GpuStageVariable));
    OpenCL::Context probe;
    probe.initPreContextInfo(false);
    if (probe.devices().empty())
        GTEST_SKIP() << "the OpenCL driver lists no device";
    std::string const device = probe.devices().front().name;
    if (probe.devices().front().globalMemSize < (2048ull << 20))
        GTEST_SKIP() << "the driver's device is too small to be offered";
    TemporaryHome home;
    QString const noDriver = home.path() + "/no-opencl-driver";
    ASSERT_TRUE(QDir().mkpath(noDriver));
    QString const preferences = home.dataFolder() + "/Preferences/Preferences.ini";
    auto stored = [&preferences](char const* key) {
        return QSettings(preferences, QSettings::IniFormat).value(QString("image_processing/") + key);
    };
    auto freshLog = [&home] {
        for (QString const& file : logFiles(home.dataFolder()))
            QFile::remove(home.dataFolder() + "/Logs/" + file);
    };

    runCurrentCaseInChild({{GpuStageVariable, "choose"}});
    EXPECT_EQ(stored("open_cl_enabled").toString(), "true");
    EXPECT_EQ(stored("metal_enabled").toString(), "false");
    EXPECT_EQ(stored("open_cl_device_name0").toString().toStdString(), device);

    freshLog();
    runCurrentCaseInChild({{GpuStageVariable, "restart"}});
    QString log = readLog(home.dataFolder());
    EXPECT_TRUE(
        log.contains(QString("OpenCL image processing runs on %1, which is not a GPU: OpenCL GPU decode is "
                             "disabled.")
                         .arg(QString::fromStdString(device))) ||
        log.contains("All the selected OpenCL devices are GPU Decode capable") ||
        log.contains("Not all selected OpenCL devices are OpenCL GPU Decode capable"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("disabling OpenCL image processing")) << log.toStdString();
    EXPECT_EQ(stored("open_cl_enabled").toString(), "true");

    freshLog();
    runCurrentCaseInChild({{GpuStageVariable, "gone"}, {"OCL_ICD_VENDORS", noDriver}});
    EXPECT_TRUE(readLog(home.dataFolder()).contains(gpuDroppedText));
    EXPECT_EQ(stored("open_cl_enabled").toString(), "false");
    EXPECT_EQ(stored("metal_enabled").toString(), "false");
    // The device stays chosen for when the user turns OpenCL on again.
    EXPECT_EQ(stored("open_cl_device_name0").toString().toStdString(), device);
}
