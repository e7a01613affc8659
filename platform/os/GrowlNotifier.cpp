#include "platform/os/GrowlNotifier.h"

#include <QDesktopServices>
#include <QUrl>

std::shared_ptr<GrowlController> GrowlController::getInstance()
{
    static std::shared_ptr<GrowlController> const instance = std::make_shared<GrowlController>();
    return instance;
}

QStringList GrowlController::registrationNotifications() const
{
    return {"Export Finished", "Export Error", "Batch Finished", "New Beta Available",
            "New Support Release Available"};
}

void GrowlController::performNotification(QString const&, QString const&) {}

void GrowlController::betaNotificationWithMessage(QString const&, QString const&) {}

bool GrowlController::growlNotificationWasClicked(QString const& context)
{
    if (context.isEmpty())
        return false;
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
