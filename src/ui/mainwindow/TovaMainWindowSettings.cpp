// The window's life after construction: start-up, layout saving, close and quit, the consent answers,
// updates and the one-time copy of the older preferences store.
#include "core/SettingsFile.h"
#include "platform/os/UserSettingsPath.h"
#include "ui/mainwindow/SidecarsNotWritten.h"
#include "ui/mainwindow/TovaMainWindow.h"
#include "ui/widgets/ScreenFit.h"

#include "core/ShutDownStep.h"
#include "core/TerminationSignals.h"
#include "prefs/reader/PreferenceReader.h"

#include "camera/stream/StreamServer.h"
#include "clip/AutoSaveVmkManager.h"
#include "core/AnalyticsUtils.h"
#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "core/ZarnApplication.h"
#include "prefs/PluginManager.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "prefs/ZarnVersion.h"
#include "prefs/keys/ZarnPreferenceKeys.h"
#include "ui/app/ConsoleWindow.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/mainwindow/LeftPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/prefs/UpdateChecker.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"
#include "ui/viewer/VideoWindow.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QThread>

namespace {

// Copies every key and group of the old store into the new one, at the current group of both.
void migrateV1PrefsToV2(QSettings& oldStore, QSettings& newStore)
{
    for (QString const& key : oldStore.childKeys())
        newStore.setValue(key, oldStore.value(key));
    for (QString const& group : oldStore.childGroups()) {
        oldStore.beginGroup(group);
        newStore.beginGroup(group);
        migrateV1PrefsToV2(oldStore, newStore);
        newStore.endGroup();
        oldStore.endGroup();
    }
}

} // namespace

void TovaMainWindow::migratePreferences()
{
    QString const path = ZarnApplication::appPreferencesPath();
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    SettingsFile oldStore(zarn::os::userSettingsPath(QSettings::NativeFormat));
    if (!oldStore.refusal().isEmpty())
        Logger::Instance().log(Logger::LevelWarning, "The older preferences are not taken over: %s",
                               oldStore.refusal().toUtf8().constData());
    if (oldStore.allKeys().isEmpty())
        return;
    {
        TovaSettings newStore;
        migrateV1PrefsToV2(oldStore, newStore);
        newStore.sync();
        if (newStore.status() != QSettings::NoError) {
            // The copy is the only one until it is on disk: the old store stays.
            Logger::Instance().log(4, "Could not write the preferences file %s",
                                   path.toLocal8Bit().constData());
            return;
        }
    }
    // Only the older store goes; should both name one file, nothing is cleared.
    if (QFileInfo(oldStore.path()).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
        oldStore.clear();
        oldStore.sync();
    }
}

void TovaMainWindow::init()
{
    settings.beginGroup("window");
    settings.beginGroup("mainwindow");
    int const state = PreferenceReader(settings).readInt(QStringLiteral("fullscreen_state"), 0);
    settings.endGroup();
    settings.endGroup();

    loadSettings(settings, workspaceName(ModeMotion));
    if (state == 1 || state == 2) {
        fullscreenState = state - 1;
        toggleFullscreenMode();
    }
    // The stored or default size is the area's: with the window manager's frame around it, or from a larger
    // screen, it would reach past the edges.
    ScreenFit::install(this);
    show();
    loadAfterShowSettings(settings, workspaceName(ModeMotion));
    m_console->loadPanelStateTracker(m_console->pos());

    settings.beginGroup("application_workspace");
    int const workspace = PreferenceReader(settings).readInt(QStringLiteral("workspace"), 0);
    settings.endGroup();
    switch (workspace) {
    case WorkspaceMotion:
        motionWorkspaceAction()->trigger();
        // The tab bar already stands on tab 0, so the action changes no tab.
        doModeTabChange(ModeMotion);
        break;
    case WorkspaceStills:
        stillsWorkspaceAction()->trigger();
        break;
    case WorkspaceTranscode:
        transcodeWorkspaceAction()->trigger();
        break;
    default:
        break;
    }
    startUiDump();
}

