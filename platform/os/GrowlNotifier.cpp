/*
 * Posts desktop notifications and opens the web page behind a clicked one. GrowlNotifier::notify
 * passes its text to the process-wide GrowlController, which calls Notify on the session bus and
 * falls back to a log line when the call cannot be sent. A click takes a separate path: its
 * context is treated as an address, checked, and given to the desktop to open.
 */
#include "platform/os/GrowlNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>
#include <QVariantMap>
#include <QtGlobal>

std::shared_ptr<GrowlController> GrowlController::getInstance()
{
    // Made on the first call; C++ runs this initialisation once even when threads race for it.
    static std::shared_ptr<GrowlController> const instance = std::make_shared<GrowlController>();
    return instance;
}

QStringList GrowlController::registrationNotifications() const
{
    return {"Export Finished", "Export Error", "Batch Finished", "New Beta Available",
            "New Support Release Available"};
}

void GrowlController::performNotification(QString const& title, QString const& message)
{
    // Without a session bus named in the environment nothing is started to find one: the line is logged.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
            // The types must match the signature of Notify, hence the casts: 0 replaces no earlier
            // notification, -1 leaves the display time to the service.
            call << QStringLiteral("Pellix") << quint32(0) << QString() << title << message << QStringList()
                 << QVariantMap() << qint32(-1);
            // True means the message was queued, not that it was shown; no reply is awaited.
            if (bus.send(call))
                return;
        }
    }
    qInfo("Notification: %s: %s", qUtf8Printable(title), qUtf8Printable(message));
}

void GrowlController::betaNotificationWithMessage(QString const&, QString const&) {}

bool GrowlController::growlNotificationWasClicked(QString const& context)
{
    if (context.isEmpty())
        return false;
    // Strict parsing makes a malformed address invalid instead of repairing it.
    QUrl const url(context, QUrl::StrictMode);
    QString const scheme = url.scheme().toLower();
    // A click context could name any handler (file:, custom schemes); only web pages are opened.
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

namespace GrowlNotification {

GrowlNotifier::GrowlNotifier() : m_controller(GrowlController::getInstance()) {}

GrowlNotifier::~GrowlNotifier() = default;

void GrowlNotifier::notify(QString const& title, QString const& message)
{
    QByteArray const titleBytes = title.toUtf8();
    QByteArray const messageBytes = message.toUtf8();
    m_controller->performNotification(QString::fromUtf8(titleBytes), QString::fromUtf8(messageBytes));
}

} // namespace GrowlNotification
