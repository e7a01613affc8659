#include "sidecar/VmkBackup.h"

#include <QFile>
#include <QFileInfo>

namespace VmkBackup {

QString createBackup(QString const& path)
{
    if (!QFileInfo::exists(path))
        return QString();
    QString const base = path + QStringLiteral(".bak");
    QString candidate = base;
    for (int number = 1; QFileInfo::exists(candidate); ++number)
        candidate = base + QString::number(number);
    return QFile::copy(path, candidate) ? candidate : QString();
}

void removeBackup(QString const& backupPath)
{
    if (!backupPath.isEmpty())
        QFile::remove(backupPath);
}

} // namespace VmkBackup