void TovaMainWindow::deinit()
{
    saveSettings();
}

void TovaMainWindow::loadSettings(QSettings& store, QString const& group)
{
    ZarnWorkspace::MainWindow::loadSettings(store, group);
    if (leftPanel != nullptr) {
        store.beginGroup(group);
        PreferenceReader const reader(store);
        leftPanel->setExpandedWithoutUpdate(reader.readBool(QStringLiteral("left_panel_expanded"), false));
        leftPanel->setSidebarWidth(reader.readInt(QStringLiteral("left_panel_sidebar_width"), 0));
        store.endGroup();
    }
    loadPlugins();
}

void TovaMainWindow::loadPlugins()
{
    // Every mode switch comes here: the plug-ins load once a run, and the update question is asked once.
    if (m_pluginsLoaded || !pluginManager)
        return;
    m_pluginsLoaded = true;
    bool newerApplication = false;
    bool packageNeedsUpdate = false;
    bool userNeedsUpdate = false;
    std::string const userFolder = (ZarnApplication::appSettingsPath() + "/Plugins/").toStdString();
    pluginManager->loadAll(ZarnApplication::appPluginsPath().toStdString(), newerApplication,
                           packageNeedsUpdate);
    pluginManager->loadAll(userFolder, newerApplication, userNeedsUpdate);
    if ((packageNeedsUpdate || userNeedsUpdate) && ZarnVersion::getFeedType() != 0 && pluginUpdateQuestion &&
        !m_pluginUpdateAsked) {
        m_pluginUpdateAsked = true;
        pluginUpdateQuestion->show();
    }
    pluginManager->setPluginInstallFolder(userFolder);
}

void TovaMainWindow::saveSettings(QSettings& store, QString const& group)
{
    if (resettingLayout)
        return;
    settings.beginGroup("window");
    settings.beginGroup("mainwindow");
    settings.setValue("fullscreen_state", fullscreenState);
    settings.endGroup();
    settings.endGroup();

    int workspace = WorkspaceMotion;
    if (motionWorkspaceAction()->isChecked())
        workspace = WorkspaceMotion;
    else if (stillsWorkspaceAction()->isChecked())
        workspace = WorkspaceStills;
    else if (transcodeWorkspaceAction()->isChecked())
        workspace = WorkspaceTranscode;
    settings.beginGroup("application_workspace");
    settings.setValue("workspace", workspace);
    settings.endGroup();

    ZarnWorkspace::MainWindow::saveSettings(store, group);
    if (leftPanel != nullptr) {
        store.beginGroup(group);
        store.setValue(QStringLiteral("left_panel_expanded"), leftPanel->isExpanded());
        store.setValue(QStringLiteral("left_panel_sidebar_width"), leftPanel->getSidebarWidth());
        store.endGroup();
    }
}

void TovaMainWindow::saveSettings()
{
    saveSettings(settings, workspaceName(modeSettings));
}

void TovaMainWindow::resizeEvent(QResizeEvent* event)
{
    settingsSaveTimer.start();
    ZarnWorkspace::MainWindow::resizeEvent(event);
}

void TovaMainWindow::showEvent(QShowEvent* event)
{
    ZarnWorkspace::MainWindow::showEvent(event);
    // A change of window flags hides and shows the window again; the server keeps running across it.
    if (streamServer && !m_streamServerStarted) {
        m_streamServerStarted = true;
        streamServer->start();
    }
}

bool TovaMainWindow::nativeEvent(QByteArray const&, void*, long*)
{
    return false;
}

