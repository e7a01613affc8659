/*
 * Maps the bundle's operations straight onto the file system, with each path used as given. Reads
 * fill a local array first, so the caller's data changes only on success.
 */
#include "project/ProjectDirectoryBundle.h"

#include "core/AtomicSaveFile.h"

#include <QDir>
#include <QFileInfo>

namespace ZarnProject {

bool ProjectDirectoryBundle::DirectoryExists(QString const& path) const
{
    return QFileInfo(path).isDir();
}

bool ProjectDirectoryBundle::MakeDirectory(QString const& path)
{
    // mkpath() also succeeds when the folder is already there, so repeating the call does no harm.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

bool ProjectDirectoryBundle::AddFile(QByteArray const& data, QString const& path)
{
    // Each file of a folder project is replaced whole or not at all.
    return AtomicSaveFile::save(path, data);
}

bool ProjectDirectoryBundle::GetFile(QByteArray& data, QString const& path) const
{
    QFile file(path);
    // A folder can bear the path too, so it must be a plain file before it is opened.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray const bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    data = bytes;
    return true;
}

ProjectBundle::Read ProjectDirectoryBundle::GetBoundedFile(QByteArray& data, QString const& path,
                                                           int occurrence, qint64 maxBytes,
                                                           qint64& size) const
{
    QFileInfo const info(path);
    // A folder gets -1, which passes the size test below and ends as Failed, while a path with
    // nothing there is Missing.
    size = info.isFile() ? info.size() : -1;
    // A path on disk names one file, so there is no second occurrence to read.
    if (occurrence != 0 || !info.exists())
        return Read::Missing;
    if (size > maxBytes)
        return Read::TooLarge;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return Read::Failed;
    // The file may have grown since it was measured.
    QByteArray const bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Read::Failed;
    // One byte over the bound is enough to tell. With a bound of 100, a file that grew to 150
    // gives 101 bytes: it is refused, and `size` becomes 101, not its full length.
    if (bytes.size() > maxBytes) {
        size = bytes.size();
        return Read::TooLarge;
    }
    data = bytes;
    return Read::Done;
}

bool ProjectDirectoryBundle::HasFile(QString const& path) const
{
    // A folder at the path counts as well.
    return QFileInfo::exists(path);
}

bool ProjectDirectoryBundle::CopyFile(QString const& source, QString const& path)
{
    // QFile::copy() does not overwrite: it fails when `path` already exists, whereas AddFile()
    // replaces the file there.
    return QFile::copy(source, path);
}

} // namespace ZarnProject
