#include "ui/mainwindow/TovaMainWindow.h"

#include "core/AnalyticsUtils.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "core/ui/ConsoleWindow.h"
#include "core/ui/StatusPanel.h"
#include "core/ui/StatusPanelToolbar.h"
#include "core/ui/ZarnReportSaver.h"
#include "core/ui/ZarnReportShowLogsFolder.h"

#include <QAction>
#include <QDockWidget>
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
    : QMainWindow(parent), m_statusPanel(new StatusPanel), m_console(new ConsoleWindow(this))
{
    setWindowTitle("Pellix");
    resize(1280, 800);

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
}

TovaMainWindow::~TovaMainWindow() = default;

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
