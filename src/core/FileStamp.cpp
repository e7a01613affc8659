/*
 * Takes a snapshot of a path with stat and compares or prints it. Symbolic links are followed, so
 * the stamp is the target's. A path that cannot be looked at gives the default stamp, so two such
 * stamps are equal.
 */
#include "core/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

bool FileStamp::sameWrite(FileStamp const& other) const
{
    // Leaves out changedNs, which a change of permissions or links moves without a write.
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs;
}

std::string FileStamp::text() const
{
    if (!exists)
        return {};
    // The colons keep fields apart: 1 and 23 must not read like 12 and 3.
    return std::to_string(device) + ':' + std::to_string(inode) + ':' + std::to_string(size) + ':' +
           std::to_string(modifiedNs) + ':' + std::to_string(changedNs);
}

FileStamp FileStamp::of(QString const& path)
{
    return path.isEmpty() ? FileStamp() : of(QFile::encodeName(path).toStdString());
}

FileStamp FileStamp::of(std::string const& nativePath)
{
    FileStamp stamp;
    struct stat info;
    if (nativePath.empty() || ::stat(nativePath.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(info.st_mode);
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    // Seconds and nanoseconds in one number: 5 s and 20 ns give 5000000020.
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + qint64(info.st_ctim.tv_nsec);
    return stamp;
}
