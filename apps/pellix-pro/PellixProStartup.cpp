/*
 * Runs PellixPro from its first check to its exit status. A usage request or an unready clip
 * library ends it at once; otherwise process-wide settings come first, then the application
 * object, the folders, the logger and the window with its event loop. Exceptions from building or
 * running the window are caught in one place and told in the log, on the terminal descriptor kept
 * from before standard error was redirected, and in a box. Shut-down then takes down the window,
 * deferred deletes, pool and shared services, and the clip library once the application object is
 * gone.
 */
#include "PellixProStartup.h"
#include "CommandLineFile.h"

#include "QtMessageHandler.h"
#include "SysInfo.h"
#include "ZarnTovaStyle.h"

#include "core/ConsoleWindowModel.h"
#include "core/FileOutLogSink.h"
#include "core/Logger.h"
#include "core/ShutDownStep.h"
#include "core/StatusPanelModel.h"
#include "core/TerminationSignals.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "core/ZarnLocale.h"
#include "core/ZarnResources.h"
#include "decode/sdk/K7qSdkLoader.h"
#include "decode/sdk/Sdk.h"
#include "export/formats/ExportPresetXmlHooks.h"
#include "frames/TimelineContext.h"
#include "platform/avid/MediaProcessor.h"
#include "platform/os/AddressSpace.h"
#include "platform/os/FileHandover.h"
#include "platform/os/UsageRequest.h"
#include "platform/os/UsableCpuCount.h"
#include "platform/os/VOSFile.h"
#include "prefs/ZarnWebSiteHandler.h"
#include "prefs/update/UpdateInstaller.h"
#include "sidecar/VmkConfig.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "ui/app/MacCmdHBugEventFilter.h"
#include "ui/app/PlxApplication.h"
#include "ui/lut/LutGeneratorDialog.h"
#include "ui/mainwindow/TovaMainWindow.h"
#include "ui/widgets/FoldingPanel.h"
#include "ui/widgets/StartupFolders.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QThreadPool>

#include <boost/shared_ptr.hpp>
#include <boost/thread/exceptions.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace {

// Deleter for log sinks that are singletons: the logger holds them by shared_ptr, and dropping the
// last reference must not delete what instance() hands out.
struct NoDelete
{
    void operator()(void const*) const {}
};

// Only the soft limit changes; the hard one is written back as read. If either call fails, the
// warning is given and the start goes on.
void raiseOpenFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = openFileSoftLimit(limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0)
            return;
    }
    qWarning("ERROR SETTING RLIMIT");
}

void setLibraryPaths()
{
    // Qt's own plug-in folders stay first: without them the platform plug-in is not found.
    QStringList paths = QCoreApplication::libraryPaths();
    paths << ZarnApplication::platformPath("/Library/Application Support/zarn/Frameworks")
          << ZarnApplication::platformPath("/Library/Application Support/zarn/plugins");
    QCoreApplication::setLibraryPaths(paths);
}

void addApplicationFonts()
{
    for (char const* font : {":/fonts/stonesans_semibold", ":/fonts/basic_commercial_light",
                             ":/fonts/basic_commercial_bold", ":/fonts/basic_commercial_roman",
                             ":/fonts/basic_commercial_black", ":/fonts/Arial", ":/fonts/helvetica_neuel_cn"})
        QFontDatabase::addApplicationFont(font);
}

void reportFatal(char const* text)
{
    Logger::Instance().sendException(text, false);
    Logger::Instance().log(3, "%s", text);
}

// What ended the program, in the user's words: a failed allocation and a thread that could not start say so.
QString fatalCause(std::exception const& e)
{
    if (dynamic_cast<std::bad_alloc const*>(&e))
        return QStringLiteral("there is not enough memory (%1)").arg(QString::fromLocal8Bit(e.what()));
    // std::thread reports a thread the system refuses as a std::system_error with this code, while
    // Boost has a type of its own. Other errors fall through to their plain text.
    auto const* system = dynamic_cast<std::system_error const*>(&e);
    if (dynamic_cast<boost::thread_resource_error const*>(&e) ||
        (system && system->code() == std::errc::resource_unavailable_try_again))
        return QStringLiteral("a thread could not start (%1)").arg(QString::fromLocal8Bit(e.what()));
    return QString::fromLocal8Bit(e.what());
}

