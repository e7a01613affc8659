// The ties between the parts the constructor makes, in the order it makes them. The texts are the
// contract with each part: a tie that finds no such signal or slot is logged by Qt and by us.
#include "ui/mainwindow/TovaMainWindow.h"

#include "core/Logger.h"
#include "export/catcher/ExportJobCatcher.h"
#include "grading/ColorCorrection.h"
#include "prefs/ZarnTovaPreferences.h"
#include "project/ProjectAutoSaveManager.h"
#include "ui/app/StatusPanel.h"
#include "ui/audio/AudioMatchHandler.h"
#include "ui/audio/AudioSyncTool.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/grading/hotkeys/HKeyWindow.h"
#include "ui/grading/hotkeys/HKeyWindowLauncher.h"
#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/interchange/FileExportManager.h"
#include "ui/interchange/FileImportManager.h"
#include "ui/mainwindow/BottomPanel.h"
#include "ui/mainwindow/CentralPanel.h"
#include "ui/mainwindow/LeftPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/RightPanel.h"
#include "ui/mainwindow/TopPanel.h"
#include "ui/prefs/SnapshotSettingsDialog.h"
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/tether/CameraController.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/tools/scopes/Histogram.h"
#include "ui/tools/scopes/HistogramWidget.h"
#include "ui/tools/scopes/ScopesTool.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/viewer/VideoWindow.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTabBar>

namespace {

// A text-based connect is resolved at run time, so a misspelled name or a null end still compiles.
// It then gives a false connection, which is logged, and the rest of the wiring goes on. Both
// parts have to exist before their tie is made.
void tie(QObject const* sender, char const* signal, QObject const* receiver, char const* method)
{
    // SIGNAL and SLOT put one code digit before the signature, and `+ 1` skips it:
    // "2sigExitFullScreenMode()" is logged as "sigExitFullScreenMode()". Both texts must therefore
    // come from these macros.
    if (!QObject::connect(sender, signal, receiver, method))
        Logger::Instance().log(Logger::LevelWarning, "TovaMainWindow: no tie from %s to %s", signal + 1, method + 1);
}

} // namespace

