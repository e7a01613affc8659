/*
 * Takes the player from process start to exit code. `zarnPlayerMain` answers a usage request,
 * raises the open-file limit, loads the decoding SDK and makes the folders; `runPlayer` then sets
 * up statistics and logging, opens the window and runs the event loop. Shut-down goes in reverse:
 * the window, the timeline context, the application object and last the SDK. Much of the order is
 * binding, as Qt attributes, program names and the preferences path have to be set before the code
 * that depends on them.
 */
#include "apps/zarn-player/ZarnPlayerStartup.h"

#include "apps/zarn-player/SAApplication.h"
#include "apps/zarn-player/VideoPlayerAppWindow.h"
#include "apps/zarn-player/ZarnTovaStyle.h"
#include "core/AnalyticsUtils.h"
#include "core/Logger.h"
#include "core/SettingsFile.h"
#include "core/TerminationSignals.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "core/ZarnLocale.h"
#include "core/ZarnResources.h"
#include "decode/sdk/K7qSdkLoader.h"
#include "decode/sdk/Sdk.h"
#include "frames/TimelineContext.h"
#include "platform/os/FileHandover.h"
#include "platform/os/UsageRequest.h"
#include "platform/os/UserSettingsPath.h"
#include "prefs/ZarnTovaPreferences.h"
#include "prefs/ZarnVersion.h"
#include "prefs/update/UpdateInstaller.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "ui/widgets/StartupFolders.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>

namespace {

constexpr rlim_t kOpenFileLimit = 10240;
// The usage-statistics property of the player.
char const* const kPropertyId = "UA-60024-2";

char const* const kWordSize = sizeof(void*) == 8 ? "64" : "32";
#ifdef NDEBUG
char const* const kBuildKind = "Release";
#else
char const* const kBuildKind = "Debug";
#endif
char const* const kDistribution = "Public";
char const* const kPlatform = "Linux";

// Raises only the soft limit, which a process may do up to its hard limit without special rights.
// If the limit cannot be read or set, the player starts with the one it has.
void raiseOpenFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    limit.rlim_cur = playerOpenFileLimit(limit.rlim_cur, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
}

void startUsageStatistics()
{
    std::string const userAgent = AnalyticsUtils::getUserAgent("ZARN PLAYER");
    // The store Qt keeps per organisation and program, through the same check as every settings file.
    SettingsFile native(zarn::os::userSettingsPath(QSettings::NativeFormat));
    native.beginGroup(QStringLiteral("analytics"));
    // The first run finds no stored id and takes the new one passed as default. Writing the result
    // back makes later runs find the same id.
    QString const clientId = native
                                 .value(QStringLiteral("analytics_client_id"),
                                        QString::fromStdString(AnalyticsUtils::newClientId()))
                                 .toString();
    native.setValue(QStringLiteral("analytics_client_id"), clientId);
    native.endGroup();
    native.sync();
    QString const language = QLocale::languageToString(QLocale().language());
    QRect const screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    Logger& logger = Logger::Instance();
    // `QRect::right()` is `left + width - 1`, so a screen 1920 wide ends at 1919 and the 1 brings
    // it back to 1920. Without a screen the empty rectangle gives 0 by 0.
    logger.setupAnalytics(kPropertyId, clientId.toStdString(), userAgent, language.toStdString(),
                          screen.right() - screen.left() + 1, screen.bottom() - screen.top() + 1);
    logger.startAnalyticsSession();
}

QtMessageHandler previousMessageHandler = nullptr;
std::atomic<bool> soundOffReported{false};

// The viewer's shutter sound asks Qt's sound back end for a server at start; without one the back end
// warns on every attempt. The user hears of it once, in the log.
void playerMessageHandler(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (message.startsWith(QLatin1String("PulseAudioService:"))) {
        // `exchange` returns the old value, so only the first caller sees false and logs, even
        // when messages come from several threads at once. The later ones are swallowed.
        if (!soundOffReported.exchange(true))
            Logger::Instance().log(Logger::LevelWarning, "Sound is off: no sound server answers (%s)",
                                   message.toLocal8Bit().constData());
        return;
    }
    // The handler is already active before `previousMessageHandler` has been assigned, so a
    // message from another thread can still find it null.
    if (previousMessageHandler != nullptr)
        previousMessageHandler(type, context, message);
}

// The player once its folders are there: logging, the window, its event loop and the window's shut-down.
int runPlayer(SAApplication& app, TerminationSignals const& terminationSignals, QString const& logFolder)
{
    // Needs the organisation and program names, since the path of the native store is built from
    // them; `zarnPlayerMain` sets them beforehand.
    startUsageStatistics();

    initLoggingDefaults(logFolder.toUtf8().toStdString(), "ZVP-", 8);
    char const* const version = ZarnVersion::fullVersionString();
    QString const banner =
        QStringLiteral("ZARN PLAYER %1 %2 %3bit %4 %5\n")
            .arg(QString::fromUtf8(version ? version : ""), QLatin1String(kPlatform),
                 QLatin1String(kWordSize), QLatin1String(kDistribution), QLatin1String(kBuildKind));
    Logger::Instance().log(5, "%s", banner.toLocal8Bit().constData());
    // The returned handler is kept for two uses: other messages are passed on to it, and it is put
    // back before this function returns.
    previousMessageHandler = qInstallMessageHandler(playerMessageHandler);
    // An update cut off by a kill or a crash is finished or undone before anything of it is used.
    UpdateInstaller::recoverInterruptedInstall(UpdateInstaller::installedBundlePath());

    QApplication::setStyle(new ZarnTovaStyle);
    QStringList const arguments = QCoreApplication::arguments();
    // Argument 0 is the program, so the clip is argument 1. Without one the path stays empty, and
    // `loadFile` is still called with it.
    QString const fileToOpen = arguments.size() >= 2 ? arguments.at(1) : QString();
    if (arguments.size() > 2) {
        // The window plays one clip: the others are named, not dropped without a word.
        QStringList const rest = arguments.mid(2);
        // With the clips a, b and c this reads "a is opened; 2 more are not: b, c"; with a and b
        // it ends "1 more is not: b".
        QString const text =
            QStringLiteral("ZARN PLAYER plays one clip at a time: %1 is opened; %2 more %3 not: %4")
                .arg(fileToOpen)
                .arg(rest.size())
                .arg(rest.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                     rest.join(QStringLiteral(", ")));
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        Logger::Instance().log(Logger::LevelWarning, "%s", text.toLocal8Bit().constData());
    }
    app.setStyleSheet(ZarnResourcesLoadStylesheet());
    ZarnLocale::InitWithCLocale();
    // Set before the two checks below, which both work on this path.
    TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
    QString const unusable = StartupFolders::reportUnusableSettings(TovaSettings::App_Preferences_Path,
                                                                    QStringLiteral("ZARN PLAYER"));
    if (!unusable.isEmpty())
        Logger::Instance().log(Logger::LevelSevere, "%s", unusable.toLocal8Bit().constData());
    // The window's first writes (recent clips, modes) rewrite the file whole: a damaged one is kept
    // first.
    ZarnTovaPreferences::keepCopyIfDamaged(TovaSettings::App_Preferences_Path);

    auto* const window = new VideoPlayerAppWindow;
    QObject::connect(&app, &SAApplication::fileOpenEvent, window, &VideoPlayerAppWindow::loadFile);
    // Files handed over while the player runs (the launcher's) come in here.
    zarn::os::FileHandoverListener handover(QStringLiteral("ZarnPlayer"), &app);
    // A listener that cannot start costs only the hand-over: the player logs it and goes on.
    if (!handover.listen())
        Logger::Instance().log(4, "WARNING: no hand-over listener: %s",
                               handover.errorString().toLocal8Bit().constData());
    window->show();
    window->loadFile(fileToOpen);
    int const exitCode = terminationSignals.exec();

    // The viewer draws on threads of its own from the context's frames: it goes before the context does.
    delete window;
    TimelineContext::shared()->shutdown();
    Logger::Instance().endAnalyticsSession();
    qInstallMessageHandler(previousMessageHandler);
    return exitCode;
}

} // namespace