// Qt's widgets cannot unwind a failed allocation: one while the window is made leaves objects that crash as
// they go. Until the window stands, a failed allocation ends the start at once, said on the terminal and in
// the log folder's standard error, with plain writes: no lock another thread may hold, no allocation.
class StartShortOfMemory
{
public:
    // operator new calls the handler when it finds no memory. As endTheStart never returns, no
    // bad_alloc is thrown into Qt's code while this object lives; the destructor puts the previous
    // handler back.
    explicit StartShortOfMemory(int terminal) : m_previous(std::set_new_handler(&endTheStart))
    {
        s_terminal.store(terminal);
    }
    ~StartShortOfMemory() { std::set_new_handler(m_previous); }
    StartShortOfMemory(StartShortOfMemory const&) = delete;
    StartShortOfMemory& operator=(StartShortOfMemory const&) = delete;

    [[noreturn]] static void endTheStart()
    {
        // The first thread to fail writes the message and exits. Another that fails meanwhile
        // waits here until _Exit ends it, so the text appears once; returning would make operator
        // new try again.
        static std::atomic_flag ending = ATOMIC_FLAG_INIT;
        if (ending.test_and_set())
            for (;;)
                ::pause();
        static char const text[] = "PELLIX Pro could not start: there is not enough memory (std::bad_alloc)\n";
        int const terminal = s_terminal.load();
        if (terminal >= 0)
            (void)!::write(terminal, text, sizeof text - 1);
        // Left out when the terminal descriptor is standard error itself, which would show the
        // text twice.
        if (terminal != STDERR_FILENO)
            (void)!::write(STDERR_FILENO, text, sizeof text - 1);
        // _Exit runs neither destructors nor atexit functions such as runLeaks, so the half-made
        // window is not taken apart.
        std::_Exit(1);
    }

private:
    // Static because a new handler takes no arguments, atomic because any thread may run it; -1
    // means there is no terminal descriptor.
    static inline std::atomic<int> s_terminal{-1};
    std::new_handler m_previous;
};

void requireRoomForTheWindow()
{
    // Without a figure for the space left the check passes. The shift by 20 turns bytes into MB,
    // rounding down: 536870912 becomes 512. The exception is caught in pellixProMain while started
    // is false, so it is told as a failed start.
    std::optional<std::size_t> const left = zarn::os::addressSpaceLeft();
    std::size_t const needed = zarn::os::addressSpaceForAWindow(zarn::os::usableCpuCount());
    if (left && *left < needed)
        throw std::runtime_error(QStringLiteral("there is not enough memory: the address space left (%1 MB) is "
                                                "under the %2 MB its window takes")
                                     .arg(*left >> 20)
                                     .arg(needed >> 20)
                                     .toStdString());
}

// Said where the user sees it: standard error as the program found it (the terminal's, before the log
// folder took it over) and, where a user sees the screen, a box. Best effort: memory may be short.
void tellFatal(int terminal, QString const& text, bool started)
{
    QByteArray const line = text.toLocal8Bit() + '\n';
    if (terminal >= 0)
        (void)!::write(terminal, line.constData(), std::size_t(line.size()));
    QString const platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    // The line is already written, so a box that cannot be made is given up. tellFatal runs inside
    // a catch handler, and an exception leaving it would skip the shut-down steps.
    try {
        TovaMessageBox box(
            text, started ? QStringLiteral("PELLIX Pro") : QStringLiteral("Error Starting PELLIX Pro"),
            nullptr);
        box.exec();
    } catch (...) {
    }
}

} // namespace

rlim_t openFileSoftLimit(rlim_t hardLimit)
{
    // A hard limit of 4096 gives 4096, one of 1048576 gives 10240. RLIM_INFINITY is tested by
    // name, so the result does not rest on its numeric value.
    rlim_t const wanted = 10240;
    return hardLimit == RLIM_INFINITY || hardLimit > wanted ? wanted : hardLimit;
}

QString scanCommandLine(QStringList const& arguments, Application* application)
{
    QString fileToOpen;
    if (arguments.size() < 2)
        return fileToOpen;
    // A later file replaces an earlier one: "a.K7Q --q b.plx" gives b.plx and, with an
    // application, switches collapsing off. The size test keeps a bare "--" from being indexed
    // past its end.
    for (int i = 1; i < arguments.size(); ++i) {
        QString const& argument = arguments[i];
        if (argument.startsWith("--")) {
            if (argument.size() > 2 && argument[2] == 'q' && application)
                application->collapseRepeatedMessages = false;
        } else {
            fileToOpen = argument;
        }
    }
    return fileToOpen;
}

void setLionFullscreen(TovaMainWindow*) {}