void TovaMainWindow::closeEvent(QCloseEvent* event)
{
    if (closing)
        return;
    // The close button and the window manager's keys take no focus from a field: what it holds is committed
    // before anything asks whether the project is modified.
    SpinBoxEventFilter::commitFocusedField();
    bool cancelJobs = false;
    if (batchList && batchList->getNumberOfBatchJobs() > 0) {
        TovaYesNoMessageBox question(tr("Do you wish to cancel export job(s)?"), tr("Cancel Export"));
        if (question.exec() != 1) {
            Logger::Instance().log(5, "Ignoring Close Event ... ");
            event->ignore();
            return;
        }
        cancelJobs = true;
    }
    // A modified project is offered for saving also when exports are cancelled, and before they are, so
    // that cancelling that question leaves both the project and the exports as they were.
    if (preferences && preferences->getGeneralSettings()->isPromptForSaveOnExitEnabled() && projectManager &&
        !projectManager->closeForExit()) {
        Logger::Instance().log(5, "Ignoring Close Event ... ");
        event->ignore();
        return;
    }
    // A grade whose sidecar could not be written lives only in this session; the last edits are written
    // first.
    if (!quitWithoutSidecarsNotWritten(this)) {
        Logger::Instance().log(5, "Ignoring Close Event ... ");
        event->ignore();
        return;
    }
    if (cancelJobs) {
        hide();
        batchList->abortAndClearJobs(true);
        QThread::sleep(2);
    }

    closing = true;
    if (streamServer) {
        ShutDownStep::run("the stream server", [this] {
            streamServer->stop();
            delete streamServer;
            streamServer = nullptr;
        });
    }
    ShutDownStep::run("saving the window's settings", [this] {
        saveSettings();
        settings.sync();
    });
    tellIfPreferencesWereNotSaved();
    if (videoWindow && !isAncestorOf(videoWindow))
        videoWindow->window()->close();
    Logger::Instance().log(5, "Closing App ... ");
    event->accept();
}

void TovaMainWindow::tellIfPreferencesWereNotSaved()
{
    // The store keeps the old file whole on a failed write, so the session's changes are what is lost.
    if (settings.status() != QSettings::AccessError)
        return;
    QFileInfo const file(settings.path());
    qint64 const needed = std::max<qint64>(file.size(), 1);
    QString const reason =
        !settings.refusal().isEmpty()
            ? settings.refusal()
            : MediaHelpers::writeFailureReason(file.absolutePath(), 0, needed, tr("the preferences file"));
    QString const text =
        tr("The preferences could not be saved in %1: %2. The changes made to them in this "
           "session are lost.")
            .arg(file.absoluteFilePath(), reason.isEmpty() ? tr("the file could not be written") : reason);
    Logger::Instance().log(Logger::LevelSevere, "%s", text.toUtf8().constData());
    TovaMessageBox box(text, tr("Preferences Not Saved"), this);
    box.exec();
}

bool TovaMainWindow::askBeforeSessionEnds(bool mayAsk)
{
    SpinBoxEventFilter::commitFocusedField();
    ZarnTovaProjectPtr const project = projectManager ? projectManager->getActiveProject() : nullptr;
    if (!project || !project->isModified())
        return true;
    if (!mayAsk) {
        Logger::Instance().log(Logger::LevelSevere,
                               "The session ends without letting the program ask: the unsaved changes to the "
                               "project \"%s\" are not saved",
                               project->getName().toUtf8().constData());
        return true;
    }
    if (preferences && !preferences->getGeneralSettings()->isPromptForSaveOnExitEnabled())
        return true;
    return projectManager->closeForExit();
}

void TovaMainWindow::logChangesLostToASignal() const
{
    ZarnTovaProjectPtr const project = projectManager ? projectManager->getActiveProject() : nullptr;
    if (!TerminationSignals::requested() || !project || !project->isModified())
        return;
    QString const file = project->getMostRecentFilename();
    Logger::Instance().log(
        Logger::LevelSevere,
        "Ended by a termination signal: the unsaved changes to the project \"%s\"%s were not "
        "saved",
        project->getName().toUtf8().constData(),
        file.isEmpty() ? "" : QStringLiteral(" (%1)").arg(file).toUtf8().constData());
}

