#pragma once

#include <QString>

// The ".bak" copy kept of a file while it is replaced.
class FileBackupUtilities
{
public:
    // Copies the file to "<path>.bak", or "<path>.bak1", ".bak2"… when taken; the backup's path, or a null
    // string when the file does not exist or the copy failed.
    static QString createBackup(QString const& path);
    // Keeps the file as it is now under the first free "<path>.bak", ".bak1"… name, for a caller that is
    // about to rename another file over it (never to write it in place): a second name of the same file
    // where the file system has them, else a copy that bears the name only once whole. A backup name that
    // already is this very file (a killed save's) is kept as the backup. The backup's path, or a null
    // string with errno set.
    static QString keepBeforeReplacing(QString const& path);
    static void removeBackup(QString const& backupPath);
    // Whether the name is a second name of the file of this device and inode (a symbolic link is not).
    static bool isSecondNameOf(QString const& name, quint64 device, quint64 inode);
};
