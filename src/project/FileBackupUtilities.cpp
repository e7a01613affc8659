/*
 * Keeps a file's present content under a numbered ".bak" name, either as a plain copy or, for a
 * caller about to rename over the file, as a hard link with a copy as the way out. The path
 * returned is what removeBackup later takes; a null string means that no backup was made.
 */
#include "project/FileBackupUtilities.h"

#include "core/AtomicSaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString FileBackupUtilities::createBackup(QString const& path)
{
    if (!QFileInfo(path).isFile())
        return QString();
    QString const base = path + ".bak";
    QString backup = base;
    // QFileInfo::exists follows links and is false for a dangling one, so links are tested
    // separately. With a.bak and a.bak1 present, the result is a.bak2.
    for (int n = 1; QFileInfo::exists(backup) || QFileInfo(backup).isSymLink(); ++n)
        backup = base + QString::number(n);
    if (!QFile::copy(path, backup)) {
        QFile::remove(backup);
        return QString();
    }
    return backup;
}

namespace {

// A whole copy under the name, which appears only once every byte is written; false with `taken` set when
// another file has the name by then.
bool copyWhole(QString const& path, QString const& backup, bool& taken)
{
    taken = false;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    AtomicSaveFile out(backup);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        taken = out.nameTaken();
        return false;
    }
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            return false;
    // An empty chunk means either the end or a read error; without this test a cut-off copy would
    // be committed as whole.
    if (source.error() != QFileDevice::NoError) {
        errno = EIO;
        return false;
    }
    if (!out.commit()) {
        taken = out.nameTaken();
        return false;
    }
    return true;
}

} // namespace

QString FileBackupUtilities::keepBeforeReplacing(QString const& path)
{
    QByteArray const from = QFile::encodeName(path);
    struct stat file;
    if (::stat(from.constData(), &file) != 0)
        return QString();
    if (!S_ISREG(file.st_mode)) {
        errno = EINVAL;
        return QString();
    }
    QString const base = path + ".bak";
    for (int n = 0;; ++n) {
        QString const backup = n == 0 ? base : base + QString::number(n);
        if (isSecondNameOf(backup, quint64(file.st_dev), quint64(file.st_ino)))
            return backup;
        QByteArray const name = QFile::encodeName(backup);
        struct stat there;
        // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
        if (::lstat(name.constData(), &there) == 0)
            continue;
        if (::link(from.constData(), name.constData()) == 0)
            return backup;
        // Another process took the name after the lstat above, so the next number is tried.
        if (errno == EEXIST)
            continue;
        // No second names on this file system (FAT, some shares): the bytes themselves.
        bool taken = false;
        if (copyWhole(path, backup, taken))
            return backup;
        if (!taken)
            return QString();
    }
}

void FileBackupUtilities::removeBackup(QString const& backupPath)
{
    if (!backupPath.isEmpty())
        QFile::remove(backupPath);
}

// Inode numbers are unique only within one device, so both are compared. lstat looks at a symbolic
// link itself, which then fails the regular file test.
bool FileBackupUtilities::isSecondNameOf(QString const& name, quint64 device, quint64 inode)
{
    struct stat there;
    return ::lstat(QFile::encodeName(name).constData(), &there) == 0 && S_ISREG(there.st_mode) &&
           quint64(there.st_dev) == device && quint64(there.st_ino) == inode;
}
