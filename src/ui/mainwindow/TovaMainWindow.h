#pragma once

#include "core/StatusPanelModel.h"
#include "core/TovaSettings.h"
#include "ui/widgets/ViewerClipSource.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"
#include "ui/viewer/ModeSettings.h"

#include <QMap>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <boost/shared_ptr.hpp>

#include <memory>

class AppClipSource;
class AudioMatchHandler;
class AudioSyncTool;
class CameraLookExportController;
class ClipRelinkingTool;
class ColorCorrection;
class ExportBinSource;
class ExportDialogController;
class ExportJobCatcher;
class FileExportManager;
class FileImportManager;
class OpenClipHandler;
class OpenFolderHandler;
class ProjectAutoSaveManager;
class SnapshotSettingsDialogLauncher;
class StillFilmstripView;
class UpdateChecker;
class ZarnTovaRecentFilesHandler;
class BatchJob;
class BatchListToolWidget;
class BottomPanel;
class BrowserViewAggregate;
class CameraController;
class CentralPanel;
class ClipSettingsPanel;
class ConsoleWindow;
class ExportViewAggregate;
class FileBrowserWidget;
class HKeyWindowLauncher;
class LeftPanel;
class LookMemoryBank;
class PLXActionEvent;
class PLXMenuBar;
class PluginManager;
class QAction;
class QFrame;
class QShortcut;
class QSplashScreen;
class RightPanel;
class ScopesTool;
class StatusPanel;
class TopPanel;
class timeline_win;
class TovaNonModalErrorDialog;
class TovaYesNoMessageBox;
class VideoWindow;
class VideoWindowKeyboardEventFilter;
class ZarnTovaApplicationActions;
class ZarnTovaPreferences;
class ZarnTovaPreferencesDialogLauncher;
class ZarnWebSiteHandler;
class WidgetExportPathDialogs;
class ZarnTovaProjectFactory;
class ZarnTovaProjectManager;

namespace K7QStreamServer {
class StreamServer;
}

namespace TOVA {
class Clip;
}

using BatchJobPtr = boost::shared_ptr<BatchJob>;
using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

// The application's main window: it assembles the running application, keeps its layout per mode in the
// settings store, starts the GPUs behind a crash guard and runs the close and quit handling. Construction
// and init() may throw.
class TovaMainWindow : public ZarnWorkspace::MainWindow, public ViewerClipSource
{
    Q_OBJECT
    friend class TovaMainWindowTestAccess;

public:
    // The settings keys of the camera stream's UDP port; tests store 0 for an ephemeral port.
    static char const* const StreamGroup;
    static char const* const StreamUdpPortKey;
    static constexpr int DefaultStreamUdpPort = 1113;

    explicit TovaMainWindow(QWidget* parent = nullptr);
    ~TovaMainWindow() override;

    // Start-up after construction: the full-screen state, the first layout, show, the saved workspace.
    virtual void init();
    // Saves the current mode's layout, as at close.
    void deinit();

    void loadSettings(QSettings& settings, QString const& group) override;
    void saveSettings(QSettings& settings, QString const& group) override;

    // Asks once whether to take the new default shortcuts when a changed default key is not in use; No
    // opens the preferences at the Keyboard page. The question's flag is cleared in any case.
    void askKeyboardShortcutQuestion(QList<QAction*> const& actions);
    // The preferences page of the keyboard shortcuts.
    static constexpr int KeyboardPreferencesTab = 10;

    // True when version a.b.c.d is at least e.f.g.h.
    static bool checkVersion(int a, int b, int c, int d, int e, int f, int g, int h);

    // The types that travel through queued signals; registering again is harmless.
    static void registerMetaTypes();

    StatusPanel* statusPanel() const { return m_statusPanel; }
    ConsoleWindow* consoleWindow() const { return m_console; }
    ZarnTovaPreferences* getPreferences() const { return preferences; }
    ZarnTovaPreferencesDialogLauncher* getPreferencesDialogLauncher() const { return m_preferencesLauncher; }
    ZarnTovaProjectManager* getProjectManager() const { return projectManager; }
    BrowserViewAggregate* getBrowserView() const { return browserView; }
    K7QStreamServer::StreamServer* getStreamServer() const { return streamServer; }
    std::shared_ptr<PluginManager> getPluginManager() const { return pluginManager; }
    TovaYesNoMessageBox* getPluginUpdateQuestion() const { return pluginUpdateQuestion; }
    QAction* getVersionAction() const { return versionAction; }
    QAction* getUpdateAction() const { return updateAction; }
    PLXMenuBar* getMenuBar() const { return plxMenuBar; }
    VideoWindow* getVideoWindow() const { return videoWindow; }
    ZarnTovaApplicationActions* getApplicationActions() const { return applicationActions; }
    bool isClosing() const { return closing; }
    QAction* motionWorkspaceAction() const;
    QAction* stillsWorkspaceAction() const;
    QAction* transcodeWorkspaceAction() const;
    // The export batch list whose jobs the close asks about; set by the export view.
    void setBatchList(BatchListToolWidget* list) { batchList = list; }

