#include "ui/mainwindow/TovaMainWindow.h"

#include "camera/stream/StreamServer.h"
#include "camera/tether/CameraController.h"
#include "clip/kinds/SequenceClip.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "core/ui/ConsoleWindow.h"
#include "core/ui/StatusPanel.h"
#include "core/ui/StatusPanelToolbar.h"
#include "core/ui/ZarnReportSaver.h"
#include "core/ui/ZarnReportShowLogsFolder.h"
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
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/TovaMessageBox.h"
#include "viewer/sdi/SDIDiscovery.h"

#include <QAction>
#include <boost/make_shared.hpp>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QFrame>
#include <QMenuBar>
#include <QShortcut>
#include <QSplashScreen>
#include <QVBoxLayout>

char const* const TovaMainWindow::StreamGroup = "camera_stream";
char const* const TovaMainWindow::StreamUdpPortKey = "udp_port";

TovaMainWindow::TovaMainWindow(QWidget* parent)
    : ZarnWorkspace::MainWindow(parent), pluginManager(std::make_shared<PluginManager>()),
      updateAction(new QAction(this)), versionAction(new QAction(this))
{
    workspaceNames << "motion_workspace" << "motion_export_workspace" << "stills_import_workspace"
                   << "stills_color_workspace" << "stills_export_workspace" << "transcode_workspace";
    for (int mode = 0; mode < workspaceNames.size(); ++mode)
        defaultsPending.insert(mode, true);

    transitionScreenshot = new QSplashScreen(QPixmap());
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

    m_statusPanel = new StatusPanel;
    m_console = new ConsoleWindow(this);
    auto* dock = new QDockWidget("Status", this);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(m_statusPanel->createToolbar());
    layout->addWidget(m_statusPanel);
    dock->setWidget(holder);
    addDockWidget(Qt::BottomDockWidgetArea, dock);

    preferences = new ZarnTovaPreferences(this);
    if (crashed)
        disableGpusAfterCrash();
    initGpus();
    webSiteHandler = boost::make_shared<ZarnWebSiteHandler>(
        (ZarnApplication::appResourcesPath() + "/cacert.pem").toLocal8Bit().toStdString(), std::string());
    // The launcher holds the manager as the boost pointer it takes; the window's own pointer owns it.
    std::shared_ptr<PluginManager> const manager = pluginManager;
    m_preferencesLauncher = new ZarnTovaPreferencesDialogLauncher(
        boost::shared_ptr<PluginManager>(manager.get(), [manager](PluginManager*) {}), webSiteHandler, this);
    m_preferencesLauncher->connectTo(preferences);
    ZarnSDI::InitializeSDI(preferences->getSDIOutputSettings());

    createProjectSide();
    createWorkspaceMenu();
    createHelpMenu();
    connect(modeTabBar(), &QTabBar::currentChanged, this, &TovaMainWindow::modeTabChanged);
    fullscreenShortcut = new QShortcut(QKeySequence(QStringLiteral("CTRL+F")), this, nullptr, nullptr,
                                       Qt::WindowShortcut);
    fullscreenShortcut->setEnabled(false);
    connect(fullscreenShortcut, &QShortcut::activated, this, &TovaMainWindow::endFullscreenShortcut);
    for (ZarnWorkspace::DockPanel* dock : {topDock(), bottomDock(), rightDock(), leftDock()}) {
        connect(dock, &ZarnWorkspace::DockPanel::mouseClickedDockBar, this,
                &TovaMainWindow::showTransitionScreenshot);
        connect(dock, &ZarnWorkspace::DockPanel::doneClickedDockBar, this,
                &TovaMainWindow::closeTransitionScreenshot);
    }
    PLXActionEventHandler::Instance().setActionEventTarget(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TovaMainWindow::aboutToQuit);

    // The application actions join the shell with the menu bar; until then no shortcut is compared.
    askKeyboardShortcutQuestion({});

    pluginUpdateQuestion = new TovaYesNoMessageBox(
        tr("One of the plugins that are loaded require an update of PELLIX Pro.") + "  \n\n" +
            tr("Would you like to update?"),
        tr("Update PELLIX Pro?"));
    connect(pluginUpdateQuestion, &QDialog::accepted, this, &TovaMainWindow::updateApplication);
    pluginUpdateQuestion->setWindowFlags(Qt::WindowStaysOnTopHint);

    setDefaultModeSettings();
    startAnalyticsSession();
    endGpuCrashGuard(crashed);
}

TovaMainWindow::~TovaMainWindow()
{
    // The surfaces' threads post to the window for as long as it is their target.
    PLXActionEventHandler::Instance().setActionEventTarget(nullptr);
    // Panels hold the projects and the browser's threads: they go before the managers they use.
    delete browserView;
    browserView = nullptr;
    if (m_fileBrowser && !m_fileBrowser->parent())
        delete m_fileBrowser.data();
    delete streamServer;
    streamServer = nullptr;
    delete pluginUpdateQuestion;
    delete transitionScreenshot;
    if (fullscreenVideoFrame != nullptr && fullscreenVideoFrame->parent() == nullptr)
        delete fullscreenVideoFrame;
    if (pluginManager)
        pluginManager->shutdown();
}

