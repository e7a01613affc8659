// The main window's constructor: it assembles the running application in a fixed order; the ties
// between the parts are made in TovaMainWindowWiring.cpp.
#include "ui/mainwindow/TovaMainWindow.h"

#include "camera/stream/StreamServer.h"
#include "clip/AutoSaveVmkManager.h"
#include "core/Application.h"
#include "core/Logger.h"
#include "core/MetaTypeNames.h"
#include "core/ZarnApplication.h"
#include "export/catcher/ExportJobCatcher.h"
#include "frames/TimelineContext.h"
#include "grading/ColorCorrection.h"
#include "imaging/core/Context.h"
#include "prefs/ExportGuiSettings.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/PluginManager.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "prefs/ZarnVersion.h"
#include "prefs/ZarnWebSiteHandler.h"
#include "prefs/reader/PreferenceReader.h"
#include "project/ProjectAutoSaveManager.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/PLXActionEventHandler.h"
#include "timeline/SequenceClip.h"
#include "ui/app/ConsoleWindow.h"
#include "ui/app/StatusPanel.h"
#include "ui/app/StatusPanelToolbar.h"
#include "ui/audio/AudioMatchHandler.h"
#include "ui/audio/AudioSyncTool.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogController.h"
#include "ui/export/jobs/WidgetExportPathDialogs.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/grading/hotkeys/HKeyWindow.h"
#include "ui/grading/hotkeys/HKeyWindowLauncher.h"
#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/interchange/ExportBinSource.h"
#include "ui/interchange/FileExportManager.h"
#include "ui/interchange/FileImportManager.h"
#include "ui/mainwindow/AppClipSource.h"
#include "ui/mainwindow/BottomPanel.h"
#include "ui/mainwindow/CentralPanel.h"
#include "ui/mainwindow/LeftPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/RightPanel.h"
#include "ui/mainwindow/SidecarsChangedOnDisk.h"
#include "ui/mainwindow/SidecarsNotWritten.h"
#include "ui/mainwindow/TopPanel.h"
#include "ui/mainwindow/VideoWindowCommandHandler.h"
#include "ui/mainwindow/VideoWindowKeyboardEventFilter.h"
#include "ui/mainwindow/ZarnTovaRecentFilesHandler.h"
#include "ui/prefs/SnapshotSettingsDialog.h"
#include "ui/prefs/UpdateChecker.h"
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "ui/project/OpenClipHandler.h"
#include "ui/project/OpenFolderHandler.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/stills/StillFilmstripView.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/PreviewWidget.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/look/CameraLookExportController.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/tools/relink/RelinkerSearchDialog.h"
#include "ui/tools/scopes/ScopesTool.h"
#include "ui/viewer/VideoWindow.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/TovaErrorDialog.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/StockThumbnailFactory.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"
#include "viewer/sdi/SDIDiscovery.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaType>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QSplashScreen>
#include <QStackedWidget>
#include <QStyle>

#include <boost/make_shared.hpp>

#include <algorithm>

// Building runs in stages that lean on one another. The constructor first makes what the rest
// needs (error box, preferences, plugin manager, menu bar), then calls createViewer,
// createProjectSide, createTools and createPanels, each reading members that an earlier stage
// filled. After the wire functions have joined the parts, the panels go into the docks and the
// preferences send out their values. The parts share the window's settings object, whose group
// must be closed again after each use, and one plugin manager. The GPU crash guard spans nearly
// the whole constructor.
char const* const TovaMainWindow::StreamGroup = "camera_stream";
// Read inside StreamGroup, so the full key in the settings is "camera_stream/udp_port".
char const* const TovaMainWindow::StreamUdpPortKey = "udp_port";

namespace {

// The bin panel as the export commands see it.
class BinBrowserExportSource : public ExportBinSource
{
public:
    // Takes no ownership, and a null panel is allowed: the getters then answer with empty values.
    explicit BinBrowserExportSource(BinBrowserWidget* bins) : m_bins(bins) {}
    boost::shared_ptr<ZarnTovaProject> getActiveProject() const override
    {
        // The panel is tested at each call because it can be deleted between two export commands;
        // callers must expect a null project.
        return m_bins ? m_bins->getActiveProject() : boost::shared_ptr<ZarnTovaProject>();
    }
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const override
    {
        return m_bins ? m_bins->getCurrentBinSelectedLazyClips() : QList<boost::shared_ptr<TOVA::LazyClip>>();
    }
    int getItemCountToExport(bool selectedOnly) const override
    {
        // With the panel gone the count is 0, which agrees with the empty list of selected clips
        // above.
        return m_bins ? m_bins->getItemCountToExport(selectedOnly) : 0;
    }

private:
    // QPointer turns null by itself when the widget is deleted, which is what the tests in the
    // getters rely on. A plain pointer would dangle there.
    QPointer<BinBrowserWidget> m_bins;
};

// The viewer's memory of which application workspace each mode belongs to.
QMap<ModeSettings, AppWorkspaces> makeModeWorkspaces()
{
    // Two modes belong to motion, three to stills and one to transcode. A new mode needs a row
    // here as well as a name in workspaceNames.
    return {{ModeMotion, WorkspaceMotion},       {ModeMotionExport, WorkspaceMotion},
            {ModeStillsImport, WorkspaceStills}, {ModeStillsColor, WorkspaceStills},
            {ModeStillsExport, WorkspaceStills}, {ModeTranscode, WorkspaceTranscode}};
}

} // namespace

