// The main window's constructor: it assembles the running application in a fixed order; the ties
// between the parts are made in TovaMainWindowWiring.cpp.
#include "ui/mainwindow/TovaMainWindow.h"

#include "camera/stream/StreamServer.h"
#include "camera/tether/CameraController.h"
#include "camera/tether/PreviewWidget.h"
#include "clip/kinds/SequenceClip.h"
#include "core/Logger.h"
#include "core/MetaTypeNames.h"
#include "core/ZarnApplication.h"
#include "core/ui/ConsoleWindow.h"
#include "core/ui/StatusPanel.h"
#include "core/ui/StatusPanelToolbar.h"
#include "imaging/core/Context.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/PluginManager.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "prefs/ZarnVersion.h"
#include "prefs/ZarnWebSiteHandler.h"
#include "prefs/ui/ZarnTovaPreferencesDialogLauncher.h"
#include "project/ui/ZarnTovaProject.h"
#include "project/ui/ZarnTovaProjectFactory.h"
#include "project/ui/ZarnTovaProjectManager.h"
#include "surfaces/PLXActionEventHandler.h"
#include "timeline/TimelineContext.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/grading/hotkeys/HKeyWindow.h"
#include "ui/grading/hotkeys/HKeyWindowLauncher.h"
#include "ui/mainwindow/CentralPanel.h"
#include "ui/mainwindow/LeftPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/TopPanel.h"
#include "ui/mainwindow/VideoWindowCommandHandler.h"
#include "ui/mainwindow/VideoWindowKeyboardEventFilter.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/scopes/ScopesTool.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/TovaErrorDialog.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"
#include "viewer/sdi/SDIDiscovery.h"
#include "viewer/window/VideoWindow.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMetaType>
#include <QShortcut>
#include <QSplashScreen>
#include <QStackedWidget>

#include <boost/make_shared.hpp>

char const* const TovaMainWindow::StreamGroup = "camera_stream";
char const* const TovaMainWindow::StreamUdpPortKey = "udp_port";

namespace {

// The viewer's memory of which application workspace each mode belongs to.
QMap<ModeSettings, AppWorkspaces> makeModeWorkspaces()
{
    return {{ModeMotion, WorkspaceMotion},       {ModeMotionExport, WorkspaceMotion},
            {ModeStillsImport, WorkspaceStills}, {ModeStillsColor, WorkspaceStills},
            {ModeStillsExport, WorkspaceStills}, {ModeTranscode, WorkspaceTranscode}};
}

} // namespace

