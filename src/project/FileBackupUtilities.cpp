#include "project/FileBackupUtilities.h"

#include <QFile>
#include <QFileInfo>

QString FileBackupUtilities::createBackup(QString const& path)
{
    if (!QFileInfo(path).isFile())
        return QString();
    QString const base = path + ".bak";
    QString backup = base;
    for (int n = 1; QFileInfo::exists(backup) || QFileInfo(backup).isSymLink(); ++n)
        backup = base + QString::number(n);
    if (!QFile::copy(path, backup)) {
        QFile::remove(backup);
        return QString();
    }
    return backup;
}

void FileBackupUtilities::removeBackup(QString const& backupPath)
{
    if (!backupPath.isEmpty())
        QFile::remove(backupPath);
}