// Installed only once the logger has its sinks, since it reports through them. Unlike _Exit,
// std::exit still runs the atexit functions.
void convertUnexpected()
{
    reportFatal("Fatal Exception: Closing 2");
    std::exit(-1);
}

void runLeaks()
{
    char const* const value = std::getenv("RUN_LEAKS_ON_EXIT");
    if (!value || std::string(value) != "1")
        return;
    std::printf("Running leaks tool\n");
    // Flushed so that this line comes out before anything the child writes.
    std::fflush(stdout);
    char const* const checker = "/usr/bin/leaks";
    if (::access(checker, X_OK) != 0)
        return;
    std::string const pid = std::to_string(::getpid());
    char* const argv[] = {const_cast<char*>(checker), const_cast<char*>(pid.c_str()), nullptr};
    pid_t child = 0;
    // Waiting keeps this process alive while the checker, which was given its process id, examines
    // it.
    if (::posix_spawn(&child, checker, nullptr, nullptr, argv, environ) == 0)
        ::waitpid(child, nullptr, 0);
}

int pellixProMain(int argc, char** argv, PellixProHooks const& hooks)
{
    if (zarn::os::asksForUsage(argc, argv)) {
        std::fputs("usage: PellixPro [--q] [FILE]\n"
                   "  FILE   a K7Q clip (.K7Q) or a project (.plx) to open\n"
                   "  --q    log every repeated message, not only its first\n"
                   "  --help this text\n",
                   stdout);
        return 0;
    }
    // Declared outside the application's block, so the loader outlives the application object and
    // still exists when FinalizeSdk runs.
    K7qSdkLoader const loader;
    if (loader.status() != 0)
        return loader.reportFailure();

    raiseOpenFileLimit();
    VmkConfig::setCreator(SysInfo::GetSystemInformation());
    VmkLookPresetSidecar::install();
    ExportPresetXmlHooks::install();
    LutGeneratorDialog::registerHooks();
    ZarnWebSiteHandler::initialize();
    MediaProcessor::initialize(nullptr);
    // Qt wants this attribute set before the application object is made. The style may be set
    // early too; QApplication takes ownership of it, so it is not deleted here.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setStyle(new ZarnTovaStyle);
    qputenv("QT_MAC_USE_CHILDWINDOWS", "1");
    setLibraryPaths();

    int exitCode = 0;
    {
        PlxApplication app(argc, argv);
        // Without a display a signal is the only way to end the program: let it run the normal shut-down.
        TerminationSignals const terminationSignals;
        QString fileToOpen = scanCommandLine(QCoreApplication::arguments(), &app);
        QCoreApplication::setOrganizationName("zarn");
        QCoreApplication::setOrganizationDomain("zarn.com");
        QCoreApplication::setApplicationName("Pellix");
        QCoreApplication::setApplicationVersion("60.24");
        ZarnLocale::InitWithCLocale();
        ZarnResourcesInit();
        TovaApplicationStyle::apply(app);

        QString const logFolder = QDir::toNativeSeparators(ZarnApplication::appSettingsPath() + "/Logs/");
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        // A failure here skips logging and the window, but the service shut-down and FinalizeSdk
        // at the end still run, and the status is 1.
        if (!StartupFolders::makeOrReport(
                {logFolder, ZarnApplication::appPreferencesDir(), ZarnApplication::appOpenCLSrcDir()},
                QStringLiteral("PELLIX Pro"), QStringLiteral("Error Starting PELLIX Pro")))
            exitCode = 1;
        if (exitCode == 0) {
            // Said here, where standard error is still the terminal's; the log says it again.
            StartupFolders::reportUnusableSettings(TovaSettings::App_Preferences_Path,
                                                   QStringLiteral("PELLIX Pro"));
            // The log cleanup counts only "PLX-" files; this one is replaced on every start. The terminal's
            // standard error is kept for a start that cannot go on.
            int const terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
            // From here on standard error is this file, and the copy above is the way to the
            // terminal. The copy is numbered 3 or higher, or is -1 when it could not be made,
            // which its users test for.
            VOS::freopen(logFolder + "stderr.txt", QString("w"), stderr);

            initLoggingDefaults(logFolder.toStdString(), "PLX-", 8);
            Logger& logger = Logger::Instance();
            logger.addSink(boost::shared_ptr<LogSink>(StatusPanelModel::instance(), NoDelete()));
            logger.addSink(boost::shared_ptr<LogSink>(ConsoleWindowModel::instance(), NoDelete()));
            qInstallMessageHandler(qDebugOutputHandler);

            logger.log(5, "%s", SysInfo::GetSystemInformation().toLocal8Bit().constData());
            logger.log(5, "%s", SysInfo::GetOSInformation().toLocal8Bit().constData());
            logger.log(5, "Using K7QSDK version %s", K7QSDK::GetSdkVersion());
            logger.log(5, "Using Qt version %s, compiled against %s", qVersion(), QT_VERSION_STR);

            // An update cut off by a kill or a crash is finished or undone before anything of it is used.
            UpdateInstaller::recoverInterruptedInstall(UpdateInstaller::installedBundlePath());
            std::set_terminate(convertUnexpected);
            addApplicationFonts();
            FoldingPanelWindowUtilities::setAttributesHook(
                [](QWidget* window) { MacCmdHBugEventFilter::install(window); });
            // Files handed over while the program runs (by the player and the launcher) come in here.
            zarn::os::FileHandoverListener handover(QStringLiteral("PellixPro"), &app);
            // The listener's name has to equal plxExecutable, which the launcher gives as the
            // target of its delivery. A start without a listener goes on with a warning.
            if (!handover.listen())
                logger.log(4, "WARNING: no hand-over listener: %s", handover.errorString().toLocal8Bit().constData());

            // Held outside the try block, so that after an exception in init() or the event loop
            // the window is still taken down by the shut-down step below and not by unwinding.
            std::unique_ptr<TovaMainWindow> window;
            bool started = false;
            app.setStarting(true);
            // Held by pointer so that it can go before the event loop starts: the special handling
            // of failed allocations covers the start only.
            auto shortOfMemory = std::make_unique<StartShortOfMemory>(terminal);
            try {
                StockThumbnailFactory::initMusicImage();
                requireRoomForTheWindow();
                window.reset(hooks.createMainWindow ? hooks.createMainWindow() : new TovaMainWindow);
                setLionFullscreen(window.get());
                window->init();
                window->activateWindow();
                window->raise();
                // A file the application was asked to open during the start wins over the command
                // line and is not put to accept(). The command-line file is checked by its raw
                // bytes, while its decoded name is what gets opened.
                if (!app.lastFileOpened().isEmpty())
                    fileToOpen = app.lastFileOpened();
                else if (!fileToOpen.isEmpty() &&
                         !CommandLineFile::accept(CommandLineFile::lastFileArgument(argc, argv),
                                                  window.get()))
                    fileToOpen.clear();
                if (!fileToOpen.isEmpty())
                    app.openFile(fileToOpen);
                started = true;
                shortOfMemory.reset();
                app.setStarting(false);
                exitCode = terminationSignals.exec();
            } catch (std::exception const& e) {
                // Qt's own checks throw past its half-made objects too.
                if (!started && dynamic_cast<std::bad_alloc const*>(&e))
                    StartShortOfMemory::endTheStart();
                reportFatal(e.what());
                tellFatal(terminal,
                          (started ? QStringLiteral("PELLIX Pro has to close: %1")
                                   : QStringLiteral("PELLIX Pro could not start: %1"))
                              .arg(fatalCause(e)),
                          started);
                exitCode = 1;
            } catch (...) {
                reportFatal("Fatal Exception: Closing 1");
                tellFatal(terminal,
                          started ? QStringLiteral("PELLIX Pro has to close after an unknown fault")
                                  : QStringLiteral("PELLIX Pro could not start: an unknown fault"),
                          started);
                exitCode = 1;
            }
            if (terminal >= 0)
                ::close(terminal);
            // Reached after a normal end and after a caught exception alike. Left to the
            // unique_ptr, the window would go only after the two steps below, which deal with what
            // it leaves behind.
            ShutDownStep::run("the main window", [&] { window.reset(); });
            // What the window's parts handed to a deferred delete as they went: no event loop runs it now.
            ShutDownStep::run("the deferred deletes",
                              [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
            // Loads the window started on the global pool finish, and its idle threads go with them.
            ShutDownStep::run("the shared thread pool", [] { QThreadPool::globalInstance()->waitForDone(); });
        }
        // These steps also run when the folders could not be made. The application object still
        // exists here.
        ShutDownStep::run("analytics", [] { Logger::Instance().cleanupAnalytics(); });
        ShutDownStep::run("the web site handler", [] { ZarnWebSiteHandler::deinitialize(); });
        ShutDownStep::run("the decoding and processing context", [] { TimelineContext::shared()->shutdown(); });
    }
    // Comes after the block that holds the application object and the window, so the library is
    // finalized when both are gone.
    ShutDownStep::run("the raw-clip library", [] { K7QSDK::FinalizeSdk(); });
    return exitCode;
}