void TovaMainWindow::createProjectSide()
{
    m_projectFactory = new ZarnTovaProjectFactory(preferences->getProjectSettings(), preferences->getGeneralSettings(),
                                                  preferences->getProjectAutoSaveSettings(), this);
    ZarnTovaProjectPtr const project = m_projectFactory->createProject();
    if (BinTreeModel* model = project->getModel())
        model->addEmptySequence(QString(), model->getRootIndex(), false);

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
    // Also where the browser takes the files the desktop and the other programs hand over; the viewer
    // panels join these connections once the shell has them.
    browserView->connectTo(nullptr, nullptr, nullptr, nullptr);

    projectManager = new ZarnTovaProjectManager(preferences->getProjectSettings(), browserView->getProjectProvider(),
                                                m_projectFactory, this);
    projectManager->connectToProject(project);
}

void TovaMainWindow::createWorkspaceMenu()
{
    QMenu* workspace = menuBar()->addMenu("Workspace");
    m_workspaceGroup = new QActionGroup(this);
    struct Entry
    {
        QAction** action;
        char const* text;
        void (ZarnWorkspace::MainWindow::*slot)();
    };
    Entry const entries[] = {
        {&m_motionWorkspaceAction, "Motion Workspace", &ZarnWorkspace::MainWindow::setWorkspaceMotion},
        {&m_stillsWorkspaceAction, "Stills Workspace", &ZarnWorkspace::MainWindow::setWorkspaceStills},
        {&m_transcodeWorkspaceAction, "Transcode Workspace", &ZarnWorkspace::MainWindow::setWorkspaceTranscode},
    };
    for (Entry const& entry : entries) {
        QAction* action = workspace->addAction(entry.text);
        action->setCheckable(true);
        m_workspaceGroup->addAction(action);
        connect(action, &QAction::triggered, this, entry.slot);
        *entry.action = action;
    }
    m_motionWorkspaceAction->setChecked(true);

    QMenu* window = menuBar()->addMenu("Window");
    QAction* console = window->addAction("Console");
    connect(console, &QAction::triggered, m_console, [this] {
        m_console->show();
        m_console->raise();
    });
}

void TovaMainWindow::createHelpMenu()
{
    QMenu* help = menuBar()->addMenu("Help");
    auto* logs = new ZarnReportShowLogsFolder(this);
    auto* saver = new ZarnReportSaver(ZarnReportSaver::Pro, this);
    help->addAction(logs->createShowLogsFolderAction(this));
    help->addAction(saver->createSaveReportAction(this));
    help->addAction(saver->createSaveSystemInformationAction(this));
    versionAction->setText(QString::fromLatin1(ZarnVersion::fullVersionString()));
    connect(versionAction, &QAction::triggered, this, &TovaMainWindow::copyAppVersionClipboard);
    help->addAction(versionAction);
    help->addSeparator();
}

QString TovaMainWindow::workspaceName(int mode) const
{
    return mode >= 0 && mode < workspaceNames.size() ? workspaceNames[mode] : workspaceNames.first();
}

void TovaMainWindow::askKeyboardShortcutQuestion(QList<QAction*> const& actions)
{
    static struct
    {
        char const* name;
        Qt::Key key;
    } const changedDefaults[] = {
        {"player.set_marker", Qt::Key_M},
        {"player.active_eye_toggle", Qt::Key_T},
        {"player.video_out_toggle", Qt::Key_V},
    };
    settings.beginGroup("keyboard_group");
    if (settings.value("should_show_keyboard_shortuct_dialog_2", false).toBool()) {
        bool changed = false;
        for (QAction* action : actions) {
            for (auto const& entry : changedDefaults)
                changed = changed || (action && action->objectName() == QLatin1String(entry.name) &&
                                      action->shortcut().matches(QKeySequence(entry.key)) == QKeySequence::NoMatch);
            if (changed)
                break;
        }
        if (changed) {
            TovaYesNoMessageBox question(
                tr("The default keyboard shortcuts have changed. Would you like to use the new defaults?"),
                tr("PELLIX Keyboard Shortcuts Changed"));
            if (question.exec() == 1) {
                for (QAction* action : actions)
                    KeyboardShortcutAction::resetToDefaultShortcuts(action);
            } else if (m_preferencesLauncher) {
                // Tab 10 is the Keyboard page; 11 would be the control devices.
                m_preferencesLauncher->showDialogAtIndex(KeyboardPreferencesTab);
            }
        }
    }
    settings.setValue("should_show_keyboard_shortuct_dialog_2", false);
    settings.endGroup();
}
