/*
 * Follows files through one inotify descriptor and tells listeners when their stamps change.
 * Adding a file stamps it, then watches both the file and its folder. When the descriptor becomes
 * readable, readNotifications drains it and gathers the files concerned, and look compares their
 * stamps with those in m_seen and emits one signal for the batch. Notifications are thus mere
 * hints; the stamps decide. The maps from watch to name and from name to watch mirror each other
 * and must be changed together.
 */
#include "core/FileChangeWatch.h"

#include "core/Logger.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// IN_ATTRIB matters for removal: unlinking a file that is still open elsewhere changes its link
// count at once, while IN_DELETE_SELF waits until the last user closes it.
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE;

} // namespace

FileChangeWatch::FileChangeWatch(QObject* parent) : QObject(parent)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without a descriptor m_fd stays negative: files are still stamped and listed, but no watch
    // is set and no change is told.
    if (m_fd < 0) {
        Logger::Instance().log(3, "Files changed by other programs are not followed: %s",
                               std::strerror(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FileChangeWatch::readNotifications);
}

FileChangeWatch::~FileChangeWatch()
{
    // The notifier goes first, since it must not monitor a descriptor that is already closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void FileChangeWatch::setFiles(QStringList const& files)
{
    QSet<QString> const wanted(files.begin(), files.end());
    // Gathered first, because removeFiles takes entries out of m_seen, which this loop is walking.
    QStringList gone;
    for (auto it = m_seen.constBegin(); it != m_seen.constEnd(); ++it)
        if (!wanted.contains(it.key()))
            gone << it.key();
    removeFiles(gone);
    addFiles(files);
}

void FileChangeWatch::addFiles(QStringList const& files)
{
    for (QString const& file : files) {
        if (file.isEmpty() || m_seen.contains(file))
            continue;
        // Stamped before the watch is set, so a write that slips in between still differs from the
        // stamp at the next look.
        m_seen.insert(file, FileStamp::of(file));
        armFile(file);
        QString const folder = QFileInfo(file).absolutePath();
        QSet<QString>& inFolder = m_byFolder[folder];
        inFolder.insert(file);
        // One watch serves all files of a folder. If it could not be set, the next file added from
        // that folder tries again.
        if (m_fd >= 0 && !m_watchOfFolder.contains(folder)) {
            int const watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kFolderEvents);
            if (watch >= 0) {
                m_folderOfWatch.insert(watch, folder);
                m_watchOfFolder.insert(folder, watch);
            }
        }
    }
}

void FileChangeWatch::removeFiles(QStringList const& files)
{
    for (QString const& file : files) {
        if (!m_seen.remove(file))
            continue;
        if (m_watchOfFile.contains(file))
            disarm(m_watchOfFile.value(file));
        QString const folder = QFileInfo(file).absolutePath();
        auto const inFolder = m_byFolder.find(folder);
        if (inFolder == m_byFolder.end())
            continue;
        inFolder->remove(file);
        // The last file of a folder takes the folder's watch with it.
        if (inFolder->isEmpty()) {
            m_byFolder.erase(inFolder);
            if (m_watchOfFolder.contains(folder))
                disarm(m_watchOfFolder.value(folder));
        }
    }
}

void FileChangeWatch::armFile(QString const& file)
{
    if (m_fd < 0)
        return;
    FileStamp const now = FileStamp::of(file);
    if (m_watchOfFile.contains(file)) {
        // Device and inode tell whether the name still leads to the watched file. If a save by
        // rename turns inode 77 into 81, the watch on 77 is dropped and one on 81 is set.
        FileStamp const armed = m_armedAs.value(file);
        if (armed.device == now.device && armed.inode == now.inode)
            return;
        // A new file moved over the name while the old one is still open elsewhere: its watch lives on.
        disarm(m_watchOfFile.value(file));
    }
    // Fails for a file that is not there; the folder's watch reports its return, and look then
    // arms it.
    int const watch = ::inotify_add_watch(m_fd, QFile::encodeName(file).constData(), kFileEvents);
    if (watch < 0)
        return;
    // Two names of one file share a watch: the later name is the one told.
    m_watchOfFile.remove(m_fileOfWatch.value(watch));
    m_fileOfWatch.insert(watch, file);
    m_watchOfFile.insert(file, watch);
    m_armedAs.insert(file, now);
}

// Serves file and folder watches alike: the maps that do not know the watch stay as they are. The
// IN_IGNORED that the kernel queues for the removal finds no entry later and is passed over.
void FileChangeWatch::disarm(int watch)
{
    ::inotify_rm_watch(m_fd, watch);
    QString const file = m_fileOfWatch.take(watch);
    m_watchOfFile.remove(file);
    m_armedAs.remove(file);
    m_watchOfFolder.remove(m_folderOfWatch.take(watch));
}

void FileChangeWatch::readNotifications()
{
    // A set, so that a burst of events for one file leads to a single look.
    QSet<QString> named;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t const length = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor does not block, so an empty queue ends the loop with an error return
        // instead of a wait.
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            auto const* event = reinterpret_cast<inotify_event const*>(buffer + at);
            // Events vary in length: a 16-byte header with a name field of 16 bytes puts the next
            // event 32 bytes on. Advanced here, before the continue below can skip the rest.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (m_fileOfWatch.contains(event->wd)) {
                QString const file = m_fileOfWatch.value(event->wd);
                named.insert(file);
                // The file's own watch ended with it (removed, or a new file moved over its name).
                if (event->mask & IN_IGNORED) {
                    m_fileOfWatch.remove(event->wd);
                    // The name may already have a newer watch, which the end of the old one must
                    // not erase.
                    if (m_watchOfFile.value(file) == event->wd) {
                        m_watchOfFile.remove(file);
                        m_armedAs.remove(file);
                    }
                }
            } else if (m_folderOfWatch.contains(event->wd)) {
                QString const folder = m_folderOfWatch.value(event->wd);
                if (event->mask & IN_IGNORED) {
                    m_folderOfWatch.remove(event->wd);
                    if (m_watchOfFolder.value(folder) == event->wd)
                        m_watchOfFolder.remove(folder);
                }
                // An event about the folder itself carries no name, so there is no file to look
                // at.
                if (event->len == 0)
                    continue;
                QString const name = QFile::decodeName(event->name);
                for (QString const& file : m_byFolder.value(folder))
                    if (QFileInfo(file).fileName() == name)
                        named.insert(file);
            }
        }
    }
    if (!named.isEmpty())
        look(named.values());
}

void FileChangeWatch::look(QStringList const& files)
{
    // Collected and told after the loop, with the new stamps already stored: a listener may then
    // call setFiles without upsetting the iterator into m_seen, and the same change is not told
    // twice.
    QStringList changedFiles;
    for (QString const& file : files) {
        auto const seen = m_seen.find(file);
        if (seen == m_seen.end())
            continue;
        FileStamp const now = FileStamp::of(file);
        if (!(now == *seen)) {
            *seen = now;
            changedFiles << file;
        }
        // A file that is back after a rename over its name or a removal is watched again.
        if (now.exists)
            armFile(file);
    }
    if (!changedFiles.isEmpty())
        emit changed(changedFiles);
}
