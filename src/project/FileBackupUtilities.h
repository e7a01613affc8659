#pragma once

#include <QString>

// The ".bak" copy kept of a file while it is replaced.
class FileBackupUtilities
{
public:
    // Copies the file to "<path>.bak", or "<path>.bak1", ".bak2"… when taken; the backup's path, or a null
    // string when the file does not exist or the copy failed.
    static QString createBackup(QString const& path);
    static void removeBackup(QString const& backupPath);
};
