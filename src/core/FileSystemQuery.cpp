/*
 * Answers questions about the system and its volumes: values from os-release, and the type and
 * free space of the volume behind a path. Both volume queries go through statFolder, which asks
 * about the folder holding the path, so the file itself need not exist yet. Failures come back as
 * empty or 0.
 */
#include "core/FileSystemQuery.h"

#include "core/Logger.h"
#include "platform/os/MountTable.h"
#include "platform/os/VOSFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/vfs.h>

namespace FileSystemQuery {
namespace {

// statfs on the folder that holds the path; false (logged) on failure.
bool statFolder(QString const& path, QString& folder, struct statfs& result)
{
    if (path.isEmpty())
        return false;
    folder = QFileInfo(path).absolutePath();
    if (folder.isEmpty())
        return false;
    if (::statfs(folder.toUtf8().constData(), &result) != 0) {
        Logger::Instance().log(11, "statfs failed. %s.", VOS::getErrnoMsg(errno).toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

QString osReleaseValue(QString const& key, QString const& path)
{
    QStringList const candidates =
        path.isEmpty() ? QStringList{"/etc/os-release", "/usr/lib/os-release"} : QStringList{path};
    for (QString const& candidate : candidates) {
        QFile file(candidate);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            QString const line = QString::fromUtf8(file.readLine()).trimmed();
            // The equals sign belongs to the match, so that VERSION does not find VERSION_ID.
            if (!line.startsWith(key + '='))
                continue;
            QString value = line.mid(key.size() + 1);
            // A value of "22.04" in quotes has 7 characters and yields the 5 between them. The
            // size test keeps a lone quote from counting as both ends.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            return value;
        }
        // The first file that opens decides, even without the key; the second is no fallback for
        // missing keys.
        return {};
    }
    return {};
}

QString getOperatingSystemVersion()
{
    return osReleaseValue("VERSION_ID");
}

QString getFileSystemType(QString const& path)
{
    QString folder;
    struct statfs result;
    if (!statFolder(path, folder, result))
        return {};
    zarn::os::MountEntry mount;
    // Links are resolved first, so that the mount is sought for the folder's real place.
    if (!zarn::os::findMountFor(QFileInfo(folder).canonicalFilePath(), mount))
        return {};
    return mount.type;
}

// Shifting by 10 turns bytes into KiB: 1000 blocks of 4096 bytes are 4096000 bytes, or 4000 KiB.
uint64_t getFreeVolumeSpace(QString const& path)
{
    QString folder;
    struct statfs result;
    if (!statFolder(path, folder, result))
        return 0;
    // f_bavail leaves out the superuser's reserve, which the user cannot fill.
    return (uint64_t(result.f_bsize) * uint64_t(result.f_bavail)) >> 10;
}

} // namespace FileSystemQuery
