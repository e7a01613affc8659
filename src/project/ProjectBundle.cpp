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

} // namespace ZarnProject