void TovaMainWindow::aboutToQuit()
{
    // A quit without a close never asked about the project.
    if (!closing)
        logChangesLostToASignal();
    // A quit without a close (a termination signal) ends the running exports here, so that each one's end
    // reaches the batch list and its log before the window goes.
    if (!closing && batchList && batchList->getNumberOfBatchJobs() > 0) {
        ShutDownStep::run("the exports", [this] {
            batchList->abortAndClearJobs(true);
            QCoreApplication::sendPostedEvents();
        });
    }
    if (videoWindow)
        ShutDownStep::run("the viewer", [this] { videoWindow->close(); });
    ShutDownStep::run("the control surfaces",
                      [] { ZarnUiDevice::UserInterfaceDeviceHandler::Instance().shutdown(); });
}

void TovaMainWindow::onAnalyticsAccepted()
{
    settings.beginGroup(ZarnPreferences::analyticsGroup);
    settings.setValue(ZarnPreferences::askedForConsent, true);
    settings.setValue(ZarnPreferences::analyticsConsentGiven, true);
    settings.endGroup();
    settings.sync();
    startAnalyticsSession();
}

void TovaMainWindow::onAnalyticsRejected()
{
    settings.beginGroup(ZarnPreferences::analyticsGroup);
    settings.setValue(ZarnPreferences::askedForConsent, true);
    settings.setValue(ZarnPreferences::analyticsConsentGiven, false);
    settings.endGroup();
    settings.sync();
    Logger::Instance().shutdownAnalyticsNoSubmit();
}

void TovaMainWindow::setupAnalytics()
{
    settings.beginGroup(ZarnPreferences::analyticsGroup);
    QString const clientId =
        settings
            .value(ZarnPreferences::analyticsClientId, QString::fromStdString(AnalyticsUtils::newClientId()))
            .toString();
    settings.setValue(ZarnPreferences::analyticsClientId, clientId);
    // The account is a deployment value: none is built in.
    std::string const account = settings.value("analytics_account").toString().trimmed().toStdString();
    settings.endGroup();

    QScreen* const screen = QGuiApplication::primaryScreen();
    QRect const area = screen ? screen->geometry() : QRect();
    Logger::Instance().setupAnalytics(account, clientId.toStdString(), AnalyticsUtils::getUserAgent("PELLIX"),
                                      QLocale::languageToString(QLocale().language()).toStdString(),
                                      area.width(), area.height());
}

void TovaMainWindow::startAnalyticsSession()
{
    settings.sync();
    settings.beginGroup(ZarnPreferences::analyticsGroup);
    bool const consent = settings.value(ZarnPreferences::analyticsConsentGiven, true).toBool();
    settings.endGroup();
    Logger& logger = Logger::Instance();
    if (!consent) {
        logger.shutdownAnalyticsNoSubmit();
        return;
    }
    // The tracker is made only now, so nothing is queued before consent.
    setupAnalytics();
    logger.startAnalyticsSession();
    logger.submitEvent(AnalyticsEventCategory::AppStart, "PELLIX Started", "", 0);
    logVideoCards();
    logSdiOutput();
    logStartSettings();
}

void TovaMainWindow::logStartSettings()
{
    Logger& logger = Logger::Instance();
    logger.submitEvent(AnalyticsEventCategory::ControlSurface, "Enabled", m_surfacesEnabled ? "yes" : "no",
                       0);
    if (preferences && preferences->getGeneralSettings()->isVerboseLoggingEnabled())
        logger.submitEvent(AnalyticsEventCategory::LogLevel, "Started With Debug Logging Enabled", "", 0);
}

void TovaMainWindow::updateApplication()
{
    if (!preferences)
        return;
    new UpdateChecker(preferences->getUpdaterSettings(), updateAction, QStringLiteral("Pellix Pro"), nullptr,
                      this);
    updateAction->trigger();
}

void TovaMainWindow::copyAppVersionClipboard()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(versionAction->text(), QClipboard::Clipboard);
}

bool TovaMainWindow::checkVersion(int a, int b, int c, int d, int e, int f, int g, int h)
{
    if (a != e)
        return a > e;
    if (b != f)
        return b > f;
    if (c != g)
        return c > g;
    return d >= h;
}
