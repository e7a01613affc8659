#include "ui/mainwindow/TovaMainWindow.h"

#include "core/AnalyticsUtils.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "core/ui/ConsoleWindow.h"
#include "core/ui/StatusPanel.h"
#include "core/ui/StatusPanelToolbar.h"
#include "core/ui/ZarnReportSaver.h"
#include "core/ui/ZarnReportShowLogsFolder.h"
#include "ui/mainwindow/LeftPanel.h"

#include <QAction>
#include <QDockWidget>
#include <QFrame>
#include <QShortcut>
#include <QSplashScreen>
#include <QGuiApplication>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The measurement-protocol property of the application.
char const* const kTrackingId = "UA-60024-1";
} // namespace

TovaMainWindow::TovaMainWindow(QWidget* parent)
    : ZarnWorkspace::MainWindow(parent), m_statusPanel(new StatusPanel), m_console(new ConsoleWindow(this))
{
    setWindowTitle("Pellix");
    resize(1280, 800);

    transitionScreenshot = new QSplashScreen(QPixmap());
    workspaceNames << "motion_workspace" << "motion_export_workspace" << "stills_import_workspace"
                   << "stills_color_workspace" << "stills_export_workspace" << "transcode_workspace";
    for (int mode = 0; mode < workspaceNames.size(); ++mode)
        defaultsPending.insert(mode, true);
    settingsSaveTimer.setSingleShot(true);
    settingsSaveTimer.setInterval(500);
    connect(&settingsSaveTimer, &QTimer::timeout, this, qOverload<>(&TovaMainWindow::saveSettings));
    connect(this, &ZarnWorkspace::MainWindow::saveSettingsTop, &settingsSaveTimer, qOverload<>(&QTimer::start));
    settings.sync();
    QStringList const groups = settings.childGroups();
    for (int mode = 0; mode < workspaceNames.size(); ++mode) {
        if (groups.contains(workspaceNames[mode], Qt::CaseSensitive))
            defaultsPending[mode] = false;
    }
    fullscreenShortcut = new QShortcut(QKeySequence(QStringLiteral("CTRL+F")), this, nullptr, nullptr,
                                       Qt::WindowShortcut);
    fullscreenShortcut->setEnabled(false);
    connect(fullscreenShortcut, &QShortcut::activated, this, &TovaMainWindow::endFullscreenShortcut);

    auto* dock = new QDockWidget("Status", this);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(m_statusPanel->createToolbar());
    layout->addWidget(m_statusPanel);
    dock->setWidget(holder);
    addDockWidget(Qt::BottomDockWidgetArea, dock);

    QMenu* window = menuBar()->addMenu("Window");
    QAction* console = window->addAction("Console");
    connect(console, &QAction::triggered, m_console, [this] {
        m_console->show();
        m_console->raise();
    });

    QMenu* help = menuBar()->addMenu("Help");
    auto* logs = new ZarnReportShowLogsFolder(this);
    auto* saver = new ZarnReportSaver(ZarnReportSaver::Pro, this);
    help->addAction(logs->createShowLogsFolderAction(this));
    help->addAction(saver->createSaveReportAction(this));
    help->addAction(saver->createSaveSystemInformationAction(this));

    setupAnalytics();
    connect(modeTabBar(), &QTabBar::currentChanged, this, &TovaMainWindow::modeTabChanged);
    setDefaultModeSettings();
}

TovaMainWindow::~TovaMainWindow()
{
    delete transitionScreenshot;
    if (fullscreenVideoFrame != nullptr && fullscreenVideoFrame->parent() == nullptr)
        delete fullscreenVideoFrame;
}

void TovaMainWindow::loadSettings(QSettings& store, QString const& group)
{
    ZarnWorkspace::MainWindow::loadSettings(store, group);
    if (leftPanel != nullptr) {
        store.beginGroup(group);
        leftPanel->setExpandedWithoutUpdate(store.value(QStringLiteral("left_panel_expanded"), false).toBool());
        leftPanel->setSidebarWidth(store.value(QStringLiteral("left_panel_sidebar_width"), 0).toInt());
        store.endGroup();
    }
}

void TovaMainWindow::saveSettings(QSettings& store, QString const& group)
{
    if (resettingLayout)
        return;
    store.beginGroup(QStringLiteral("window"));
    store.beginGroup(QStringLiteral("mainwindow"));
    store.setValue(QStringLiteral("fullscreen_state"), fullscreenState);
    store.endGroup();
    store.endGroup();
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
    QWidget::resizeEvent(event);
}

void TovaMainWindow::setupAnalytics()
{
    TovaSettings settings;
    settings.beginGroup("analytics");
    QString clientId = settings.value("analytics_client_id").toString();
    if (clientId.isEmpty()) {
        clientId = QString::fromStdString(AnalyticsUtils::newClientId());
        settings.setValue("analytics_client_id", clientId);
    }
    bool const consent = settings.value("analytics_consent_given", true).toBool();
    settings.endGroup();

    QSize const screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    Logger& logger = Logger::Instance();
    logger.setupAnalytics(kTrackingId, clientId.toStdString(), AnalyticsUtils::getUserAgent("PELLIX"),
                          QLocale().bcp47Name().toStdString(), screen.width(), screen.height());
    if (consent) {
        logger.startAnalyticsSession();
        logger.submitEvent(AnalyticsEventCategory::AppStart, "Application Started", "Pellix Pro", 0);
    } else {
        logger.shutdownAnalyticsNoSubmit();
    }
}

void TovaMainWindow::init()
{
    show();
    m_console->loadPanelStateTracker(m_console->pos());
}