// `videoWindow`, `colorCorrection` and `clipSettingsPanel` are dereferenced here, so they must
// exist by now; `tie` can only log a null it is handed. Run this once: Qt keeps duplicate
// connections, and a second run would make each slot fire twice per signal.
void TovaMainWindow::wireViewer()
{
    // Qt compares parameter types as text, so the enum has to be spelled as in the declarations. A
    // shorter name or an alias for the same type finds no match.
    tie(m_statusPanel, SIGNAL(newStatusAdded(StatusPanelModel::Type)), this,
        SLOT(changeStatusPanelIcon(StatusPanelModel::Type)));
    tie(videoWindow, SIGNAL(sigExitFullScreenMode()), this, SLOT(endFullscreenShortcut()));
    tie(videoWindow, SIGNAL(showSnapshotSettingsRequested()), snapshotSettingsLauncher, SLOT(showDialog()));
    tie(preferences, SIGNAL(setPlayerInstantaneousFrameRateEnabled(bool)), videoWindow, SLOT(setFrameRateDisplay(bool)));
    tie(batchList, SIGNAL(jobCountChanged(int)), this, SLOT(onExportCountChanged(int)));

    // The viewer's frame number is a 64-bit count, so these go by member pointer rather than by text.
    connect(videoWindow, &VideoWindow::sigDisplayChangedAudioSyncTool, audioSyncTool, &AudioSyncTool::setClipFrame);
    // `qOverload` picks the overload that takes a `Clipptr_t`. A mismatch here stops the build,
    // where a `tie` would only log it.
    connect(audioSyncTool, &AudioSyncTool::updateClipOnTimelineSig, videoWindow,
            qOverload<Clipptr_t>(&VideoWindow::onUpdateClipOnTimeline));
    tie(videoWindow, SIGNAL(exportSnapshot(ExportJobDescriptionPtr)), exportJobCatcher,
        SLOT(exportJobs(ExportJobDescriptionPtr)));

    // The viewer and the colour correction are tied both ways: the viewer reports its clip and
    // asks for looks and resets, the correction reports its start, changes and finish. Direct
    // slots run inside the emit, so a slot that emits back re-enters the other side before the
    // first call has returned.
    tie(videoWindow, SIGNAL(sigDisplayChangedCC(Clipptr_t)), colorCorrection, SLOT(onClipChanged(Clipptr_t)));
    connect(videoWindow, &VideoWindow::loadLookRequested, colorCorrection, &ColorCorrection::loadLook);
    tie(colorCorrection, SIGNAL(colorCorrectionStarted()), videoWindow, SLOT(onColorCorrectionStarted()));
    tie(colorCorrection, SIGNAL(colorCorrectionFinished()), videoWindow, SLOT(onColorCorrectionFinished()));
    tie(colorCorrection, SIGNAL(colorCorrectionChanged()), videoWindow, SLOT(onColorCorrectionChanged()));
    tie(colorCorrection, SIGNAL(setQlm2Advanced(bool)), videoWindow, SLOT(setQlm2Advanced(bool)));
    tie(videoWindow, SIGNAL(requestPushLook()), colorCorrection, SLOT(pushLook()));
    tie(videoWindow, SIGNAL(requestPopLook()), colorCorrection, SLOT(popLook()));
    tie(videoWindow, SIGNAL(requestResetColorCorrectionToMeta()), colorCorrection, SLOT(resetAllToMetaTemporarily()));
    tie(videoWindow, SIGNAL(requestResetColorCorrectionToDefault()), colorCorrection,
        SLOT(resetAllToDefaultTemporarily()));
    // The batch callbacks are not made with `QObject::connect`, so Qt does not remove them with
    // the viewer. The QPointer turns null when the viewer is destroyed, and a callback that comes
    // later does nothing.
    QPointer<VideoWindow> const viewer = videoWindow;
    videoWindow->addGlobalConnection(colorCorrection->batchStarted.connect([viewer] {
        if (viewer)
            viewer->onColorCorrectionBatchStarted();
    }));
    videoWindow->addGlobalConnection(colorCorrection->batchFinished.connect([viewer] {
        if (viewer)
            viewer->onColorCorrectionBatchFinished();
    }));
    // Direct slots of one signal run in the order of their ties, so the colour correction takes
    // the new monitor transform before the viewer does. Swapped, the viewer would react while the
    // correction had not yet been told.
    tie(preferences, SIGNAL(monitorTransformSettingsChanged(const OutputTransformSettings*)), colorCorrection,
        SLOT(onMonitorTransformSettingsChanged(const OutputTransformSettings*)));
    tie(preferences, SIGNAL(monitorTransformSettingsChanged(const OutputTransformSettings*)), videoWindow,
        SLOT(onMonitorTransformSettingsChanged(const OutputTransformSettings*)));
    tie(preferences, SIGNAL(standAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride)),
        colorCorrection,
        SLOT(onStandAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride)));
    tie(m_preferencesLauncher, SIGNAL(preferencesChanged()), colorCorrection, SLOT(changed()));

    // Without a histogram widget only this block is skipped. The point's colour goes to two
    // receivers: the widget, for its labels, and the histogram inside it, for its point.
    if (HistogramWidget* const histogramWidget = clipSettingsPanel->getHistogramWidget()) {
        tie(scopesTool, SIGNAL(setCurrentPointHistogram(QColor)), histogramWidget, SLOT(setLabelColors(QColor)));
        tie(scopesTool, SIGNAL(setCurrentPointHistogram(QColor)), histogramWidget->histogram,
            SLOT(setCurrentPoint(QColor)));
        tie(scopesTool, SIGNAL(setHistogramBins(HistogramData*)), histogramWidget->histogram,
            SLOT(setHistogramBins(HistogramData*)));
        tie(scopesTool, SIGNAL(pictureCleared()), histogramWidget, SLOT(clearLabelColors()));
        // The space after the comma does no harm, as Qt normalises the text when looking it up.
        // The types and their order must still match.
        tie(scopesTool, SIGNAL(setViewModeHistogram(bool, HistogramMode)), histogramWidget->histogram,
            SLOT(setViewMode(bool, HistogramMode)));
    }
    // The pointer moving over the picture picks the scopes' point.
    if (SCENE::SceneMetalWidget* const scene = videoWindow->view()) {
        // `pointCallback` is a plain assignment, not a Qt connection: it replaces an earlier
        // callback and is not undone when the scopes tool goes. Hence the QPointer, tested at each
        // call.
        QPointer<ScopesTool> const scopes(scopesTool);
        scene->pointCallback = [scopes](float x, float y) {
            if (scopes)
                scopes->setCurrentPoint(x, y);
        };
    }
    tie(clipSettingsPanel, SIGNAL(timelineIsActive(bool)), plxMenuBar, SLOT(showTimelineMenu(bool)));
    tie(cameraController, SIGNAL(connected(bool)), clipSettingsPanel, SLOT(onShowCameraFilesViewRequested(bool)));
    tie(browserView, SIGNAL(attachAudioOnSelectedClip(Clipptr_t)), audioMatchHandler,
        SLOT(attachAudioOnSelectedClip(Clipptr_t)));

    // The correction and then the viewer get the same event pointer, so a change the first makes
    // to the event is seen by the second.
    tie(this, SIGNAL(plxActionEventOccurred(PLXActionEvent*)), colorCorrection,
        SLOT(plxActionEventOccurred(PLXActionEvent*)));
    tie(this, SIGNAL(plxActionEventOccurred(PLXActionEvent*)), videoWindow,
        SLOT(plxActionEventOccurred(PLXActionEvent*)));
    // `QAction::triggered` has a bool with a default value, and Qt registers the form without it
    // too, so `triggered()` fits slots that take nothing.
    tie(versionAction, SIGNAL(triggered()), this, SLOT(copyAppVersionClipboard()));
}