    boost::shared_ptr<TOVA::Clip> getViewerCurrentClip() const override;

    // --- Workspaces and modes ---
    // Switches to a mode (0 to 5): saves the layout of the one left and restores that of the new one.
    void doModeTabChange(int mode);
    // Writes the per-mode defaults into the group of every mode whose workspace has no saved layout.
    virtual void setDefaultModeSettings();
    // Whether a workspace's stored layout flags read as flags; a damaged layout takes the mode's defaults.
    bool workspaceLayoutReadable(QString const& group);
    ModeSettings getModeSettings() const { return modeSettings; }
    QStringList const& getWorkspaceNames() const { return workspaceNames; }

    // --- Full screen, panel toggles and second monitor ---
    int getFullscreenState() const { return fullscreenState; }

    // --- Action events and window slots ---
    bool event(QEvent* event) override;
    void showLogErrorDialog(QString const& text);
    void disableVideoCaching() override;

signals:
    void plxActionEventOccurred(PLXActionEvent* event);
    void setWorkingModeSig(ModeSettings const& mode);
    // Clips for the bin shown in the bin panel.
    void addClipsToActiveBin(QList<Clipptr_t> const& clips);
    void disableFullscreenVideo();
    void doneToggleFullscreenVideo(bool done);

public slots:
    void saveSettings();
    void copyAppVersionClipboard();
    void aboutToQuit();
    void updateApplication();
    void onAnalyticsAccepted();
    void onAnalyticsRejected();
    // The Timeline menu's keys as window shortcuts, so they work while the menu is hidden. Runs once: a
    // second call would double every key.
    void finalizeMenuBar();

    // --- Workspaces and modes ---
    void showTransitionScreenshot();
    void closeTransitionScreenshot();
    void resetLayoutCurrentMode();
    void resetLayoutAllModes();
    void modeTabChanged(int index);
    void setModeMotionEdit();
    void setModeMotionExport();
    void setModeStillsExport();
    void setBottomLeftAsCornerTop(bool corner);
    void setBottomRightAsCornerTop(bool corner);
    void onNewProjectOpened();
    // A sequence opened for editing: its timeline panel is shown, its side's dock unfolded.
    void showTimelinePanel();

    // --- Full screen, panel toggles and second monitor ---
    // Normal, frameless over the available area, full screen, and back.
    void toggleFullscreenMode();
    void toggleSidePanels();
    void toggleAllPanels();
    void toggleFullscreenVideo(bool on);
    void endFullscreenShortcut();
    void onSecondMonitorToggled(bool on);

    // --- Action events and window slots ---
    void handleClearCacheRequested(Clipptr_t clip) override;
    void changeStatusPanelIcon(StatusPanelModel::Type type);
    void menuActionMapperInvoked(QObject* object);
    void binExportStarted(BatchJobPtr job);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // At quit: a preferences file the disk refused is told to the user, with the reason.
    void tellIfPreferencesWereNotSaved();
    // Before the desktop's session manager ends the session: a modified project is offered for saving as
    // Quit offers it, where the manager lets the program ask. False when the user cancelled, which asks
    // the manager to keep the session.
    bool askBeforeSessionEnds(bool mayAsk);
    // At a quit a termination signal asked for: the log names the project whose changes were not saved.
    void logChangesLostToASignal() const;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(QByteArray const& eventType, void* message, long* result) override;

private:
    // Construction, in its order; the connections between the parts are made by wire*().
    void createMenuBar();
    void fitStatusPanel();
    void createViewer();
    void createProjectSide();
    void createTools();
    void createPanels();
    void wireViewer();
    void wireProjectSide();
    void wirePanels();
    void registerProjectSettingsProviders();
    void wireColorVersions();
    void wireBrowserView();
    void setupAnalytics();
    void startAnalyticsSession();
    void migratePreferences();
    // First half of the crash guard: true when the last start did not finish its construction.
    bool beginGpuCrashGuard();
    void disableGpusAfterCrash();
    void endGpuCrashGuard(bool crashed);
    void initGpus();
    // The OpenCL devices and the SDI outputs, as usage-statistics events.
    static void logVideoCards();
    static void logSdiOutput();
    // Whether the control surfaces and verbose logging were on at the start, as usage-statistics events.
    void logStartSettings();
    void loadPlugins();
    // With PELLIX_UI_DUMP set, keeps that file up to date with what the window shows.
    void startUiDump();

