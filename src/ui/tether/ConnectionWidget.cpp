/*
 * Turns the typed address and one button into connect, stop and disconnect requests, and shows the
 * controller's reports as button text and a status line. Valid input is stored and passed to the
 * controller before the button can act on it. A press only asks; the reports that arrive later
 * through queued connections change the connection flags. Those flags decide what the next press
 * means.
 */
#include "ui/tether/ConnectionWidget.h"

#include "camera/stream/Camera.h"
#include "core/Logger.h"
#include "core/SettingsFile.h"
#include "platform/os/UserSettingsPath.h"
#include "ui/tether/CameraController.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/WrappingLabel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

ConnectionWidget::ConnectionWidget(CameraController* controller, QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_controller(controller)
{
    // Queued delivery runs these handlers later from this widget's event loop, even when the
    // controller emits inside a call made by onConnectPressed(). The flags therefore never change
    // halfway through that method.
    connect(m_controller, &CameraController::busyCursor, this, &ConnectionWidget::onBusyCursor,
            Qt::QueuedConnection);
    connect(m_controller, &CameraController::connected, this, &ConnectionWidget::onConnectionStateChanged,
            Qt::QueuedConnection);
    connect(m_controller, &CameraController::connectTryFailed, this, &ConnectionWidget::onConnectTryFailed,
            Qt::QueuedConnection);
    connect(m_controller, &CameraController::connectFailed, this, &ConnectionWidget::onConnectFailed,
            Qt::QueuedConnection);
    connect(m_controller, &CameraController::cameraLost, this, &ConnectionWidget::onCameraLost,
            Qt::QueuedConnection);

    auto* layout = new QVBoxLayout;
    layout->addWidget(new QLabel("Camera IP Address:"));
    m_address = new QLineEdit;
    m_address->setMinimumWidth(100);
    m_address->setPlaceholderText("Select a camera or enter an IP address...");
    layout->addWidget(m_address);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_connect = TovaWidgetFactory::newPushButton("Connect");
    m_connect->setEnabled(false);
    m_connect->setMinimumSize(80, 25);
    // The action hangs on pressed(), not clicked(), so it starts as the button goes down.
    // clickConnectByAnimation() relies on this.
    connect(m_connect, &QPushButton::pressed, this, &ConnectionWidget::onConnectPressed);
    row->addWidget(m_connect);
    layout->addLayout(row);
    m_status = new WrappingLabel;
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->hide();
    layout->addWidget(m_status);
    layout->addStretch(1);
    setLayout(layout);

    connect(m_address, &QLineEdit::returnPressed, m_connect, [this] { clickConnectByAnimation(); });
    connect(m_address, &QLineEdit::textChanged, this, &ConnectionWidget::onCameraIPChanged);
}

void ConnectionWidget::setCameraIp(const QString& addr)
{
    m_address->setText(addr);
}

void ConnectionWidget::setCameraIpAndConnect(const QString& addr)
{
    // A changed text runs onCameraIPChanged() at once, which passes on the address and enables the
    // button. The click must come second, because a disabled button ignores it.
    m_address->setText(addr);
    clickConnectByAnimation();
}

void ConnectionWidget::clickConnectByAnimation()
{
    // A click by animation while the last one still holds the button down only prolongs it, with no
    // second pressed(): this click is acted on here, so it is not lost.
    bool const stillDown = m_connect->isDown();
    m_connect->animateClick(100);
    if (stillDown && m_connect->isEnabled())
        onConnectPressed();
}

namespace {
// Only dotted IPv4: an IPv6 text parses too but has no dots.
bool isCameraAddress(const QString& addr)
{
    return !QHostAddress(addr).isNull() && addr.count('.') == 3;
}
} // namespace

void ConnectionWidget::onCameraIPChanged(const QString& addr)
{
    if (!isCameraAddress(addr)) {
        m_connect->setEnabled(false);
        return;
    }
    SettingsFile settings(zarn::os::userSettingsPath());
    settings.beginGroup("k7qtether");
    settings.setValue("last_ip_addr", addr);
    settings.endGroup();
    settings.sync();
    m_connect->setEnabled(true);
    m_controller->setCameraIPAddress(addr.toUtf8().toStdString());
}

void ConnectionWidget::onConnectPressed()
{
    Logger::Instance().log(8, "Connect Pressed!");
    // During an attempt the button means Stop. The flag silences further try reports and makes
    // onBusyCursor(false) end with the "was stopped" text.
    if (connecting && !isConnected) {
        stopRequested = true;
        m_controller->disconnect();
        showStatus(tr("Stopping the connection to %1...").arg(shownAddress()), false);
        return;
    }
    // When the widget still shows a connection that the controller no longer has, there is nothing
    // to disconnect, so the press just puts the display back to disconnected.
    if (!isConnected)
        m_controller->connect();
    else if (m_controller->isCameraConnected())
        m_controller->disconnect();
    else
        onConnectionStateChanged(false);
}

void ConnectionWidget::onBusyCursor(bool enable)
{
    // Override cursors stack up in Qt, so each report with true needs exactly one with false, or
    // the wait cursor stays on.
    if (enable)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    connecting = enable;
    // A new attempt forgets an earlier stop. When the attempt ends, the flag is used up here, so
    // the message appears once.
    if (enable) {
        stopRequested = false;
        showStatus(tr("Connecting to %1... Press Stop to give up.").arg(shownAddress()), false);
    } else if (stopRequested) {
        stopRequested = false;
        showStatus(tr("Not connected: connecting to %1 was stopped.").arg(shownAddress()), false);
    }
    // Once connected, the button belongs to onConnectionStateChanged(), and the end of the attempt
    // must not turn "Disconnect" back into "Connect".
    if (!isConnected) {
        m_connect->setText(enable ? tr("Stop") : tr("Connect"));
        m_connect->setEnabled(enable || isCameraAddress(m_address->text()));
    }
}

void ConnectionWidget::onConnectTryFailed(int attempt, int attempts, const QString& address,
                                          const QString& reason)
{
    // A report already queued when Stop was pressed would otherwise overwrite the stopping
    // message.
    if (!connecting || stopRequested)
        return;
    showStatus(tr("Connecting to %1: try %2 of %3 failed (%4). Trying again; press Stop to give up.")
                   .arg(address)
                   .arg(attempt)
                   .arg(attempts)
                   .arg(reason),
               true);
}

void ConnectionWidget::onConnectFailed(const QString& address, const QString& reason)
{
    showStatus(tr("Could not connect to %1: %2. Check the address and the camera's network, then press "
                  "Connect to try again.")
                   .arg(address, reason.isEmpty() ? tr("no answer") : reason),
               true);
}

void ConnectionWidget::onCameraLost(const QString& address)
{
    showStatus(tr("The camera at %1 stopped answering and is disconnected. Check its network, then press "
                  "Connect to connect again.")
                   .arg(address),
               true);
}

// The style sheet is also state: red marks a failure, and onConnectionStateChanged() reads it to
// decide whether the text may be removed. An empty text hides the label.
void ConnectionWidget::showStatus(const QString& text, bool failure)
{
    m_status->setText(text);
    m_status->setStyleSheet(failure ? "QLabel {color : red; }" : QString());
    m_status->setVisible(!text.isEmpty());
}

// Falls back to the camera's own address when the line is empty or half typed, as after a
// connection not started from here.
QString ConnectionWidget::shownAddress() const
{
    QString const typed = m_address->text();
    return isCameraAddress(typed) ? typed : QString::fromStdString(m_controller->camera->cameraIP());
}

void ConnectionWidget::onConnectionStateChanged(bool connected)
{
    isConnected = connected;
    m_address->setEnabled(!connected);
    m_connect->setText(connected ? "Disconnect" : connecting ? tr("Stop") : tr("Connect"));
    // A camera connected from elsewhere (the command line) leaves the line empty; it can still be let go.
    m_connect->setEnabled(connected || connecting || isCameraAddress(m_address->text()));
    // On a disconnect a neutral text such as "Connected to ..." is cleared, but a red one stays,
    // so the reason for a loss remains readable.
    if (connected)
        showStatus(tr("Connected to %1.").arg(shownAddress()), false);
    else if (!connecting && m_status->styleSheet().isEmpty())
        showStatus(QString(), false);
}