// The plugin manager is made before the body runs because the preferences launcher, the export
// dialogs, the menu bar and the project side all receive it. The two actions are children of the
// window, so Qt deletes them with it.
TovaMainWindow::TovaMainWindow(QWidget* parent)
    : ZarnWorkspace::MainWindow(parent), pluginManager(std::make_shared<PluginManager>()),
      updateAction(new QAction(this)), versionAction(new QAction(this))
{
    // Made before the sidecar hooks below are set: they capture this pointer at that moment, and a
    // box created later would leave them holding null.
    errorDialog = TovaNonModalErrorDialog::dialogFactory(this, false);
    transitionScreenshot = new QSplashScreen(QPixmap());
    // The timer fires once per start, and a new start within the 250 ms puts the closing off by
    // another 250 ms.
    transitionScreenshotTimer.setSingleShot(true);
    transitionScreenshotTimer.setInterval(250);
    connect(&transitionScreenshotTimer, &QTimer::timeout, this, &TovaMainWindow::closeTransitionScreenshot);

    QSplashScreen splash(QPixmap(QStringLiteral(":/images/window/zarn_logo"), "png"));
    splash.show();

    registerMetaTypes();

    // A name's position is the mode number that keys defaultsPending, and the name itself is the
    // settings group of that mode's layout. Inserting a name in the middle shifts the numbers of
    // those after it.
    workspaceNames << "motion_workspace" << "motion_export_workspace" << "stills_import_workspace"
                   << "stills_color_workspace" << "stills_export_workspace" << "transcode_workspace";
    // Each mode starts as pending; the loop further down clears the mark only where a stored
    // layout was found and can be read.
    for (int mode = 0; mode < workspaceNames.size(); ++mode)
        defaultsPending.insert(mode, true);

    // Collects bursts of save requests. Each saveSettingsTop signal restarts the timer, so signals
    // at 0, 200 and 400 ms lead to a single save at about 900 ms.
    settingsSaveTimer.setSingleShot(true);
    settingsSaveTimer.setInterval(500);
    connect(&settingsSaveTimer, &QTimer::timeout, this, qOverload<>(&TovaMainWindow::saveSettings));
    // Both start and saveSettings are overloaded; qOverload<>() picks the forms without arguments,
    // and start() then uses the interval of 500 ms.
    connect(this, &ZarnWorkspace::MainWindow::saveSettingsTop, &settingsSaveTimer, qOverload<>(&QTimer::start));

    // The answer is kept because it is needed twice: before the GPUs are initialized and when the
    // guard is ended.
    bool const crashed = beginGpuCrashGuard();

    // Takes in what another process may have written to the settings since they were loaded,
    // before the groups are listed.
    settings.sync();
    QStringList const groups = settings.childGroups();
    // The group test comes first, so a mode that was never saved stays pending without its layout
    // being examined or a warning logged.
    for (int mode = 0; mode < workspaceNames.size(); ++mode)
        if (groups.contains(workspaceNames[mode], Qt::CaseSensitive) &&
            workspaceLayoutReadable(workspaceNames[mode]))
            defaultsPending[mode] = false;

    migratePreferences();
    // Affects only QSettings objects constructed later without an explicit format; the window's
    // own settings object, already in use above, keeps its format.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    setWindowTitle(QStringLiteral("PELLIX PROFESSIONAL - %1").arg(ZarnVersion::compactVersionString()));

    // The hooks that follow are set before createProjectSide makes the first project, so they are
    // in place before any clip of it can be handled.
    AutoSaveVmkManager::Init();
    AutoSaveVmkManager::Instance()->setChangedOnDiskQuestion(&overwriteSidecarsChangedOnDisk);
    AutoSaveVmkManager::Instance()->setTakeInHooks(
        {[](boost::shared_ptr<TOVA::Clip> const& clip) {
             // Looked up when the hook runs rather than captured here; without an application
             // object there is no undo group to clear and the step is skipped.
             if (Application* const application = Application::get())
                 letGoStepsOfClipThatTookItsSidecarIn(application->getUndoGroup(), clip);
         },
         &sayKeptSidecarsDoNotRead});
    // The hook is held by the manager, not by the window, so it may be called after the error box
    // is gone. The QPointer is then null instead of dangling.
    AutoSaveVmkManager::Instance()->setNotWrittenHook(
        [box = QPointer<TovaNonModalErrorDialog>(errorDialog)](QStringList const& notWritten) {
            saySidecarsNotWritten(box, notWritten);
        });
    // Guarded in the same way; a read failure arrives as one line of text, not as a list.
    AutoSaveVmkManager::Instance()->setNotReadHook(
        [box = QPointer<TovaNonModalErrorDialog>(errorDialog)](QString const& line) {
            saySidecarNotRead(box, line);
        });
    StockThumbnailFactory::init();

    // From here on control-surface actions arrive as events of the window.
    PLXActionEventHandler::Instance().setActionEventTarget(this);
    m_surfacesEnabled =
        settings.value(QLatin1String(ZarnUiDevice::ExternalDevicesEnabledConfigKey), false).toBool();
    // A missing key counts as false, so the device handler is not initialized on a first start.
    // The event target above is set in either case.
    if (m_surfacesEnabled)
        ZarnUiDevice::UserInterfaceDeviceHandler::Instance().initialize(this);
    preferences = new ZarnTovaPreferences(this);
    RelinkerSearchDialog::useImportPreferences(preferences);
    // Has to precede initGpus, so that the GPUs are switched off before they would be initialized
    // again.
    if (crashed)
        disableGpusAfterCrash();
    initGpus();
    webSiteHandler = boost::make_shared<ZarnWebSiteHandler>(
        (ZarnApplication::appResourcesPath() + "/cacert.pem").toLocal8Bit().toStdString(), std::string());
    // The launcher holds the manager as the boost pointer it takes; the window's own pointer owns it.
    std::shared_ptr<PluginManager> const manager = pluginManager;
    // The deleter does not delete: it holds a copy of the std pointer. While any copy of the boost
    // pointer lives, the manager lives, and dropping the last one only releases that std
    // reference. A boost pointer made straight from the raw pointer would be a second owner and
    // delete the manager twice.
    boost::shared_ptr<PluginManager> const boostManager(manager.get(), [manager](PluginManager*) {});
    m_preferencesLauncher = new ZarnTovaPreferencesDialogLauncher(boostManager, webSiteHandler, this);
    m_preferencesLauncher->connectTo(preferences);
    ZarnSDI::InitializeSDI(preferences->getSDIOutputSettings());
    audioMatchHandler = new AudioMatchHandler(this);
    exportDialogController = new ExportDialogController(boostManager, this);

    m_console = new ConsoleWindow(this);
    // Needs the preferences launcher and the web site handler made above, and must precede the
    // create steps, which connect to the menu bar's actions.
    createMenuBar();
    m_statusPanel = new StatusPanel;
    // The largest size the panel gets; fitStatusPanel lowers the height where the screen is
    // smaller.
    m_statusPanel->setFixedSize(600, 800);
    statusLayout()->addWidget(m_statusPanel);
    statusLayout()->addWidget(m_statusPanel->createToolbar());
    // Called once the panel and its toolbar are in the layout, since it measures the widget that
    // holds them.
    fitStatusPanel();
    // Fitted again at each opening, because the window may have moved to another screen in the
    // meantime.
    if (QMenu* const popup = statusButton()->menu())
        connect(popup, &QMenu::aboutToShow, this, &TovaMainWindow::fitStatusPanel);
    // No checker is made for feed type 0, so code using updateChecker has to allow for that.
    if (ZarnVersion::getFeedType() != 0)
        updateChecker = new UpdateChecker(preferences->getUpdaterSettings(), plxMenuBar->checkForUpdatesAction,
                                          QStringLiteral("Pellix Pro"), &splash, this);

    // The order of these four matters: createProjectSide passes on videoWindow, createTools calls
    // into the timelineWindow and clipSettingsPanel made there, and createPanels hands all of them
    // to the panels. Moved forward, a step would use pointers that are not set yet.
    createViewer();
    createProjectSide();
    createTools();
    createPanels();
    // The wire steps start only after all four create steps, so the parts made there exist when
    // signals are connected.
    wireViewer();
    wireProjectSide();
    wirePanels();
    wireColorVersions();
    wireBrowserView();

    TovaWidgetFactory::makeVisibilityAction(plxMenuBar->consoleAction, m_console);
    TovaWidgetFactory::makeVisibilityAction(plxMenuBar->viewerAction, videoWindow);
    plxMenuBar->scopesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    plxMenuBar->statusAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));

    topStack()->addWidget(topPanel);
    leftStack()->addWidget(leftPanel);
    centerStack()->addWidget(centralPanel);
    rightStack()->addWidget(rightPanel);
    bottomStack()->addWidget(bottomPanel);
    topDock()->setMinimumHeight(110);
    // Unfolded, the bottom dock holds the timeline panel whole, its toolbar and scroll bar too, on a
    // laptop's screen as well, whose share for the dock is smaller.
    bottomDock()->setMinimumHeight(
        std::max(190, bottomDock()->collapseBar()->height() + clipSettingsPanel->bottomSideLeastHeight()));

    connect(qApp, &QCoreApplication::aboutToQuit, this, &TovaMainWindow::aboutToQuit);
