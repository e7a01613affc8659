#pragma once

#include <QString>

// The copy a sidecar file gets while it is rewritten.
namespace VmkBackup {

// Copies an existing file to the first free name among path + ".bak", ".bak1", ".bak2", ... and returns
// it; a null text when there is no file or the copy failed.
QString createBackup(QString const& path);
// Removes the copy; nothing for a null name.
void removeBackup(QString const& backupPath);

} // namespace VmkBackup
