#pragma once

#include "core/StatusPanelModel.h"
#include "core/TovaSettings.h"
#include "ui/widgets/ViewerClipSource.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"
#include "viewer/window/ModeSettings.h"

#include <QMap>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <boost/shared_ptr.hpp>

class BatchJob;
class CentralPanel;
class ConsoleWindow;
class ExportViewAggregate;
class LeftPanel;
class LookMemoryBank;
class PLXActionEvent;
class PLXMenuBar;
class QFrame;
class QShortcut;
class QSplashScreen;
class ScopesTool;
class StatusPanel;
class TopPanel;
class TovaNonModalErrorDialog;
class VideoWindow;

namespace TOVA {
class Clip;
}

using BatchJobPtr = boost::shared_ptr<BatchJob>;
using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

// The application's main window: the status panel with its toolbar, the console window, the help
// menu's report actions and the usage-analytics set-up; its layout is kept per workspace mode.
// Construction and init() may throw.
class TovaMainWindow : public ZarnWorkspace::MainWindow, public ViewerClipSource
{
    Q_OBJECT
    friend class TovaMainWindowTestAccess;

public:
    explicit TovaMainWindow(QWidget* parent = nullptr);
    ~TovaMainWindow() override;

    // Shows the window and restores its tool windows.
    virtual void init();

    void loadSettings(QSettings& settings, QString const& group) override;
    void saveSettings(QSettings& settings, QString const& group) override;

    StatusPanel* statusPanel() const { return m_statusPanel; }
    ConsoleWindow* consoleWindow() const { return m_console; }

    // No viewer panel yet: the window shows no clip.
    boost::shared_ptr<TOVA::Clip> getViewerCurrentClip() const override { return {}; }

    // --- Workspaces and modes ---
    // Switches to a mode (0 to 5): saves the layout of the one left and restores that of the new one.
    void doModeTabChange(int mode);
    // Writes the per-mode defaults into the group of every mode whose workspace has no saved layout.
    virtual void setDefaultModeSettings();
    ModeSettings getModeSettings() const { return modeSettings; }
    QStringList const& getWorkspaceNames() const { return workspaceNames; }

    // --- Full screen, panel toggles and second monitor ---
    int getFullscreenState() const { return fullscreenState; }

    // --- Action events and window slots ---
    bool event(QEvent* event) override;
    void showLogErrorDialog(QString const& text);
    void disableVideoCaching();

signals:
    void plxActionEventOccurred(PLXActionEvent* event);
    void setWorkingModeSig(ModeSettings const& mode);
    void disableFullscreenVideo();
    void doneToggleFullscreenVideo(bool done);

public slots:
    void saveSettings();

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

    // --- Full screen, panel toggles and second monitor ---
    // Normal, frameless over the available area, full screen, and back.
    void toggleFullscreenMode();
    void toggleSidePanels();
    void toggleAllPanels();
    void toggleFullscreenVideo(bool on);
    void endFullscreenShortcut();
    void onSecondMonitorToggled(bool on);

    // --- Action events and window slots ---
    void handleClearCacheRequested(Clipptr_t clip);
    void changeStatusPanelIcon(StatusPanelModel::Type type);
    void menuActionMapperInvoked(QObject* object);
    void binExportStarted(BatchJobPtr job);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupAnalytics();
    QString workspaceName(int mode) const;

    StatusPanel* m_statusPanel;
    ConsoleWindow* m_console;

    // Made by the construction; null until the panel or tool exists.
    VideoWindow* videoWindow = nullptr;
    PLXMenuBar* plxMenuBar = nullptr;
    CentralPanel* centralPanel = nullptr;
    TopPanel* topPanel = nullptr;
    LeftPanel* leftPanel = nullptr;
    ScopesTool* scopesTool = nullptr;
    TovaSettings settings;
    QTimer settingsSaveTimer;

    // --- Workspaces and modes ---
    QStringList workspaceNames;
    ModeSettings modeSettings = ModeMotion;
    int previousMode = -1;
    QMap<int, bool> defaultsPending;
    bool resettingLayout = false;
    QSplashScreen* transitionScreenshot = nullptr;

    // --- Full screen, panel toggles and second monitor ---
    int fullscreenState = 0;
    QFrame* fullscreenVideoFrame = nullptr;
    QShortcut* fullscreenShortcut = nullptr;
    QSize savedVideoSize;
    QWidget* secondMonitorPlaceholder = nullptr;
    QWidget* detachedTopTab = nullptr;

    // --- Action events and window slots ---
    LookMemoryBank* lookMemoryBank = nullptr;
    TovaNonModalErrorDialog* errorDialog = nullptr;
    ExportViewAggregate* exportView = nullptr;
};