#ifndef QT_NO_SESSIONMANAGER
    // The session manager waits for the answer inside this call. The window answers it itself: the
    // toolkit's fallback would then close every window, asking about the project a second time.
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    // The connection is direct because the manager reference is valid only during the signal and
    // the answer must be given before it returns; a queued call would come too late.
    connect(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) {
            // Read once and kept, so that release below is called exactly when interaction was
            // granted.
            bool const mayAsk = manager.allowsInteraction();
            bool const endSession = askBeforeSessionEnds(mayAsk);
            if (mayAsk)
                manager.release();
            // Doing nothing lets the session end; cancel is what stops the logout or shutdown.
            if (!endSession)
                manager.cancel();
        },
        Qt::DirectConnection);
#endif

    videoWindow->forceUpdateVideoDecodeMode();
    colorCorrection->limitsChanged();
    // Comes after the wiring: a signal sent earlier would not reach slots that were connected
    // since.
    preferences->triggerSignals();
    setDefaultModeSettings();
    // Drops whatever the start-up steps above may have put into the panel's history, so that the
    // first undo does not take back a start-up value.
    clipSettingsPanel->clearCommandHistory();

    askKeyboardShortcutQuestion(applicationActions->actions());
    // After the settings load, so the preferred match folder is known.
    audioMatchHandler->initialize();

    // Only built here, not shown. Accepting it runs updateApplication.
    pluginUpdateQuestion = new TovaYesNoMessageBox(
        tr("One of the plugins that are loaded require an update of PELLIX Pro.") + "  \n\n" +
            tr("Would you like to update?"),
        tr("Update PELLIX Pro?"));
    connect(pluginUpdateQuestion, &QDialog::accepted, this, &TovaMainWindow::updateApplication);
    // setWindowFlags replaces the whole set of flags and hides a widget that is visible, so it is
    // called before the box is first opened.
    pluginUpdateQuestion->setWindowFlags(Qt::WindowStaysOnTopHint);

    startAnalyticsSession();
    // Reached only when the steps above got through; a crash before this line leaves the guard
    // begun at the top without its end.
    endGpuCrashGuard(crashed);
    // With a null parent the splash closes at once; otherwise it waits until the parent's window
    // is on screen.
    splash.finish(parent);
    finalizeMenuBar();
}