// `exportView`, `browserView` and `plxMenuBar` are dereferenced here and must exist first.
// Commands mostly run from the menu and the browser to the managers, whose own signals then reach
// the viewer and the relinker.
void TovaMainWindow::wireProjectSide()
{
    // This request comes back to its sender: `setModeMotionEdit` moves the mode tab,
    // `doModeTabChange` emits `setWorkingModeSig`, and the browser receives the mode through
    // `setModeBrowserView`.
    tie(browserView, SIGNAL(setModeMotionEdit()), this, SLOT(setModeMotionEdit()));
    connect(browserView, &BrowserViewAggregate::timelineFocusRequested, this, &TovaMainWindow::showTimelinePanel);
    tie(this, SIGNAL(setWorkingModeSig(ModeSettings)), browserView, SLOT(setModeBrowserView(ModeSettings)));
    // The slot enters the current mode again, so a newly opened project also sends the mode to the
    // panels once more.
    tie(browserView, SIGNAL(newProjectOpened()), this, SLOT(onNewProjectOpened()));
    tie(exportView->getExportToolWidget(), SIGNAL(binExportStartedSig()), browserView->getBinBrowserWidget(),
        SLOT(removeAllClipsInBin()));

    tie(timelineWindow, SIGNAL(timelineClicked()), videoWindow, SLOT(setTimelineSrcToSequence()));
    tie(videoWindow, SIGNAL(stillHistogram(bool, bool, TOVA::Frame::FrameType, TOVA::FrameList, QSize)), scopesTool,
        SLOT(setStillMode(bool, bool, TOVA::Frame::FrameType, TOVA::FrameList, QSize)));
    tie(videoWindow, SIGNAL(noPictureShown()), scopesTool, SLOT(showNoPicture()));
    tie(videoWindow, SIGNAL(setHistogramViewMode(bool, HistogramMode)), scopesTool,
        SLOT(setHistogramViewMode(bool, HistogramMode)));
    tie(plxMenuBar->deleteSlugsAction, SIGNAL(triggered()), timelineWindow, SLOT(deleteSelected()));
    // Signal to signal: when the timeline emits, the viewer emits its own `addMarkerRequested`
    // with the same int. Listeners of the viewer thus hear the timeline's requests as well.
    tie(timelineWindow, SIGNAL(addMarkerRequested(int)), videoWindow, SIGNAL(addMarkerRequested(int)));
    tie(preferences, SIGNAL(timelineGuiSettingsChanged()), timelineWindow, SLOT(refresh()));

    // `triggered()` carries no argument, so nothing in these ties tells the bank which action
    // fired. The viewer's `copyLookRequested(int)` below passes its number directly.
    for (QAction* action : std::as_const(plxMenuBar->copyLookActions))
        tie(action, SIGNAL(triggered()), lookMemoryBank, SLOT(storeLookFromAction()));
    for (QAction* action : std::as_const(plxMenuBar->pasteLookActions))
        tie(action, SIGNAL(triggered()), lookMemoryBank, SLOT(loadLookFromAction()));
    tie(videoWindow, SIGNAL(copyLookRequested(int)), lookMemoryBank, SLOT(storeLook(int)));

    // The relinker has two feeds: the list from a project load here, and the edit entries of an
    // import further down. Qt does not replay a signal to a later receiver, so both ties must be
    // in place before the first load or import.
    tie(projectManager, SIGNAL(projectOnLoadFileMap(ZarnProject::RelinkItemList)), clipRelinker,
        SLOT(onProjectLoadFileMap(ZarnProject::RelinkItemList)));

    // The slot texts are stored with the digit that SLOT puts in front; a bare "save()" would be
    // refused by connect. A further project command needs just one more row.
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
    // The parameter list in the text chooses the overload: `load(QString)` here, `load()` for the
    // open action in the table above.
    tie(browserView, SIGNAL(openProjectRequested(QString)), projectManager, SLOT(load(QString)));
    // `get()` only lends the pointer; `autoSaveManager` keeps the ownership. The manager asks for
    // a save by signal, and the project manager carries it out.
    tie(preferences, SIGNAL(projectAutoSaveSettingsChanged()), autoSaveManager.get(), SLOT(onSettingsChanged()));
    tie(autoSaveManager.get(), SIGNAL(autoSaveRequested()), projectManager, SLOT(autoSave()));
    tie(plxMenuBar->importAction, SIGNAL(triggered()), importManager, SLOT(import()));
    tie(importManager, SIGNAL(onImportLoadEditEntries(import::EditEntryList*)), clipRelinker,
        SLOT(onImportLoadEditEntries(import::EditEntryList*)));
    tie(browserView, SIGNAL(openImportSourceRequested(QString)), importManager, SLOT(importFrom(QString)));
    tie(plxMenuBar->exportEdlAction, SIGNAL(triggered()), exportManager, SLOT(exportEDL()));
    tie(plxMenuBar->exportXmlAction, SIGNAL(triggered()), exportManager, SLOT(exportXML()));
    tie(plxMenuBar->exportFcpxXmlAction, SIGNAL(triggered()), exportManager, SLOT(exportFCPXML()));
    tie(plxMenuBar->sendXmlToPremiereAction, SIGNAL(triggered()), exportManager, SLOT(sendXMLToPremiere()));
    tie(plxMenuBar->quickHelpAction, SIGNAL(triggered()), m_quickHelp, SLOT(launch()));
    tie(plxMenuBar->lutCreatorAction, SIGNAL(triggered()), colorCorrection, SLOT(createCreativeLut()));

    tie(centralPanel, SIGNAL(secondMonitorToggled(bool)), this, SLOT(onSecondMonitorToggled(bool)));
    // `toggled(bool)` also fires when code changes the checked state, which `triggered()` does
    // not. Setting the state it already has emits nothing, so the action and the panel can follow
    // each other without a loop. `doModeTabChange` reads this action's state directly.
    tie(plxMenuBar->videoOnSecondMonitorAction, SIGNAL(toggled(bool)), centralPanel,
        SLOT(onMonitorButtonToggled(bool)));
}

