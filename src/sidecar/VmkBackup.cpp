/*
 * Forwards both backup calls unchanged to FileBackupUtilities, which does the file work and
 * decides the result.
 */
#include "sidecar/VmkBackup.h"

#include "project/FileBackupUtilities.h"

namespace VmkBackup {

QString createBackup(QString const& path)
{
    return FileBackupUtilities::createBackup(path);
}

void removeBackup(QString const& backupPath)
{
    FileBackupUtilities::removeBackup(backupPath);
}

} // namespace VmkBackup
