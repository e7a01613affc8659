/*
 * Finds, checks, adopts, renames and removes the temporary archives that interrupted saves leave
 * beside a project file. The searches go through temporaries(), which first follows a link to the
 * real file, so the folder searched is the one that file is in. newerWholeSave() picks a candidate
 * that takeOver() can put in the project's place, while asideName() and keepAside() give an
 * archive a visible name instead. removeUnfinished() belongs before a save and removeLeftovers()
 * after one. No state is kept between calls: each looks at the disk afresh.
 */
#include "project/InterruptedSaves.h"

#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "core/RegularFile.h"
#include "core/ZarnUnzipFile.h"
#include "project/DiskSync.h"
#include "project/FileBackupUtilities.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ZarnProject {

namespace {

QByteArray local(QString const& text)
{
    return text.toLocal8Bit();
}

// Only a removal that succeeded is logged, and callers are not told of one that failed.
void removeFile(QString const& path, char const* what)
{
    if (QFile::remove(path))
        Logger::Instance().log(11, "Removed the %s %s", what, local(path).constData());
}

} // namespace

// temporaries() finds archives by this same text, so changing it would leave those already on disk
// unfound.
QString InterruptedSaves::temporaryInfix()
{
    return QStringLiteral(".saving-");
}

QStringList InterruptedSaves::temporaries(QString const& target)
{
    return MediaHelpers::unheldFilesBeside(RegularFile::finalTarget(target), temporaryInfix());
}

// Reads each entry in turn and stops at the first that fails, so a large archive takes as long as
// unpacking it. One without a first entry to go to is not whole.
bool InterruptedSaves::isWhole(QString const& archive)
{
    ZarnUnzipFile zip(archive);
    if (!zip.isOpen() || !zip.GotoFirstFile())
        return false;
    do {
        QByteArray content;
        if (!zip.ReadCurrentFile(content))
            return false;
    } while (zip.GotoNextFile());
    return true;
}

QString InterruptedSaves::newerWholeSave(QString const& target)
{
    QFileInfo const current(target);
    // An invalid time stands for a missing target, and then the first whole archive is taken
    // whatever its age.
    QDateTime newest = current.isFile() ? current.lastModified() : QDateTime();
    QString found;
    for (QString const& archive : temporaries(target)) {
        QDateTime const written = QFileInfo(archive).lastModified();
        // The time is compared first, so that isWhole() unpacks only archives that could win. With
        // the target written at 10:00, a whole archive of 10:05, a cut one of 10:07 and a whole
        // one of 10:03, the 10:05 one is returned: the cut one fails isWhole() and leaves `newest`
        // alone. An archive as old as the target does not count as newer.
        if ((!newest.isValid() || written > newest) && isWhole(archive)) {
            newest = written;
            found = archive;
        }
    }
    return found;
}

bool InterruptedSaves::takeOver(QString const& archive, QString const& link, QString& kept, QString& error)
{
    QString const target = RegularFile::finalTarget(link);
    kept.clear();
    // The old file gets its backup before anything is moved; without one the archive does not take
    // its place.
    if (QFileInfo(target).isFile()) {
        kept = FileBackupUtilities::keepBeforeReplacing(target);
        if (kept.isEmpty()) {
            error = QObject::tr("the project file could not be copied aside: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    // The archive's bytes must reach the disk before the rename: otherwise a power cut could leave
    // the project's name on a file whose content was never written. A failed sync skips the
    // rename.
    if (!syncPath(archive, O_RDONLY) ||
        std::rename(QFile::encodeName(archive).constData(), QFile::encodeName(target).constData()) != 0) {
        // The reason is read before the backup is removed, as that call may change errno.
        error = QString::fromLocal8Bit(std::strerror(errno));
        FileBackupUtilities::removeBackup(kept);
        kept.clear();
        return false;
    }
    // By now the rename has happened, so a folder that does not sync is only logged and the result
    // stays true.
    if (!syncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY))
        Logger::Instance().log(4, "Could not sync the folder of %s", local(target).constData());
    Logger::Instance().log(8, "The interrupted save %s took the place of %s", local(archive).constData(),
                           local(target).constData());
    return true;
}

QString InterruptedSaves::asideName(QString const& archive, QString const& target)
{
    QFileInfo const file(RegularFile::finalTarget(target));
    // For "a.b.prj" the suffix is ".prj" and the stem keeps "a.b"; a name without a suffix gets no
    // trailing dot.
    QString const suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    QString const stem = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() +
                         QStringLiteral("-Interrupted_") +
                         QFileInfo(archive).lastModified().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    QString name = stem + suffix;
    // exists() follows links and answers false for one that leads nowhere, so links are asked for
    // separately.
    for (int n = 1; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + QLatin1Char('_') + QString::number(n) + suffix;
    return name;
}

bool InterruptedSaves::keepAside(QString const& archive, QString const& aside, QString& error)
{
    QByteArray const from = QFile::encodeName(archive);
    QByteArray const to = QFile::encodeName(aside);
    // The check and the rename are one step here, so a file that took the name after asideName()
    // found it free makes this fail instead of being replaced.
    int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // A file system without the no-replace rename links the name, which fails just the same when taken.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        result = ::link(from.constData(), to.constData());
        if (result == 0)
            ::unlink(from.constData());
    }
    if (result != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    Logger::Instance().log(8, "The interrupted save %s was kept as %s", local(archive).constData(),
                           local(aside).constData());
    return true;
}

// The caller has to note the device and inode before its rename, since afterwards the target's
// path leads to the new file.
void InterruptedSaves::removeLeftovers(QString const& link, quint64 device, quint64 inode,
                                       QString const& kept)
{
    QString const target = RegularFile::finalTarget(link);
    for (QString const& archive : temporaries(target))
        removeFile(archive, "temporary archive of an interrupted save");
    QFileInfo const info(target);
    // The file name is escaped so that its dots match only dots: for "a.prj" this takes
    // "a.prj.bak" and "a.prj.bak2", but not "a.prj.bak-old".
    QRegularExpression const backup(
        QStringLiteral("^%1\\.bak[0-9]*$").arg(QRegularExpression::escape(info.fileName())));
    QDir const dir(info.absolutePath());
    // Hidden entries are listed too, as a project whose name begins with a dot has backups that
    // do.
    for (QString const& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QString const path = dir.filePath(name);
        // A backup of its own is the user's to remove, even when it holds the same bytes as the file.
        if (backup.match(name).hasMatch() && !RegularFile::sameFile(path, kept) &&
            FileBackupUtilities::isSecondNameOf(path, device, inode))
            removeFile(path, "second name an interrupted save gave the file it replaced");
    }
}

void InterruptedSaves::removeUnfinished(QString const& target)
{
    for (QString const& archive : temporaries(target)) {
        if (!isWhole(archive))
            removeFile(archive, "unfinished temporary archive");
    }
}

} // namespace ZarnProject
