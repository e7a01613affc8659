#include "project/ProjectBundle.h"

#include <QFile>

namespace ZarnProject {

bool ProjectBundle::CopyFile(QString const& source, QString const& path)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return AddFile(file.readAll(), path);
}

bool ProjectBundle::HasFile(QString const& path) const
{
    // Kinds whose files can only be missing, never unreadable.
    QByteArray unused;
    return GetFile(unused, path);
}

ProjectBundle::Read ProjectBundle::GetBoundedFile(QByteArray& data, QString const& path, int occurrence,
                                                  qint64 maxBytes, qint64& size) const
{
    size = -1;
    if (occurrence != 0)
        return Read::Missing;
    // Kinds whose files are already in memory: the bound only keeps what is handed on small.
    QByteArray bytes;
    if (!GetFile(bytes, path))
        return HasFile(path) ? Read::Failed : Read::Missing;
    size = bytes.size();
    if (size > maxBytes)
        return Read::TooLarge;
    data = bytes;
    return Read::Done;
}

} // namespace ZarnProject