// Runs before the parts are connected, since a queued connection can carry an argument only if its
// type is known to Qt's meta system.
void TovaMainWindow::registerMetaTypes()
{
    // String-based connections and invocations look a type up by the name as it is spelled, so the
    // typedef names are registered for their underlying types.
    qRegisterMetaType<unsigned long>("size_t");
    qRegisterMetaType<long>("nframe_t");
    // The same pointer type appears under its short and its full name; with both registered,
    // either spelling resolves. The list type below needs three, for its alias and for both
    // spellings of its element.
    registerMetaTypeNames<Clipptr_t>({"Clipptr_t", "boost::shared_ptr<TOVA::Clip>"});
    registerMetaTypeNames<QList<Clipptr_t>>({"ClipptrList", "QList<boost::shared_ptr<TOVA::Clip>>", "QList<Clipptr_t>"});
    qRegisterMetaType<QVariant>("QVariant");
    qRegisterMetaType<QMap<int, QString>>("ValueMap");
    qRegisterMetaType<StatusPanelModel::Type>("StatusPanelModel::Type");
}

void TovaMainWindow::createMenuBar()
{
    // This boost pointer has a count of its own, apart from the one in the constructor. Each holds
    // a std reference through its deleter, so neither can delete the manager while the other is in
    // use.
    std::shared_ptr<PluginManager> const manager = pluginManager;
    boost::shared_ptr<PluginManager> const boostManager(manager.get(), [manager](PluginManager*) {});
    plxMenuBar = new PLXMenuBar(boostManager, m_preferencesLauncher, webSiteHandler, this);
    // QMainWindow takes ownership of the menu bar here.
    setMenuBar(plxMenuBar);
}

