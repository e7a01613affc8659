#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The desktop-notification controller, one per process: posts go to the desktop's notification service
// over the session bus, or to the log when there is no bus.
class GrowlController
{
public:
    static std::shared_ptr<GrowlController> getInstance();

    QStringList registrationNotifications() const;
    void performNotification(QString const& title, QString const& message);
    void betaNotificationWithMessage(QString const& message, QString const& downloadUrl);
    // Opens the click context in the default browser; only http and https addresses are followed.
    bool growlNotificationWasClicked(QString const& context);
};

namespace GrowlNotification {

class GrowlNotifier
{
public:
    GrowlNotifier();
    ~GrowlNotifier();
    GrowlNotifier(GrowlNotifier const&) = delete;
    GrowlNotifier& operator=(GrowlNotifier const&) = delete;

    void notify(QString const& title, QString const& message);

private:
    std::shared_ptr<GrowlController> m_controller;
};

} // namespace GrowlNotification