TovaMainWindow::TovaMainWindow(QWidget* parent)
    : ZarnWorkspace::MainWindow(parent), pluginManager(std::make_shared<PluginManager>()),
      updateAction(new QAction(this)), versionAction(new QAction(this))
{
    errorDialog = TovaNonModalErrorDialog::dialogFactory(this, false);
    transitionScreenshot = new QSplashScreen(QPixmap());

    QSplashScreen splash(QPixmap(QStringLiteral(":/images/window/zarn_logo"), "png"));
    splash.show();

    registerMetaTypes();

    workspaceNames << "motion_workspace" << "motion_export_workspace" << "stills_import_workspace"
                   << "stills_color_workspace" << "stills_export_workspace" << "transcode_workspace";
    for (int mode = 0; mode < workspaceNames.size(); ++mode)
        defaultsPending.insert(mode, true);

    settingsSaveTimer.setSingleShot(true);
    settingsSaveTimer.setInterval(500);
    connect(&settingsSaveTimer, &QTimer::timeout, this, qOverload<>(&TovaMainWindow::saveSettings));
    connect(this, &ZarnWorkspace::MainWindow::saveSettingsTop, &settingsSaveTimer, qOverload<>(&QTimer::start));

    bool const crashed = beginGpuCrashGuard();

    settings.sync();
    QStringList const groups = settings.childGroups();
    for (int mode = 0; mode < workspaceNames.size(); ++mode)
        if (groups.contains(workspaceNames[mode], Qt::CaseSensitive))
            defaultsPending[mode] = false;

    migratePreferences();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    setWindowTitle(QStringLiteral("PELLIX PROFESSIONAL - %1").arg(ZarnVersion::compactVersionString()));

    // From here on control-surface actions arrive as events of the window.
    PLXActionEventHandler::Instance().setActionEventTarget(this);
    preferences = new ZarnTovaPreferences(this);
    if (crashed)
        disableGpusAfterCrash();
    initGpus();
    webSiteHandler = boost::make_shared<ZarnWebSiteHandler>(
        (ZarnApplication::appResourcesPath() + "/cacert.pem").toLocal8Bit().toStdString(), std::string());
    // The launcher holds the manager as the boost pointer it takes; the window's own pointer owns it.
    std::shared_ptr<PluginManager> const manager = pluginManager;
    boost::shared_ptr<PluginManager> const boostManager(manager.get(), [manager](PluginManager*) {});
    m_preferencesLauncher = new ZarnTovaPreferencesDialogLauncher(boostManager, webSiteHandler, this);
    m_preferencesLauncher->connectTo(preferences);
    ZarnSDI::InitializeSDI(preferences->getSDIOutputSettings());

    m_console = new ConsoleWindow(this);
    createMenuBar();
    m_statusPanel = new StatusPanel;
    m_statusPanel->setFixedSize(600, 800);
    statusLayout()->addWidget(m_statusPanel);
    statusLayout()->addWidget(m_statusPanel->createToolbar());

    createViewer();
    createProjectSide();
    createTools();
    createPanels();
    wireViewer();
    wireProjectSide();
    wirePanels();

    TovaWidgetFactory::makeVisibilityAction(plxMenuBar->consoleAction, m_console);
    TovaWidgetFactory::makeVisibilityAction(plxMenuBar->viewerAction, videoWindow);
    plxMenuBar->scopesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    plxMenuBar->statusAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));

    topStack()->addWidget(topPanel);
    leftStack()->addWidget(leftPanel);
    centerStack()->addWidget(centralPanel);
    // The grading side and the batch list join these stacks with their panels.
    rightStack()->addWidget(new QWidget);
    bottomStack()->addWidget(new QWidget);
    topDock()->setMinimumHeight(110);
    bottomDock()->setMinimumHeight(190);

    connect(qApp, &QCoreApplication::aboutToQuit, this, &TovaMainWindow::aboutToQuit);

    videoWindow->forceUpdateVideoDecodeMode();
    preferences->triggerSignals();
    setDefaultModeSettings();

    askKeyboardShortcutQuestion(applicationActions->actions());

    pluginUpdateQuestion = new TovaYesNoMessageBox(
        tr("One of the plugins that are loaded require an update of PELLIX Pro.") + "  \n\n" +
            tr("Would you like to update?"),
        tr("Update PELLIX Pro?"));
    connect(pluginUpdateQuestion, &QDialog::accepted, this, &TovaMainWindow::updateApplication);
    pluginUpdateQuestion->setWindowFlags(Qt::WindowStaysOnTopHint);

    startAnalyticsSession();
    endGpuCrashGuard(crashed);
    splash.finish(parent);
    finalizeMenuBar();
}

void TovaMainWindow::registerMetaTypes()
{
    qRegisterMetaType<unsigned long>("size_t");
    qRegisterMetaType<long>("nframe_t");
    registerMetaTypeNames<Clipptr_t>({"Clipptr_t", "boost::shared_ptr<TOVA::Clip>"});
    registerMetaTypeNames<QList<Clipptr_t>>({"ClipptrList", "QList<boost::shared_ptr<TOVA::Clip>>", "QList<Clipptr_t>"});
    qRegisterMetaType<QVariant>("QVariant");
    qRegisterMetaType<QMap<int, QString>>("ValueMap");
    qRegisterMetaType<StatusPanelModel::Type>("StatusPanelModel::Type");
}

void TovaMainWindow::createMenuBar()
{
    std::shared_ptr<PluginManager> const manager = pluginManager;
    boost::shared_ptr<PluginManager> const boostManager(manager.get(), [manager](PluginManager*) {});
    plxMenuBar = new PLXMenuBar(boostManager, m_preferencesLauncher, webSiteHandler, this);
    setMenuBar(plxMenuBar);
}

void TovaMainWindow::createViewer()
{
    videoWindow = new VideoWindow(preferences->getSnapshotSettings(), preferences->getMemorySettings(),
                                  preferences->getBrontalAKBSettings(), preferences->getGeneralSettings(),
                                  makeModeWorkspaces(), preferences->getSDIOutputSettings(), PlayerTypeMain,
                                  preferences->getGeneralSettings()->forceVideoPlayerSimpleMode(), this);
    fullscreenShortcut = new QShortcut(QKeySequence(QStringLiteral("CTRL+F")), this, nullptr, nullptr,
                                       Qt::WindowShortcut);
    connect(fullscreenShortcut, &QShortcut::activated, this, &TovaMainWindow::endFullscreenShortcut);
    connect(fullscreenShortcut, &QShortcut::activatedAmbiguously, this, &TovaMainWindow::endFullscreenShortcut);
    fullscreenShortcut->setEnabled(false);

    // The handler turns the viewer's edits into undo commands for as long as the viewer lives.
    auto* handler = new VideoWindowCommandHandler(videoWindow);
    connect(videoWindow, &QObject::destroyed, [handler] { delete handler; });
    m_keyFilter = new VideoWindowKeyboardEventFilter(videoWindow, this);
    installEventFilter(m_keyFilter);
    videoWindow->resize(800, 600);
}

