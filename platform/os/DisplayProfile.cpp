/*
 * Finds the path of a display's colour profile. colorManagerProfilePath asks the colour manager
 * over the system D-Bus in three steps: the devices of kind display, the Profiles property of the
 * first device, and the Filename property of its first profile. A step that yields nothing ends
 * the search with an empty string, and defaultProfilePath then turns to the settings store.
 */
#include "platform/os/DisplayProfile.h"
#include "platform/os/UserSettingsPath.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QList>
#include <QSettings>

namespace {

QString const service = QStringLiteral("org.freedesktop.ColorManager");
// A missing or slow service must not hold up a snapshot.
int const timeoutMs = 500;

// An error reply, a timeout or a reply without arguments gives an invalid QVariant, which the
// callers turn into an empty list or string.
QVariant property(QString const& path, QString const& interface, QString const& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << name;
    QDBusMessage const reply = QDBusConnection::systemBus().call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // The D-Bus Get call wraps its result in a variant, which is unwrapped here.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QList<QDBusObjectPath> paths(QVariant const& value)
{
    // Qt hands over compound D-Bus values it has not converted as a QDBusArgument, which has to be
    // demarshalled; a list that is already converted is taken directly.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

} // namespace

namespace DisplayProfile {

QString colorManagerProfilePath()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Calling an unregistered name can make the bus start the service, so only one that is already
    // running is asked.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value())
        return QString();
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/ColorManager"), service,
                                       QStringLiteral("GetDevicesByKind"));
    call << QStringLiteral("display");
    QDBusMessage const reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    QList<QDBusObjectPath> const devices = paths(reply.arguments().first());
    if (devices.isEmpty())
        return QString();
    QList<QDBusObjectPath> const profiles = paths(
        property(devices.first().path(), service + QStringLiteral(".Device"), QStringLiteral("Profiles")));
    if (profiles.isEmpty())
        return QString();
    return property(profiles.first().path(), service + QStringLiteral(".Profile"), QStringLiteral("Filename"))
        .toString();
}

QString defaultProfilePath()
{
    QString const path = colorManagerProfilePath();
    if (!path.isEmpty())
        return path;
    // A store that is no regular file (a FIFO would hold the read) holds no setting.
    QString const store = zarn::os::userSettingsPath();
    QFileInfo const info(store);
    if (info.exists() && !info.isFile())
        return QString();
    return QSettings(store, QSettings::defaultFormat())
        .value(QStringLiteral("display/profile_path"))
        .toString();
}

} // namespace DisplayProfile
