/*
 * Turns changes of the mount table into one signal call per vanished mount point. The listener
 * keeps the last known set of mount points; when the kernel flags the open table, it reads a new
 * set, compares the two and calls its manager, which is itself the signal. The manager owns the
 * listener, so the plain pointer back to it stays valid.
 */
#include "platform/os/MacMediaMountManager.h"

#include "platform/os/MountTable.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

// currentMountPoints() reads m_tablePath, so that member must stay declared before m_mountPoints.
MacMediaMountListener::MacMediaMountListener(MacMediaMountManager* manager, QString const& tablePath)
    : m_manager(manager), m_tablePath(tablePath), m_mountPoints(currentMountPoints())
{
    m_fd = ::open(tablePath.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MacMediaMountListener::onMountsChanged);
    }
}

MacMediaMountListener::~MacMediaMountListener()
{
    // The notifier goes first, as it must not watch a closed descriptor.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

QSet<QString> MacMediaMountListener::currentMountPoints() const
{
    QSet<QString> points;
    for (auto const& entry : zarn::os::readMountTable(m_tablePath))
        points.insert(entry.mountPoint);
    return points;
}

void MacMediaMountListener::onMountsChanged()
{
    // Reading the file to its end re-arms the kernel's change notice.
    if (m_fd >= 0) {
        char buffer[4096];
        ::lseek(m_fd, 0, SEEK_SET);
        while (::read(m_fd, buffer, sizeof(buffer)) > 0) {
        }
    }
    QSet<QString> const now = currentMountPoints();
    QStringList gone;
    for (QString const& point : m_mountPoints) {
        if (!now.contains(point))
            gone << point;
    }
    // Stored before the slots run, so a slot that triggers another check does not report the same
    // points again.
    m_mountPoints = now;
    gone.sort();
    for (QString const& point : gone) {
        if (!point.isEmpty())
            (*m_manager)(point);
    }
    emit mountsChanged();
}

MacMediaMountManager::MacMediaMountManager(QString const& tablePath)
    : m_listener(std::make_unique<MacMediaMountListener>(this, tablePath))
{
}

MacMediaMountManager::~MacMediaMountManager()
{
    // The listener goes while the signal it calls still exists.
    m_listener.reset();
    disconnect_all_slots();
}
