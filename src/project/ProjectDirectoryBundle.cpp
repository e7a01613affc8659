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
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray const bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    data = bytes;
    return true;
}

bool ProjectDirectoryBundle::HasFile(QString const& path) const
{
    return QFileInfo::exists(path);
}

bool ProjectDirectoryBundle::CopyFile(QString const& source, QString const& path)
{
    return QFile::copy(source, path);
}

} // namespace ZarnProject