// Never lowers a limit. With 10240 as the goal, a soft limit of 1024 becomes 4096 under a hard
// limit of 4096 and 10240 under a larger or unlimited one, while 65536 stays as it is.
rlim_t playerOpenFileLimit(rlim_t current, rlim_t hardLimit)
{
    if (current != RLIM_INFINITY && current >= kOpenFileLimit)
        return current;
    if (current == RLIM_INFINITY)
        return current;
    return hardLimit != RLIM_INFINITY && hardLimit < kOpenFileLimit ? hardLimit : kOpenFileLimit;
}

void installPlayerHooks()
{
    VmkLookPresetSidecar::install();
}

int zarnPlayerMain(int argc, char** argv)
{
    // Answered first, so that asking for help needs neither the SDK nor a display and creates no
    // folders.
    if (zarn::os::asksForUsage(argc, argv)) {
        std::fputs("usage: ZarnPlayer [CLIP]\n"
                   "  CLIP   a clip to play (one at a time)\n"
                   "  --help this text\n",
                   stdout);
        return 0;
    }
    raiseOpenFileLimit();
    // Declared outside the block below, so the loader is still there when `FinalizeSdk` runs after
    // the application is gone. A load failure ends the program before any Qt object is made.
    K7qSdkLoader const loader;
    if (loader.status() != 0)
        return loader.reportFailure();
    installPlayerHooks();
    ZarnResourcesInit();
    // Qt takes this attribute into account only when it is set before the application object is
    // created.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);

    int exitCode = 0;
    {
        // The block ends the application's life before the SDK is finalised. `terminationSignals`
        // is declared after `app` and is therefore destroyed before it.
        SAApplication app(argc, argv);
        TerminationSignals const terminationSignals;
        QCoreApplication::setOrganizationName(QStringLiteral("zarn"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("zarn.com"));
        QCoreApplication::setApplicationName(QStringLiteral("ZARN PLAYER"));
        QCoreApplication::setApplicationVersion(QStringLiteral("60.24"));

        QString const logFolder = QDir::toNativeSeparators(ZarnApplication::appSettingsPath() + "/Logs/");
        // Without its folders the player does not start: the exit code is 1, but the application
        // and the SDK are still taken down in the usual order.
        if (!StartupFolders::makeOrReport({logFolder, ZarnApplication::appPreferencesDir()},
                                          QStringLiteral("ZARN PLAYER"),
                                          QStringLiteral("Error Starting ZARN PLAYER")))
            exitCode = 1;
        else
            exitCode = runPlayer(app, terminationSignals, logFolder);
    }
    K7QSDK::FinalizeSdk();
    return exitCode;
}