    QString workspaceName(int mode) const;
    // Removes the modes' workspace groups, writes their defaults and enters the current mode again.
    void resetLayouts(QList<int> const& modes);

    BatchListToolWidget* batchList = nullptr;
    ConsoleWindow* m_console = nullptr;
    VideoWindow* videoWindow = nullptr;
    StatusPanel* m_statusPanel = nullptr;
    bool closing = false;
    ZarnTovaProjectManager* projectManager = nullptr;
    ZarnTovaPreferences* preferences = nullptr;
    CentralPanel* centralPanel = nullptr;
    TopPanel* topPanel = nullptr;
    LeftPanel* leftPanel = nullptr;
    RightPanel* rightPanel = nullptr;
    BottomPanel* bottomPanel = nullptr;
    ClipSettingsPanel* clipSettingsPanel = nullptr;
    ScopesTool* scopesTool = nullptr;
    timeline_win* timelineWindow = nullptr;
    HKeyWindowLauncher* m_quickHelp = nullptr;
    PLXMenuBar* plxMenuBar = nullptr;
    ZarnTovaApplicationActions* applicationActions = nullptr;
    VideoWindowKeyboardEventFilter* m_keyFilter = nullptr;
    AppClipSource* appClipSource = nullptr;
    int fullscreenState = 0;
    // The window's own place and size before the full-screen cycle, brought back at its end.
    QByteArray m_normalGeometry;
    std::shared_ptr<PluginManager> pluginManager;
    QAction* updateAction = nullptr;
    QAction* versionAction = nullptr;
    TovaYesNoMessageBox* pluginUpdateQuestion = nullptr;
    QStringList workspaceNames;
    QMap<int, bool> defaultsPending;
    ModeSettings modeSettings = ModeMotion;
    int previousMode = -1;
    TovaSettings settings;
    CameraController* cameraController = nullptr;
    K7QStreamServer::StreamServer* streamServer = nullptr;
    bool resettingLayout = false;
    QTimer settingsSaveTimer;

    boost::shared_ptr<ZarnWebSiteHandler> webSiteHandler;
    ZarnTovaPreferencesDialogLauncher* m_preferencesLauncher = nullptr;
    ZarnTovaProjectFactory* m_projectFactory = nullptr;
    QPointer<FileBrowserWidget> m_fileBrowser;
    BrowserViewAggregate* browserView = nullptr;
    bool m_streamServerStarted = false;
    bool m_pluginsLoaded = false;
    bool m_pluginUpdateAsked = false;
    bool m_menuBarFinalized = false;
    // What the preferences said at the start; a change counts from the next start.
    bool m_surfacesEnabled = false;
    QTimer* m_uiDumpTimer = nullptr;
    QByteArray m_uiDumpText;

    // --- Workspaces and modes ---
    QSplashScreen* transitionScreenshot = nullptr;
    // Closes the screenshot 250 ms after the last switch: a new switch restarts it, so an earlier switch's
    // close cannot hide the next one's picture while that switch still runs.
    QTimer transitionScreenshotTimer;

    // --- Full screen, panel toggles and second monitor ---
    QFrame* fullscreenVideoFrame = nullptr;
    QShortcut* fullscreenShortcut = nullptr;
    QSize savedVideoSize;
    QWidget* secondMonitorPlaceholder = nullptr;
    QWidget* detachedTopTab = nullptr;

    // --- Action events and window slots ---
    LookMemoryBank* lookMemoryBank = nullptr;
    TovaNonModalErrorDialog* errorDialog = nullptr;
    ExportViewAggregate* exportView = nullptr;
    // --- Grading, export, audio and project tools ---
    ColorCorrection* colorCorrection = nullptr;
    AudioSyncTool* audioSyncTool = nullptr;
    AudioMatchHandler* audioMatchHandler = nullptr;
    ExportJobCatcher* exportJobCatcher = nullptr;
    // The output paths the export jobs ask the user for.
    std::unique_ptr<WidgetExportPathDialogs> exportPathDialogs;
    ExportDialogController* exportDialogController = nullptr;
    ClipRelinkingTool* clipRelinker = nullptr;
    QPointer<StillFilmstripView> stillFilmstrip;
    CameraLookExportController* cameraLookExport = nullptr;
    SnapshotSettingsDialogLauncher* snapshotSettingsLauncher = nullptr;
    OpenClipHandler* openClipHandler = nullptr;
    OpenFolderHandler* openFolderHandler = nullptr;
    std::unique_ptr<ProjectAutoSaveManager> autoSaveManager;
    ZarnTovaRecentFilesHandler* recentFilesHandler = nullptr;
    FileImportManager* importManager = nullptr;
    FileExportManager* exportManager = nullptr;
    std::unique_ptr<ExportBinSource> binExportSource;
    UpdateChecker* updateChecker = nullptr;
};
