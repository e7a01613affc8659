#pragma once

#include "ui/viewer/ModeSettings.h"

#include <boost/shared_ptr.hpp>

#include <QJsonArray>
#include <QList>
#include <QMenuBar>

class PluginManager;
class QAction;
class QActionGroup;
class QMenu;
class QUndoGroup;
class ZarnReportSaver;
class ZarnReportShowLogsFolder;
class ZarnTovaPreferencesDialogLauncher;
class ZarnWebSiteHandler;

// The main window's menu bar: the whole menu tree with its texts, shortcuts and check states, the
// connections that concern the bar alone, the mode rules, the keys shown only while a menu is open, the
// full-screen video handshake and the manual. Every menu and action is public so that the main window and
// the action table can connect them. GUI thread only.
class PLXMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    PLXMenuBar(boost::shared_ptr<PluginManager> const& pluginManager,
               ZarnTovaPreferencesDialogLauncher* preferencesLauncher,
               boost::shared_ptr<ZarnWebSiteHandler> const& webSiteHandler, QWidget* mainWindow);
    ~PLXMenuBar() override;

    // The tree as the user sees it now (texts, keys, check, enabled and visible states), for tests.
    QJsonArray dumpMenuTree() const;

    // The action table's panel and timeline actions, appended to the View menu.
    Q_INVOKABLE void addApplicationViewActions(QAction* toggleSidePanels, QAction* toggleAllPanels,
                                               QAction* fitTimeline);

    QMenu* fileMenu = nullptr;
    QAction* newProjectAction = nullptr;
    QAction* openClipAction = nullptr;
    QAction* openFolderAction = nullptr;
    QAction* openProjectAction = nullptr;
    QMenu* recentProjectsMenu = nullptr;
    QAction* saveProjectAction = nullptr;
    QAction* saveProjectAsAction = nullptr;
    QAction* restoreProjectAction = nullptr;
    QAction* closeProjectAction = nullptr;
    QAction* saveLookHalcyneAction = nullptr;
    QAction* saveLookSolvaneMerrowinAction = nullptr;
    QAction* lutCreatorAction = nullptr;
    QAction* importAction = nullptr;
    QMenu* shallowExportMenu = nullptr;
    QAction* exportEdlAction = nullptr;
    QAction* exportXmlAction = nullptr;
    QAction* exportFcpxXmlAction = nullptr;
    QAction* sendXmlToPremiereAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* exportStillsAction = nullptr;
    QAction* quitAction = nullptr;

    QMenu* editMenu = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QMenu* copyLookMenu = nullptr;
    QMenu* pasteLookMenu = nullptr;
    QList<QAction*> copyLookActions;
    QList<QAction*> pasteLookActions;
    QAction* preferencesAction = nullptr;

    QMenu* viewMenu = nullptr;
    QAction* fullscreenVideoAction = nullptr;
    QAction* toggleFullScreenModeAction = nullptr;
    QAction* videoOnSecondMonitorAction = nullptr;
    QAction* toggleSidePanelsAction = nullptr;
    QAction* toggleAllPanelsAction = nullptr;
    QAction* fitTimelineAction = nullptr;

    QMenu* projectMenu = nullptr;
    QAction* newBinAction = nullptr;
    QAction* newSequenceAction = nullptr;

    QMenu* timelineMenu = nullptr;
    QAction* deleteSlugsAction = nullptr;

    QMenu* workspaceMenu = nullptr;
    QActionGroup* workspaceActionGroup = nullptr;
    QAction* motionWorkspaceAction = nullptr;
    QAction* stillsWorkspaceAction = nullptr;
    QAction* transcodeWorkspaceAction = nullptr;

    QMenu* windowMenu = nullptr;
    QAction* resetPanelsCurrentModeAction = nullptr;
    QAction* resetPanelsAllModesAction = nullptr;
    QAction* scopesAction = nullptr;
    QAction* statusAction = nullptr;
    QAction* viewerAction = nullptr;
    QAction* consoleAction = nullptr;

    QMenu* helpMenu = nullptr;
    QAction* quickHelpAction = nullptr;
    QAction* manualAction = nullptr;
    QAction* checkForUpdatesAction = nullptr;
    QAction* showLogFileAction = nullptr;
    QAction* saveReportAction = nullptr;
    QAction* saveSystemInformationAction = nullptr;

signals:
    void toggleFullScreenVideoSig(bool on);

public slots:
    void launchPLXManualPdf();
    void setModeMenuBar(ModeSettings const& mode);

private slots:
    void onTimelineMenuAboutToShow();
    void onTimelineMenuAboutToHide();
    void onHelpMenuAboutToShow();
    void onHelpMenuAboutToHide();
    void showTimelineMenu(bool show);
    void disableFullScreenVideoAction(bool on);

private:
    void initMenus();
    void initFileMenu();
    void initEditMenu();
    void initViewMenu();
    void initProjectAndTimelineMenus();
    void initWorkspaceMenu();
    void initWindowMenu();
    void initHelpMenu();
    QAction* makeAction(QMenu* menu, QString const& text, QString const& shortcut = QString());

    boost::shared_ptr<PluginManager> pluginManager;
    ZarnTovaPreferencesDialogLauncher* preferencesLauncher;
    boost::shared_ptr<ZarnWebSiteHandler> webSiteHandler;
    QWidget* mainWindow;
    ZarnReportShowLogsFolder* showLogsFolder = nullptr;
    ZarnReportSaver* reportSaver = nullptr;
    // Holds the undo and redo actions when no application object offers its group.
    QUndoGroup* fallbackUndoGroup = nullptr;
};