// Needs only the preferences, and runs first because the project side, the tools and the panels
// all take videoWindow.
void TovaMainWindow::createViewer()
{
    videoWindow = new VideoWindow(preferences->getSnapshotSettings(), preferences->getMemorySettings(),
                                  preferences->getBrontalAKBSettings(), preferences->getGeneralSettings(),
                                  makeModeWorkspaces(), preferences->getSDIOutputSettings(), PlayerTypeMain,
                                  preferences->getGeneralSettings()->forceVideoPlayerSimpleMode(), this);
    // The two null arguments are the string-named slots; the connections below take their place.
    fullscreenShortcut = new QShortcut(QKeySequence(QStringLiteral("CTRL+F")), this, nullptr, nullptr,
                                       Qt::WindowShortcut);
    connect(fullscreenShortcut, &QShortcut::activated, this, &TovaMainWindow::endFullscreenShortcut);
    // When another enabled shortcut has the same key, Qt sends activatedAmbiguously instead of
    // activated. Connecting both makes the key work in either case.
    connect(fullscreenShortcut, &QShortcut::activatedAmbiguously, this, &TovaMainWindow::endFullscreenShortcut);
    // Off from the start: a disabled shortcut does not compete for Ctrl+F with another owner of
    // the key.
    fullscreenShortcut->setEnabled(false);

    // The handler turns the viewer's edits into undo commands for as long as the viewer lives.
    auto* handler = new VideoWindowCommandHandler(videoWindow);
    // destroyed is sent from the QObject destructor, when the VideoWindow part is already gone, so
    // the handler's destructor must not call into the viewer.
    connect(videoWindow, &QObject::destroyed, [handler] { delete handler; });
    m_keyFilter = new VideoWindowKeyboardEventFilter(videoWindow, this);
    // Installed on the window itself, so the filter sees the window's events before
    // TovaMainWindow::event does. It receives its actions later, in createTools.
    installEventFilter(m_keyFilter);
    videoWindow->resize(800, 600);
    snapshotSettingsLauncher = new SnapshotSettingsDialogLauncher(this);
    snapshotSettingsLauncher->connectTo(preferences);
}

// The panel's 800 pixels where the screen has room for them beside its heading and its buttons, else what
// the screen leaves: a popup taller than the screen is laid out in columns, the panel in the second one and
// its buttons below the screen.
void TovaMainWindow::fitStatusPanel()
{
    // The content widget is the panel's parent, set when the panel was added to the status layout.
    // Without it or the popup there is nothing to measure and the size stays as it is.
    QWidget* const popup = statusButton()->menu();
    QWidget* const content = m_statusPanel->parentWidget();
    if (!popup || !content)
        return;
    // The height needed by everything except the panel: the content's hint less the panel's
    // present height, plus the popup's frame and margin at top and bottom. With a hint of 900, a
    // panel of 800, a frame of 1 and a margin of 4 that is 100 + 2 + 8 = 110. Subtracting the
    // present height keeps an earlier fit from influencing the next.
    int const beside = content->sizeHint().height() - m_statusPanel->height() +
                       2 * popup->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, popup) +
                       2 * popup->style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, popup);
    // With 110 beside the panel, a screen area 1050 high leaves 940 and gives 800, one of 768
    // gives 658, and one of 280 leaves 170 and gives the lower limit of 200.
    int const height = std::clamp(ScreenFit::availableArea(this).height() - beside, 200, 800);
    if (height != m_statusPanel->height())
        m_statusPanel->setFixedSize(600, height);
}