// Several signals here have more than one receiver, and the order of the ties is the order in
// which their slots run. Do not sort these lines freely.
void TovaMainWindow::wirePanels()
{
    // The grading panel resets its tools before the window resets the layout around them.
    tie(plxMenuBar->resetPanelsCurrentModeAction, SIGNAL(triggered()), clipSettingsPanel,
        SLOT(resetPanelsCurrentMode()));
    tie(plxMenuBar->resetPanelsAllModesAction, SIGNAL(triggered()), clipSettingsPanel, SLOT(resetPanelsAllModes()));
    // Must stay below the panel's ties to the same actions. The window's reset enters the mode
    // again and emits `setWorkingModeSig`, which `clipSettingsPanel` also receives; swapped, the
    // panel would take the mode first and reset its tools afterwards.
    tie(plxMenuBar->resetPanelsCurrentModeAction, SIGNAL(triggered()), this, SLOT(resetLayoutCurrentMode()));
    tie(plxMenuBar->resetPanelsAllModesAction, SIGNAL(triggered()), this, SLOT(resetLayoutAllModes()));
    tie(plxMenuBar->scopesAction, SIGNAL(triggered()), topPanel, SLOT(cycleScopes()));
    // The menu entry clicks the button itself, so both ways run through the button's own
    // connections.
    tie(plxMenuBar->statusAction, SIGNAL(triggered()), statusButton(), SLOT(click()));
    tie(plxMenuBar->exportStillsAction, SIGNAL(triggered()), exportView, SLOT(execStillsExporterDialog()));
    tie(plxMenuBar->motionWorkspaceAction, SIGNAL(triggered()), this, SLOT(setWorkspaceMotion()));
    tie(plxMenuBar->stillsWorkspaceAction, SIGNAL(triggered()), this, SLOT(setWorkspaceStills()));
    tie(plxMenuBar->transcodeWorkspaceAction, SIGNAL(triggered()), this, SLOT(setWorkspaceTranscode()));

    tie(exportJobCatcher, SIGNAL(addBatchJob(BatchJobPtr)), this, SLOT(binExportStarted(BatchJobPtr)));
    tie(exportJobCatcher, SIGNAL(addBatchJob(BatchJobPtr)), bottomPanel, SLOT(setBatchJobPtr(BatchJobPtr)));
    // A mode switch fans out to these receivers inside the emit, so they have taken the mode
    // before `doModeTabChange` goes on to the splitter sizes. A queued connection would deliver it
    // too late.
    tie(this, SIGNAL(setWorkingModeSig(ModeSettings)), rightPanel, SLOT(setModeRightPanel(ModeSettings)));
    tie(this, SIGNAL(setWorkingModeSig(ModeSettings)), leftPanel, SLOT(setModeLeftPanel(ModeSettings)));
    // The viewer takes the mode as its plain index.
    connect(this, &TovaMainWindow::setWorkingModeSig, videoWindow,
            [viewer = videoWindow](ModeSettings const& mode) { viewer->setModeVideoWindow(int(mode)); });
    tie(this, SIGNAL(setWorkingModeSig(ModeSettings)), plxMenuBar, SLOT(setModeMenuBar(ModeSettings)));
    tie(this, SIGNAL(setWorkingModeSig(ModeSettings)), bottomPanel, SLOT(setModeBottomPanel(ModeSettings)));
    tie(this, SIGNAL(setWorkingModeSig(ModeSettings)), clipSettingsPanel, SLOT(setModeSetting(ModeSettings)));

    // The panels ask for a corner change with one signal and learn the state through another,
    // `bottomLeftAsCornerUpdated` or its right-hand twin.
    tie(leftPanel, SIGNAL(setBottomLeftAsCornerRequested(bool)), this, SLOT(setBottomLeftAsCornerTop(bool)));
    tie(rightPanel, SIGNAL(setBottomRightAsCornerRequested(bool)), this, SLOT(setBottomRightAsCornerTop(bool)));
    tie(this, SIGNAL(bottomLeftAsCornerUpdated(bool)), leftPanel, SLOT(onBottomLeftAsCornerUpdated(bool)));
    tie(this, SIGNAL(bottomRightAsCornerUpdated(bool)), rightPanel, SLOT(onBottomRightAsCornerUpdated(bool)));
    tie(leftPanel, SIGNAL(maximizeRequested()), this, SLOT(maximizeLeftPanel()));
    tie(leftPanel, SIGNAL(setWidthRequested(int)), this, SLOT(setLeftPanelWidth(int)));
    tie(projectManager, SIGNAL(newProjectLoadedSig()), bottomPanel, SLOT(clearSavedTimelines()));

    // The two signals belong together: `showTransitionScreenshot` starts no timer, so the second
    // one has to take the picture away again.
    for (ZarnWorkspace::DockPanel* dock : {topDock(), bottomDock(), rightDock(), leftDock()}) {
        tie(dock, SIGNAL(mouseClickedDockBar()), this, SLOT(showTransitionScreenshot()));
        tie(dock, SIGNAL(doneClickedDockBar()), this, SLOT(closeTransitionScreenshot()));
    }
    // `currentChanged` also fires when code moves the tab, which is why `modeTabChanged` has to
    // recognise the switch's own move.
    tie(modeTabBar(), SIGNAL(currentChanged(int)), this, SLOT(modeTabChanged(int)));

}