void TovaMainWindow::createProjectSide()
{
    m_projectFactory = new ZarnTovaProjectFactory(preferences->getProjectSettings(), preferences->getGeneralSettings(),
                                                  preferences->getProjectAutoSaveSettings(), this);
    ZarnTovaProjectPtr const project = m_projectFactory->createProject();
    QModelIndex sequenceIndex;
    boost::shared_ptr<TOVA::SequenceClip> sequence;
    if (BinTreeModel* model = project->getModel()) {
        sequenceIndex = model->addEmptySequence(QString(), model->getRootIndex(), false);
        sequence = model->getSequenceItem(sequenceIndex);
    }

    cameraController = new CameraController(this, QGuiApplication::applicationDisplayName().toStdString(),
                                            QCoreApplication::applicationVersion().toStdString());
    settings.beginGroup(StreamGroup);
    int const port = settings.value(StreamUdpPortKey, DefaultStreamUdpPort).toInt();
    settings.endGroup();
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    ZarnImageProcessing::CpuMemoryPool* const pool =
        context->imageProcessingContext ? context->imageProcessingContext->memoryPool.get() : nullptr;
    streamServer = new K7QStreamServer::StreamServer(pool, cameraController->camera, port);

    m_fileBrowser = new FileBrowserWidget(m_projectFactory->getThumbnailRenderQueue(), pluginManager,
                                          &workspaceNames, cameraController);
    browserView = new BrowserViewAggregate(project, m_projectFactory, nullptr, &workspaceNames, cameraController,
                                           m_fileBrowser, streamServer, this);

    timelineWindow = new timeline_win(preferences->getTimelineGuiSettings(), m_projectFactory->getThumbnailRenderQueue());
    if (sequence)
        timelineWindow->setTimeLine(sequenceIndex, sequence->getSequence());
    QScreen const* const screen = QGuiApplication::primaryScreen();
    QRect const area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    timelineWindow->move(0, area.bottom() - timelineWindow->height());
    timelineWindow->resize(area.width(), timelineWindow->height());

    projectManager = new ZarnTovaProjectManager(preferences->getProjectSettings(), browserView->getProjectProvider(),
                                                m_projectFactory, this);
    projectManager->connectToProject(project);
}

void TovaMainWindow::createTools()
{
    scopesTool = new ScopesTool;

    timelineWindow->addToolActionsToMenu(plxMenuBar->timelineMenu);

    m_quickHelp = new HKeyWindowLauncher(this);
    applicationActions = new ZarnTovaApplicationActions(this);
    applicationActions->connectTo(this, videoWindow, m_quickHelp, timelineWindow, nullptr, nullptr, nullptr,
                                  plxMenuBar);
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

    m_quickHelp->setActions(applicationActions->actionList());
    m_keyFilter->setActions(applicationActions->actionList());
    if (KeyboardShortcutSettings* shortcuts = preferences->getKeyboardShortcutSettings()) {
        // The settings only list their groups: the window owns this one.
        KeyboardShortcutGroup* group = applicationActions->createApplicationShortcutGroup();
        group->setParent(this);
        shortcuts->addGroup(group);
    }
}

void TovaMainWindow::createPanels()
{
    auto* preview = new PreviewWidget(streamServer, nullptr);
    centralPanel = new CentralPanel(videoWindow, videoWindow->displayWidget(), plxMenuBar->videoOnSecondMonitorAction,
                                    cameraController, streamServer, preview, this);
    centralPanel->connectTo(preferences);
    // Also where the browser takes the files the desktop and the other programs hand over.
    browserView->connectTo(centralPanel, videoWindow, timelineWindow, nullptr);
    leftPanel = new LeftPanel(browserView, nullptr, leftDock());
    topPanel = new TopPanel(scopesTool);
    if (centralPanel->videoOnSecondMonitor())
        centralPanel->onMonitorButtonToggled(true);
}

void TovaMainWindow::finalizeMenuBar()
{
    // The menu bar hides the Timeline menu outside the timeline's focus; its keys stay as window shortcuts.
    if (m_menuBarFinalized || plxMenuBar == nullptr || plxMenuBar->timelineMenu == nullptr)
        return;
    m_menuBarFinalized = true;
    QList<QAction*> const actions = plxMenuBar->timelineMenu->actions();
    for (QAction* action : actions) {
        if (action->shortcut().isEmpty())
            continue;
        QWidget* const owner = action->parentWidget() ? action->parentWidget() : this;
        auto* shortcut = new QShortcut(action->shortcut(), owner, nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
    }
}