// The project factory comes first because its thumbnail render queue goes to the still filmstrip,
// the file browser and the timeline. The camera controller likewise precedes the stream server and
// the browsers that take it.
void TovaMainWindow::createProjectSide()
{
    m_projectFactory = new ZarnTovaProjectFactory(preferences->getProjectSettings(), preferences->getGeneralSettings(),
                                                  preferences->getProjectAutoSaveSettings(), this);
    std::shared_ptr<PluginManager> const manager = pluginManager;
    boost::shared_ptr<PluginManager> const boostManager(manager.get(), [manager](PluginManager*) {});
    ZarnTovaProjectPtr const project = m_projectFactory->createProject();
    QModelIndex sequenceIndex;
    boost::shared_ptr<TOVA::SequenceClip> sequence;
    // Gives the new project an empty sequence under the root. Without a model, sequence stays null
    // and the timeline is later left without one.
    if (BinTreeModel* model = project->getModel()) {
        sequenceIndex = model->addEmptySequence(QString(), model->getRootIndex(), false);
        sequence = model->getSequenceItem(sequenceIndex);
    }

    // Missing export settings count as false. createPanels reads the same value for the bottom
    // panel, so both places must keep the same fallback to agree on the side.
    bool const presetOnRight =
        preferences->getExportGuiSettings() ? preferences->getExportGuiSettings()->exportLeftOrRight : false;
    exportView = new ExportViewAggregate(presetOnRight, boostManager, this);
    stillFilmstrip = new StillFilmstripView(m_projectFactory->getThumbnailRenderQueue(),
                                            preferences->getGeneralSettings(), nullptr);
    stillFilmstrip->connectTo(videoWindow);

    cameraController = new CameraController(this, QGuiApplication::applicationDisplayName().toStdString(),
                                            QCoreApplication::applicationVersion().toStdString());
    // The group must be closed again below: the settings object is shared by the whole window, and
    // an open group would put "camera_stream/" in front of each later key.
    settings.beginGroup(StreamGroup);
    int const port =
        PreferenceReader(settings).readInt(QString::fromLatin1(StreamUdpPortKey), DefaultStreamUdpPort);
    settings.endGroup();
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    // Null when there is no image processing context. The server receives a bare pointer, so this
    // does not make it an owner of the pool.
    ZarnImageProcessing::CpuMemoryPool* const pool =
        context->imageProcessingContext ? context->imageProcessingContext->memoryPool.get() : nullptr;
    streamServer = new K7QStreamServer::StreamServer(pool, cameraController->camera, port);

    m_fileBrowser = new FileBrowserWidget(m_projectFactory->getThumbnailRenderQueue(), pluginManager,
                                          &workspaceNames, cameraController);
    browserView = new BrowserViewAggregate(project, m_projectFactory, nullptr, &workspaceNames, cameraController,
                                           m_fileBrowser, streamServer, this);
    preferences->setupSnapshotSettings(exportView);
    scopesTool = new ScopesTool;
    scopesTool->connectTo(preferences);
    clipRelinker = new ClipRelinkingTool(this);
    audioSyncTool = new AudioSyncTool;
    exportJobCatcher = new ExportJobCatcher(boostManager, this);
    exportPathDialogs = std::make_unique<WidgetExportPathDialogs>();
    // Installed as a bare pointer while the window's unique_ptr keeps the object, so it is valid
    // only as long as exportPathDialogs holds it.
    ExportPathDialogs::install(exportPathDialogs.get());
    browserView->connectTo(exportJobCatcher);

    timelineWindow = new timeline_win(preferences->getTimelineGuiSettings(), m_projectFactory->getThumbnailRenderQueue());
    if (sequence)
        timelineWindow->setTimeLine(sequenceIndex, sequence->getSequence());
    // Without a primary screen a desktop of 1920 by 1080 is assumed, so the placement below still
    // has numbers to work with.
    QScreen const* const screen = QGuiApplication::primaryScreen();
    QRect const area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // QRect::bottom() is top + height - 1, so on a 1920 by 1080 area a window 300 high goes to y =
    // 1079 - 300 = 779. The resize below changes only the width, so this position stays right.
    timelineWindow->move(0, area.bottom() - timelineWindow->height());
    timelineWindow->resize(area.width(), timelineWindow->height());
    BinBrowserWidget* const bins = browserView->getBinBrowserWidget();
    // The bin panel may be missing, and the address of a member may not be taken through a null
    // pointer, hence the test. The timeline was made just above and needs none.
    audioMatchHandler->connectTo(browserView, videoWindow, bins ? &bins->clipsAddedToBinByUser : nullptr,
                                 &timelineWindow->clipsAddedToTimelineByUser);

    colorCorrection = new ColorCorrection(this);
    clipSettingsPanel = new ClipSettingsPanel(browserView, exportView, audioSyncTool, timelineWindow,
                                              cameraController->camera, this);
    // Fetched from the export view, not created here; createPanels connects it.
    batchList = exportView->getBatchMonitorWidget();
    cameraLookExport = new CameraLookExportController(this);
    cameraLookExport->connectTo(colorCorrection, plxMenuBar->saveLookHalcyneAction,
                                plxMenuBar->saveLookSolvaneMerrowinAction);

    // Has to exist before the look memory bank, which takes it as its source of clips.
    appClipSource = new AppClipSource(bins, browserView->getBinFilmstripView(), timelineWindow, stillFilmstrip,
                                      videoWindow);
    lookMemoryBank = new LookMemoryBank(colorCorrection, appClipSource, this);
    // Look slot 0: copied while the focus is in this window, pasted from any window of the application.
    auto const addLookAction = [this](char const* key, Qt::ShortcutContext context, void (LookMemoryBank::*slot)()) {
        auto* action = new QAction(this);
        action->setData(0);
        action->setShortcut(QKeySequence(QString::fromLatin1(key)));
        action->setShortcutContext(context);
        connect(action, &QAction::triggered, lookMemoryBank, slot);
        // Being the action's parent is not enough: Qt listens for an action's shortcut only once
        // the action has been added to a widget.
        addAction(action);
    };
    addLookAction("Ctrl+C", Qt::WidgetWithChildrenShortcut, &LookMemoryBank::storeLookFromAction);
    addLookAction("Ctrl+V", Qt::ApplicationShortcut, &LookMemoryBank::loadLookFromAction);

    openClipHandler = new OpenClipHandler(this);
    openClipHandler->connectTo(plxMenuBar->openClipAction, browserView);
    openFolderHandler = new OpenFolderHandler(this);
    openFolderHandler->connectTo(plxMenuBar->openFolderAction, browserView);

    projectManager = new ZarnTovaProjectManager(preferences->getProjectSettings(), browserView->getProjectProvider(),
                                                m_projectFactory, this);
    // The first project was made before this manager existed, so it is connected by hand.
    projectManager->connectToProject(project);
    registerProjectSettingsProviders();

    autoSaveManager = std::make_unique<ProjectAutoSaveManager>(preferences->getProjectAutoSaveSettings());
    recentFilesHandler = new ZarnTovaRecentFilesHandler(this);
    recentFilesHandler->connectTo(plxMenuBar->recentProjectsMenu, projectManager);
    importManager = new FileImportManager(this);
    importManager->connectTo(exportJobCatcher, browserView, exportView, preferences);
    // Stored in the member before use because the export manager gets only a bare pointer to it. A
    // null bin panel is fine here, as the source then answers with empty values.
    binExportSource = std::make_unique<BinBrowserExportSource>(bins);
    exportManager = new FileExportManager(this);
    exportManager->connectTo(timelineWindow, binExportSource.get(), preferences);
}

