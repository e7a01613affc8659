// The ties between the parts the constructor makes, in the order it makes them. The texts are the
// contract with each part: a tie that finds no such signal or slot is logged by Qt and by us.
#include "ui/mainwindow/TovaMainWindow.h"

#include "core/Logger.h"
#include "core/ui/StatusPanel.h"
#include "prefs/ZarnTovaPreferences.h"
#include "project/ui/ZarnTovaProjectManager.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/mainwindow/CentralPanel.h"
#include "ui/mainwindow/LeftPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/TopPanel.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/scopes/ScopesTool.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/TovaPushButton.h"
#include "viewer/window/VideoWindow.h"

#include <QAction>
#include <QApplication>
#include <QTabBar>

namespace {

void tie(QObject const* sender, char const* signal, QObject const* receiver, char const* method)
{
    if (!QObject::connect(sender, signal, receiver, method))
        Logger::Instance().log(Logger::LevelWarning, "TovaMainWindow: no tie from %s to %s", signal + 1, method + 1);
}

} // namespace

void TovaMainWindow::wireViewer()
{
    tie(m_statusPanel, SIGNAL(newStatusAdded(StatusPanelModel::Type)), this,
        SLOT(changeStatusPanelIcon(StatusPanelModel::Type)));
    tie(qApp, SIGNAL(aboutToQuit()), this, SLOT(aboutToQuit()));
    tie(videoWindow, SIGNAL(sigExitFullScreenMode()), this, SLOT(endFullscreenShortcut()));
    tie(preferences, SIGNAL(setPlayerInstantaneousFrameRateEnabled(bool)), videoWindow, SLOT(setFrameRateDisplay(bool)));
    tie(this, SIGNAL(plxActionEventOccurred(PLXActionEvent*)), videoWindow,
        SLOT(plxActionEventOccurred(PLXActionEvent*)));
    tie(versionAction, SIGNAL(triggered()), this, SLOT(copyAppVersionClipboard()));
}

void TovaMainWindow::wireProjectSide()
{
    tie(browserView, SIGNAL(setModeMotionEdit()), this, SLOT(setModeMotionEdit()));
    tie(this, SIGNAL(setWorkingModeSig(ModeSettings)), browserView, SLOT(setModeBrowserView(ModeSettings)));
    tie(browserView, SIGNAL(newProjectOpened()), this, SLOT(onNewProjectOpened()));

    tie(timelineWindow, SIGNAL(timelineClicked()), videoWindow, SLOT(setTimelineSrcToSequence()));
    tie(plxMenuBar->deleteSlugsAction, SIGNAL(triggered()), timelineWindow, SLOT(deleteSelected()));
    tie(timelineWindow, SIGNAL(addMarkerRequested(int)), videoWindow, SIGNAL(addMarkerRequested(int)));
    tie(preferences, SIGNAL(timelineGuiSettingsChanged()), timelineWindow, SLOT(refresh()));

    struct
    {
        QAction* action;
        char const* slot;
    } const projectActions[] = {
        {plxMenuBar->newProjectAction, SLOT(newProject())},   {plxMenuBar->closeProjectAction, SLOT(close())},
        {plxMenuBar->openProjectAction, SLOT(load())},        {plxMenuBar->saveProjectAction, SLOT(save())},
        {plxMenuBar->saveProjectAsAction, SLOT(saveAs())},    {plxMenuBar->restoreProjectAction, SLOT(restoreProject())},
    };
    for (auto const& entry : projectActions)
        tie(entry.action, SIGNAL(triggered()), projectManager, entry.slot);
    tie(projectManager, SIGNAL(newProjectLoadedSig()), videoWindow, SLOT(clearModeTimelines()));
    tie(browserView, SIGNAL(openProjectRequested(QString)), projectManager, SLOT(load(QString)));

    tie(centralPanel, SIGNAL(secondMonitorToggled(bool)), this, SLOT(onSecondMonitorToggled(bool)));
    tie(plxMenuBar->videoOnSecondMonitorAction, SIGNAL(toggled(bool)), centralPanel,
        SLOT(onMonitorButtonToggled(bool)));
}

void TovaMainWindow::wirePanels()
{
    tie(plxMenuBar->resetPanelsCurrentModeAction, SIGNAL(triggered()), this, SLOT(resetLayoutCurrentMode()));
    tie(plxMenuBar->resetPanelsAllModesAction, SIGNAL(triggered()), this, SLOT(resetLayoutAllModes()));
    tie(plxMenuBar->scopesAction, SIGNAL(triggered()), topPanel, SLOT(cycleScopes()));
    tie(plxMenuBar->statusAction, SIGNAL(triggered()), statusButton(), SLOT(click()));
    tie(plxMenuBar->motionWorkspaceAction, SIGNAL(triggered()), this, SLOT(setWorkspaceMotion()));
    tie(plxMenuBar->stillsWorkspaceAction, SIGNAL(triggered()), this, SLOT(setWorkspaceStills()));
    tie(plxMenuBar->transcodeWorkspaceAction, SIGNAL(triggered()), this, SLOT(setWorkspaceTranscode()));

    tie(this, SIGNAL(setWorkingModeSig(ModeSettings)), leftPanel, SLOT(setModeLeftPanel(ModeSettings)));
    // The viewer takes the mode as its plain index.
    connect(this, &TovaMainWindow::setWorkingModeSig, videoWindow,
            [viewer = videoWindow](ModeSettings const& mode) { viewer->setModeVideoWindow(int(mode)); });
    tie(this, SIGNAL(setWorkingModeSig(ModeSettings)), plxMenuBar, SLOT(setModeMenuBar(ModeSettings)));

    tie(leftPanel, SIGNAL(setBottomLeftAsCornerRequested(bool)), this, SLOT(setBottomLeftAsCornerTop(bool)));
    tie(this, SIGNAL(bottomLeftAsCornerUpdated(bool)), leftPanel, SLOT(onBottomLeftAsCornerUpdated(bool)));
    tie(leftPanel, SIGNAL(maximizeRequested()), this, SLOT(maximizeLeftPanel()));
    tie(leftPanel, SIGNAL(setWidthRequested(int)), this, SLOT(setLeftPanelWidth(int)));

    for (ZarnWorkspace::DockPanel* dock : {topDock(), bottomDock(), rightDock(), leftDock()}) {
        tie(dock, SIGNAL(mouseClickedDockBar()), this, SLOT(showTransitionScreenshot()));
        tie(dock, SIGNAL(doneClickedDockBar()), this, SLOT(closeTransitionScreenshot()));
    }
    tie(modeTabBar(), SIGNAL(currentChanged(int)), this, SLOT(modeTabChanged(int)));

}
