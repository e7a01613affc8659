// Desktop notifications: with a session bus they reach the notification service's Notify call, with the
// title and text as the program gave them; without one they are logged.
#include "platform/os/GrowlNotifier.h"

#include "support/FileOpenSink.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// The notification service of a desktop, as far as the notifier uses it.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One entry per call, in the form "application|summary|body".
    QStringList received;

public slots:
    // Q_SCRIPTABLE makes the slot visible under ExportScriptableSlots. The types and their order
    // form the D-Bus signature of Notify, so the parameters the test ignores must stay.
    Q_SCRIPTABLE uint Notify(QString const& application, uint, QString const&, QString const& summary,
                             QString const& body, QStringList const&, QVariantMap const&, int)
    {
        received << application + "|" + summary + "|" + body;
        // The size after the append serves as the notification's id, so the first is 1; the
        // interface does not allow 0.
        return uint(received.size());
    }
};

// These are globals because a Qt message handler is a plain function and cannot carry state.
QStringList logged;
QtMessageHandler previous = nullptr;

// Keeps the notifier's lines and hands everything else to the handler that was there before, if
// there was one, so other messages still appear in the test output.
void capture(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (message.startsWith("Notification: "))
        logged << message;
    else if (previous)
        previous(type, context, message);
}

} // namespace

TEST(GrowlNotifierTest, PostsReachTheSessionBusServiceOrTheLog)
{
    pellix::test::coreApplication("test_platform_os");
    QByteArray const savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");

    // Without a bus named in the environment: logged, nothing started.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    previous = qInstallMessageHandler(capture);
    // The handler is in place for this one call, and title and text are expected joined by a
    // colon.
    GrowlNotification::GrowlNotifier().notify("Export Error", "job #3 failed");
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0], QStringLiteral("Notification: Export Error: job #3 failed"));

    // A private bus of the test's own.
    QProcess daemon;
    // The address is printed to standard output, where the test reads it. Without forking the
    // daemon remains a child of this process, so terminate() below reaches it.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(60000));
    ASSERT_TRUE(daemon.waitForReadyRead(60000));
    QString const address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    // Set before the second notifier is made, which is how it learns of the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    NotificationService service;
    {
        QDBusConnection server = QDBusConnection::connectToBus(address, "notification-service");
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));
        ASSERT_TRUE(server.registerObject("/org/freedesktop/Notifications", &service,
                                          QDBusConnection::ExportScriptableSlots));
        GrowlNotification::GrowlNotifier notifier;
        // Quotation marks beyond ASCII, a shell substitution and an ampersand must arrive
        // unchanged, neither evaluated nor escaped.
        notifier.notify(QString::fromUtf8("Export Finished"), QString::fromUtf8("Clip “A001” done; $(id) & more"));
        QElapsedTimer clock;
        clock.start();
        // The service lives on this thread, so the call is delivered only while events are
        // processed here.
        while (service.received.isEmpty() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(service.received.size(), 1);
        EXPECT_EQ(service.received[0], QString::fromUtf8("Pellix|Export Finished|Clip “A001” done; $(id) & more"));
        server.unregisterObject("/org/freedesktop/Notifications");
    }
    // Done after the block, since a connection stays open as long as a QDBusConnection object
    // refers to it.
    QDBusConnection::disconnectFromBus("notification-service");
    daemon.terminate();
    daemon.waitForFinished(5000);
    // A null array means the variable was not set, which differs from set but empty, so it is
    // removed again and not set to nothing.
    if (savedAddress.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
}

#include "GrowlNotifierTest.moc"