// Actions are registered first and the finished list is handed out afterwards, to the quick help,
// the key filter and the shortcut settings. An action to appear in all three has to be registered
// before those calls.
void TovaMainWindow::createTools()
{

    timelineWindow->addToolActionsToMenu(plxMenuBar->timelineMenu);

    m_quickHelp = new HKeyWindowLauncher(this);
    applicationActions = new ZarnTovaApplicationActions(this);
    applicationActions->connectTo(this, videoWindow, m_quickHelp, timelineWindow, clipSettingsPanel->getRightPanel(),
                                  clipSettingsPanel->getMarkerWidget(), audioSyncTool, plxMenuBar);
    // Pairs an id with a menu action so that one loop can register them alike. To offer another
    // menu command among the application's actions, add a row.
    struct Named
    {
        char const* name;
        QAction* action;
    } const named[] = {
        {"file.close_project", plxMenuBar->closeProjectAction},
        {"file.open_clip", plxMenuBar->openClipAction},
        {"file.open_folder", plxMenuBar->openFolderAction},
        {"file.open_project", plxMenuBar->openProjectAction},
        {"file.save_project", plxMenuBar->saveProjectAction},
        {"file.save_project_as", plxMenuBar->saveProjectAsAction},
        {"file.export_edl", plxMenuBar->exportEdlAction},
        {"file.export_xml", plxMenuBar->exportXmlAction},
        {"file.send_xml_to_premiere", plxMenuBar->sendXmlToPremiereAction},
        {"file.save_camera_look", plxMenuBar->saveLookHalcyneAction},
        {"edit.undo", plxMenuBar->undoAction},
        {"edit.redo", plxMenuBar->redoAction},
    };
    for (Named const& entry : named)
        applicationActions->addAction(QString::fromLatin1(entry.name), entry.action, false);
    timelineWindow->addToolActionsToAppActions(applicationActions);

    versionAction->setText(QString::fromLatin1(ZarnVersion::fullVersionString()));
    plxMenuBar->helpMenu->addAction(versionAction);
    plxMenuBar->helpMenu->addSeparator();
    plxMenuBar->setVisible(true);

    // Taken after the last registration above, including the timeline's tool actions, so both
    // receivers get the same full list.
    m_quickHelp->setActions(applicationActions->actionList());
    m_keyFilter->setActions(applicationActions->actionList());
    // Without shortcut settings no group is created, so none is left without an owner.
    if (KeyboardShortcutSettings* shortcuts = preferences->getKeyboardShortcutSettings()) {
        // The settings only list their groups: the window owns this one.
        KeyboardShortcutGroup* group = applicationActions->createApplicationShortcutGroup();
        group->setParent(this);
        shortcuts->addGroup(group);
    }

    // The scene has no audio player of its own here: the panel then takes the viewer's.
    clipSettingsPanel->connectTo(colorCorrection, this, videoWindow, videoWindow->view(), colorCorrection, browserView,
                                 timelineWindow, preferences, nullptr, audioMatchHandler, stillFilmstrip,
                                 m_projectFactory, lookMemoryBank);
}

