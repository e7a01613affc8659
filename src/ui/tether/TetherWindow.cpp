#include "ui/tether/TetherWindow.h"

#include "camera/stream/Camera.h"
#include "camera/stream/StreamServer.h"
#include "core/Logger.h"
#include "core/SettingsFile.h"
#include "imaging/core/CpuMemoryPool.h"
#include "platform/os/UserSettingsPath.h"
#include "ui/tether/CameraBrowserView.h"
#include "ui/tether/CameraControl.h"
#include "ui/tether/CameraControlWidget.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/ConnectionWidget.h"
#include "ui/tether/PreviewWidget.h"
#include "ui/tether/TetherSettings.h"
#include "ui/tether/TopBar.h"
#include "ui/widgets/ManualOpener.h"
#include "ui/widgets/ScreenFit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr unsigned long kPoolCap = 0x80000000ul;
constexpr int kStreamPort = 1113;
constexpr int kCommunicationSection = 0x10000;

const char* yesNo(bool v)
{
    return v ? "true" : "false";
}

} // namespace

int TetherWindow::registerMetaTypes()
{
    return qRegisterMetaType<QMap<int, K7QStreamServer::ListEntry>>("K7QStreamValueMap");
}

TetherWindow::TetherWindow(ZarnImageProcessing::CpuMemoryPool* pool, QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_pool(pool)
{
    m_controller =
        new CameraController(nullptr, QGuiApplication::applicationDisplayName().toUtf8().toStdString(),
                             QCoreApplication::applicationVersion().toUtf8().toStdString());
    registerMetaTypes();

    SettingsFile settings(zarn::os::userSettingsPath());
    settings.beginGroup(kTetherSettingsGroup);
    const bool verbose = settings.value("verbose_logging_enabled", false).toBool();
    const bool communication = settings.value("com_logging_enabled", false).toBool();
    const bool autoPreview = settings.value("preview_enabled", true).toBool();
    settings.endGroup();
    Logger::Instance().setLogLevel(verbose ? 11 : 8);
    Logger::Instance().setLogSectionFlags(communication ? kCommunicationSection : 0);
    Logger::Instance().log(0x40000008, "Settings = %s", settings.path().toUtf8().constData());
    if (!settings.refusal().isEmpty())
        Logger::Instance().log(Logger::LevelWarning, "The settings take their defaults and are not saved: %s",
                               settings.refusal().toUtf8().constData());

    auto* menuBar = new QMenuBar(this);
    QMenu* help = menuBar->addMenu(tr("Help"));
    QAction* manual = help->addAction(tr("PELLIX Manual"));
    QAction* streaming = help->addAction(tr("Enable Streaming"));
    m_verboseLogging = help->addAction(tr("Enable Verbose Logging"));
    m_autoPreview = help->addAction(tr("Enable Auto Preview"));
    m_autoPreview->setCheckable(true);
    m_autoPreview->setChecked(autoPreview);
    m_verboseLogging->setCheckable(true);
    m_verboseLogging->setChecked(Logger::Instance().logLevel() == 11);
    connect(manual, &QAction::triggered, this, &TetherWindow::onTetherGuide);
    connect(streaming, &QAction::triggered, this, &TetherWindow::onEnableStreaming);
    connect(m_verboseLogging, &QAction::triggered, this, &TetherWindow::onVerboseLoggingTriggered);
    connect(m_autoPreview, &QAction::triggered, this, &TetherWindow::onAutoPreviewChanged);

    if (!m_pool) {
        m_pool = new ZarnImageProcessing::CpuMemoryPool(kPoolCap);
        ownsPool = true;
    }
    m_server = new K7QStreamServer::StreamServer(m_pool, m_controller->camera, kStreamPort);
    m_server->setAutoPreviewEnabled(autoPreview);
    m_preview = new PreviewWidget(m_server, nullptr);
    // A box layout takes a height for width as the item's minimum: at 940 pixels wide the preview's half
    // would ask for more than most windows have, and every control below it was squeezed until its text
    // was cut. Here the preview takes what the controls leave; it keeps the picture's shape itself.
    QSizePolicy previewPolicy = m_preview->sizePolicy();
    previewPolicy.setHeightForWidth(false);
    previewPolicy.setWidthForHeight(false);
    m_preview->setSizePolicy(previewPolicy);
    m_panel = new CameraControlWidget(CameraControlWidget::TetherWindowMode, m_controller, m_server,
                                      m_preview, nullptr);
    m_panel->setAutoPreviewEnabled(autoPreview);
    // No camera yet: the panel starts as it is left when one goes, with nothing to record or preview.
    m_panel->showDisconnected();
    m_topBar = new TopBar(nullptr);
    m_topBar->connectTo(m_panel, m_preview);
    setMinimumWidth(940);
    if (isWindow())
        ScreenFit::install(this);
    m_server->start();
    connect(m_panel, &CameraControlWidget::autoPreviewChanged, this,
            &TetherWindow::onAutoPreviewEnabledRemotely, Qt::QueuedConnection);

    auto* layout = new QVBoxLayout;
    layout->setMenuBar(menuBar);
    layout->addWidget(m_topBar);
    // Its stretch gives it the height above what the panels prefer, and takes height from it first: below
    // that, the panels' rows close up, down to their least heights.
    layout->addWidget(m_preview, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    m_connection = new ConnectionWidget(m_controller, nullptr, Qt::WindowFlags());
    m_cameraList = new CameraBrowserView(nullptr, Qt::WindowFlags());
    left->addWidget(m_cameraList);
    left->addWidget(m_connection);
    row->addLayout(left, 1);
    row->addWidget(m_panel, 2);
    layout->addLayout(row);
    connect(m_cameraList, &CameraBrowserView::onCameraClicked, m_connection, &ConnectionWidget::setCameraIp);
    connect(m_cameraList, &CameraBrowserView::onCameraDoubleClicked, m_connection,
            &ConnectionWidget::setCameraIpAndConnect);
    connect(m_controller, &CameraController::connected, m_cameraList,
            &CameraBrowserView::onConnectionStateChanged, Qt::QueuedConnection);
    setLayout(layout);
}

TetherWindow::~TetherWindow()
{
    delete m_controller;
    m_controller = nullptr;
    // The server's threads end here, so no notification reaches the panel or the preview after this.
    delete m_server;
    m_server = nullptr;
    // Frames still queued for the preview hold pool blocks; they go with it, before the pool.
    delete m_panel;
    m_panel = nullptr;
    delete m_preview;
    m_preview = nullptr;
    if (ownsPool)
        delete m_pool;
}

void TetherWindow::setAutoConnectAddress(const QString& address)
{
    if (address.isEmpty())
        return;
    m_controller->enableAutoReconnect(true);
    m_controller->setCameraIPAddress(address.toUtf8().toStdString());
    m_controller->connect();
    m_panel->setAutoRecord(true);
}

std::list<std::string> TetherWindow::getRecordedFileList() const
{
    return m_server->getRecordedFileList();
}

void TetherWindow::saveSettings()
{
    SettingsFile settings(zarn::os::userSettingsPath());
    settings.beginGroup(kTetherSettingsGroup);
    settings.setValue("preview_enabled", m_autoPreview->isChecked());
    settings.setValue("verbose_logging_enabled", m_verboseLogging->isChecked());
    settings.endGroup();
    settings.sync();
}

void TetherWindow::onTetherGuide()
{
    openManualFrom(QCoreApplication::applicationDirPath() + "/../Resources", this);
}

void TetherWindow::onEnableStreaming()
{
    Logger::Instance().log(11, "AP: TWW: Enable Streaming Selected, sending messages.");
    m_panel->onEnableStreaming();
}

void TetherWindow::onVerboseLoggingTriggered(bool checked)
{
    Logger::Instance().setLogLevel(checked ? 11 : 8);
    saveSettings();
}

void TetherWindow::onAutoPreviewChanged(bool checked)
{
    Logger::Instance().log(11, "AP: TWW: Auto Preview Changed, Checked = %s, sending messages.",
                           yesNo(checked));
    m_server->setAutoPreviewEnabled(checked);
    m_panel->setAutoPreviewEnabled(checked);
    saveSettings();
}

void TetherWindow::onAutoPreviewEnabledRemotely(bool enabled)
{
    Logger::Instance().log(11, "AP: TWW: Auto Preview Enabled Remotely, Enabled = %s", yesNo(enabled));
    m_autoPreview->setChecked(enabled);
    onAutoPreviewChanged(enabled);
}

bool TetherWindow::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    // The window keeps its minimum itself, so that a minimum that grew it for a reason shown and is less
    // again takes it back down. The parts' least heights are plain ones (the wrapped texts give no height
    // for width, which a box layout takes at every part's preferred height): the preview at its least and
    // the rows of the panel closed up, the window fits a laptop's screen with its reasons shown.
    if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) && layout()) {
        const int needed = layout()->totalMinimumSize().height();
        const int before = minimumHeight();
        if (needed > before && isVisible() && height() < needed && m_heightBeforeGrowth < 0)
            m_heightBeforeGrowth = height();
        if (needed != before)
            setMinimumHeight(needed);
        // A taller minimum grows the window, as a wrapped reason or the frame's height not yet known at the
        // show does; once the minimum is less again, a window still at the height it was grown to goes back
        // to the height it had, or to the minimum, so that it is left no taller than the screen.
        if (needed < before && isVisible() && height() <= before) {
            const int back = std::max(needed, m_heightBeforeGrowth);
            m_heightBeforeGrowth = -1;
            if (back < height())
                resize(width(), back);
        }
    }
    return handled;
}

void TetherWindow::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    Logger::Instance().submitEvent(AnalyticsEventCategory::Tether, "Tether Window Shown", "", 0);
}

void TetherWindow::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Logger::Instance().submitEvent(AnalyticsEventCategory::Tether, "Tether Window Hidden", "", 0);
}

void TetherWindow::closeEvent(QCloseEvent* event)
{
    m_controller->disconnect();
    emit windowClosed();
    event->accept();
}