// Connects the central panel, browser, batch list and export view before building the panels for
// the docks from them. The constructor then puts those panels into the dock stacks.
void TovaMainWindow::createPanels()
{
    auto* preview = new PreviewWidget(streamServer, nullptr);
    centralPanel = new CentralPanel(videoWindow, videoWindow->displayWidget(), plxMenuBar->videoOnSecondMonitorAction,
                                    cameraController, streamServer, preview, this);
    centralPanel->connectTo(preferences);
    // The camera panels close with the camera: a take it cut short stays said in the window's error box.
    connect(centralPanel, &CentralPanel::takeEndedEarly, this,
            [box = QPointer<TovaNonModalErrorDialog>(errorDialog)](QString const& text) {
                // The error box can be deleted before the central panel sends its last message;
                // the text is then dropped.
                if (box)
                    box->postMessage(text);
            });
    // Also where the browser takes the files the desktop and the other programs hand over.
    browserView->connectTo(centralPanel, videoWindow, timelineWindow, nullptr);
    batchList->connectTo(preferences, videoWindow, exportJobCatcher, nullptr);
    exportView->connectTo(preferences, exportJobCatcher, timelineWindow, videoWindow, stillFilmstrip.data(), browserView,
                          projectManager);
    browserView->connectTo(plxMenuBar->newBinAction, plxMenuBar->newSequenceAction);
    exportDialogController->connectTo(plxMenuBar->exportAction, exportView->getExportToolWidget());
    exportView->addExportSources(exportDialogController, timelineWindow, stillFilmstrip,
                                 browserView->getBinBrowserWidget());

    // The same reading as in createProjectSide, so that the bottom panel and the export view place
    // the presets on the same side.
    bool const presetOnRight =
        preferences->getExportGuiSettings() ? preferences->getExportGuiSettings()->exportLeftOrRight : false;
    bottomPanel = new BottomPanel(exportView, browserView, timelineWindow, videoWindow, nullptr, nullptr,
                                  clipSettingsPanel->getMarkerWidget(), stillFilmstrip, nullptr, clipSettingsPanel,
                                  presetOnRight);
    rightPanel = new RightPanel(clipSettingsPanel, rightDock());
    leftPanel = new LeftPanel(browserView, clipSettingsPanel, leftDock());
    topPanel = new TopPanel(scopesTool);
    // No click announces a state that is already on at start, so the slot is called directly, once
    // the panels exist.
    if (centralPanel->videoOnSecondMonitor())
        centralPanel->onMonitorButtonToggled(true);
}

// Does its work once. If the menu bar or its Timeline menu is missing it returns without setting
// the flag, so a later call can still do it.
void TovaMainWindow::finalizeMenuBar()
{
    // The menu bar hides the Timeline menu outside the timeline's focus; its keys stay with their actions,
    // which their own widget carries too. A second shortcut on the same key would make both ambiguous.
    if (m_menuBarFinalized || plxMenuBar == nullptr || plxMenuBar->timelineMenu == nullptr)
        return;
    m_menuBarFinalized = true;
    // A copy of the list is walked because addAction below may change the action list of the menu
    // itself, when the menu is an action's parent.
    QList<QAction*> const actions = plxMenuBar->timelineMenu->actions();
    for (QAction* action : actions) {
        // An action without a key has nothing to keep working while the menu is hidden.
        if (action->shortcut().isEmpty())
            continue;
        // The action goes to its parent widget, so that a shortcut context tied to a widget is
        // judged there; the window stands in where there is none. A widget does not list the same
        // action twice, so one it already has causes no ambiguity.
        QWidget* const owner = action->parentWidget() ? action->parentWidget() : this;
        owner->addAction(action);
    }
}

// A layout counts as readable only when all seven flags hold a bool. One bad flag rejects the
// whole group, so stored values and defaults are not mixed within a workspace.
bool TovaMainWindow::workspaceLayoutReadable(QString const& group)
{
    static QString const flags[] = {
        QStringLiteral("bottom_left_as_corner"), QStringLiteral("bottom_right_as_corner"),
        QStringLiteral("left_collapsed"),        QStringLiteral("right_collapsed"),
        QStringLiteral("top_collapsed"),         QStringLiteral("bottom_collapsed"),
        QStringLiteral("left_panel_expanded")};
    settings.beginGroup(group);
    PreferenceReader const reader(settings);
    bool whole = true;
    // Once a flag fails, the && keeps the rest from being read: if right_collapsed, the fourth, is
    // bad, the last three are not looked at.
    for (QString const& flag : flags)
        whole = whole && reader.holdsBool(flag);
    // Closed before the log and the return, so the settings are back at their outer level whatever
    // the result.
    settings.endGroup();
    if (!whole)
        Logger::Instance().log(
            Logger::LevelWarning,
            "The layout of workspace %s in the preferences is damaged; its defaults are used",
            group.toUtf8().constData());
    return whole;
}
