/*
 * Reads a project archive, or writes one to a temporary file beside the target and renames it over
 * the target once it is complete. The constructor picks the side, and the calls of the other side
 * answer false, empty or missing. Writing goes from openWriter through AddFile to PostSave or
 * commitArchive; both close, sync and rename, but only PostSave makes a backup and clears
 * leftovers. A failed open, add or close sets m_writerFailed, after which nothing is placed. A
 * bundle destroyed before the rename removes its temporary file.
 */
#include "project/ProjectZipBundle.h"

#include "core/FileStamp.h"
#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "core/RegularFile.h"
#include "core/ZarnUnzipFile.h"
#include "core/ZarnZipFile.h"
#include "project/DiskSync.h"
#include "project/FileBackupUtilities.h"
#include "project/InterruptedSaves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZarnProject {

namespace {

QByteArray bundleLocal(QString const& text)
{
    return text.toLocal8Bit();
}

} // namespace

// The mode source falls back on m_path, so m_path has to be declared before m_modeOf in the class.
// A failed open shows later, through PreSave.
ProjectZipBundle::ProjectZipBundle(QString const& path, bool forReading, QString const& modeOf)
    : m_path(forReading ? path : RegularFile::finalTarget(path)), m_modeOf(modeOf.isEmpty() ? m_path : modeOf)
{
    if (forReading)
        m_reader.reset(new ZarnUnzipFile(path));
    else
        m_writerFailed = !openWriter();
}

ProjectZipBundle::~ProjectZipBundle()
{
    // The file is removed before its lock is let go, so another save can't take it up in between.
    if (!m_committed)
        discardTemporary();
    releaseTemporary();
}

void ProjectZipBundle::releaseTemporary()
{
    if (m_temporaryLock >= 0)
        ::close(m_temporaryLock);
    // Resetting the descriptor makes a second call harmless: placeArchive releases it, and the
    // destructor calls this again.
    m_temporaryLock = -1;
}

void ProjectZipBundle::noteFailure(int error, qint64 adding)
{
    QFileInfo const target(m_path);
    qint64 const written = m_temporaryPath.isEmpty() ? 0 : QFileInfo(m_temporaryPath).size();
    // The unfinished archive is removed, so its room is free again; the new file takes about what the
    // old one did.
    qint64 const needed = std::max(target.isFile() ? target.size() : 0, written + adding);
    // With an old file of 80 MB, 30 MB written and 10 MB being added, needed is max(80, 40) = 80
    // MB. If 20 MB are free, the reason is worked out with 20 + 30 = 50 MB. A negative answer is
    // passed on as -1, with nothing added to it.
    qint64 const free = MediaHelpers::freeBytes(target.absolutePath());
    m_failureReason = MediaHelpers::writeFailureReason(
        target.absolutePath(), error, needed, QObject::tr("the project"), free < 0 ? -1 : free + written);
}

bool ProjectZipBundle::openWriter()
{
    QFileInfo const target(m_path);
    // A target that does not exist yet is fine; a folder or device is refused before a temporary
    // file is made.
    if (target.exists() && !target.isFile()) {
        Logger::Instance().log(1, "Could not open zip file %s", bundleLocal(m_path).constData());
        m_failureReason = QObject::tr("%1 is not a regular file").arg(m_path);
        return false;
    }
    // A complete archive a killed save left may be newer than the file: it goes only once this save is in
    // place.
    InterruptedSaves::removeUnfinished(m_path);
    // The name matches no project pattern.
    // Its lock is held until the save ends, so that another save of the target leaves this file alone.
    m_temporaryLock =
        MediaHelpers::createFileBeside(m_path, InterruptedSaves::temporaryInfix(), m_temporaryPath);
    if (m_temporaryPath.isEmpty()) {
        noteFailure(errno, 0);
        Logger::Instance().log(1, "Could not open zip file %s", bundleLocal(m_path).constData());
        return false;
    }
    keepMode();
    m_writer.reset(new ZarnZipFile(m_temporaryPath, ZarnZipFile::OpenMode::CreateNew));
    if (!m_writer->isOpen()) {
        noteFailure(errno, 0);
        return false;
    }
    m_writer->SetUseCompression(false);
    return true;
}

void ProjectZipBundle::keepMode()
{
    // Set while the file is still empty: a project only its owner may read never shows to others.
    struct stat kept
    {
    };
    // With no regular file to copy from, as on a first save, the temporary file keeps the mode it
    // was created with.
    if (::stat(QFile::encodeName(m_modeOf).constData(), &kept) != 0 || !S_ISREG(kept.st_mode))
        return;
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A failure is
    // logged and the save goes on.
    if (::fchmod(m_temporaryLock, kept.st_mode & 07777) != 0)
        Logger::Instance().log(4, "Could not give %s the mode of %s: %s",
                               bundleLocal(m_temporaryPath).constData(), bundleLocal(m_modeOf).constData(),
                               std::strerror(errno));
}

void ProjectZipBundle::discardTemporary()
{
    m_writer.reset();
    if (!m_temporaryPath.isEmpty())
        QFile::remove(m_temporaryPath);
}

bool ProjectZipBundle::PreSave()
{
    // Opens nothing: it reports how the constructor's openWriter went, and is false for a reading
    // bundle.
    return !m_reader && !m_writerFailed;
}

bool ProjectZipBundle::commitArchive()
{
    return closeArchive() && placeArchive();
}

bool ProjectZipBundle::closeArchive()
{
    // Works once: the writer is gone afterwards, so a second call gives false.
    if (!m_writer || m_writerFailed || m_committed)
        return false;
    bool const closed = m_writer->close();
    // Copied at once, because destroying the writer may change errno.
    int const closeError = errno;
    m_writer.reset();
    // The data must be on disk before the rename; otherwise a power cut could leave the project's
    // name on an incomplete file. If the close succeeded, errno comes from the sync.
    if (!closed || !syncPath(m_temporaryPath, O_RDONLY)) {
        noteFailure(closed ? errno : closeError, 0);
        m_writerFailed = true;
        return false;
    }
    return true;
}

bool ProjectZipBundle::placeArchive()
{
    // A writer that still exists means closeArchive has not run, and an unfinished archive must
    // not take the target's name.
    if (m_writer || m_writerFailed || m_committed || m_temporaryPath.isEmpty())
        return false;
    if (std::rename(QFile::encodeName(m_temporaryPath).constData(), QFile::encodeName(m_path).constData()) !=
        0) {
        noteFailure(errno, 0);
        Logger::Instance().log(1, "Could not replace %s: %s", bundleLocal(m_path).constData(),
                               std::strerror(errno));
        return false;
    }
    // From here the destructor leaves the files alone. A failed folder sync is therefore just
    // logged: the new file is already in place.
    m_committed = true;
    releaseTemporary();
    // The rename itself reaches the disk with the folder.
    if (!syncPath(QFileInfo(m_path).absolutePath(), O_RDONLY | O_DIRECTORY))
        Logger::Instance().log(4, "Could not sync the folder of %s", bundleLocal(m_path).constData());
    return true;
}

bool ProjectZipBundle::keepReplacedFile()
{
    m_backupPath = FileBackupUtilities::keepBeforeReplacing(m_path);
    if (m_backupPath.isEmpty()) {
        // Saved before logging, which may change errno.
        int const error = errno;
        Logger::Instance().log(1, "Could not back up %s", bundleLocal(m_path).constData());
        QFileInfo const target(m_path);
        m_failureReason =
            QObject::tr("the file as it is now could not be kept beside it: %1")
                .arg(MediaHelpers::writeFailureReason(target.absolutePath(), error, target.size(),
                                                      QObject::tr("the copy of %1").arg(target.fileName())));
        return false;
    }
    Logger::Instance().log(11, "Created backup of %s as %s", bundleLocal(m_path).constData(),
                           bundleLocal(m_backupPath).constData());
    return true;
}

bool ProjectZipBundle::PostSave()
{
    // Closing comes first, so an archive that fails to complete leaves no needless backup. The
    // stamp is taken before the rename, because afterwards m_path names the new file and the old
    // device and inode can't be read from it.
    if (!closeArchive())
        return false;
    // The file itself is never written: until the rename it holds all it held, so a copy is made only of
    // one that is to stay beside the new file.
    FileStamp const replaced = FileStamp::of(m_path);
    if (m_retainBackup && replaced.regular && !keepReplacedFile())
        return false;
    if (!placeArchive())
        return false;
    // What killed saves left is older than this save now.
    InterruptedSaves::removeLeftovers(m_path, replaced.device, replaced.inode, m_backupPath);
    return true;
}

bool ProjectZipBundle::AddFile(QByteArray const& data, QString const& path)
{
    if (!m_writer || m_writerFailed)
        return false;
    // Cleared so that a failure that sets no errno is not explained by an older error.
    errno = 0;
    if (!m_writer->AddFile(data, path)) {
        m_writerFailed = true;
        noteFailure(errno, data.size());
    }
    return !m_writerFailed;
}

bool ProjectZipBundle::GetFile(QByteArray& data, QString const& path) const
{
    return m_reader && m_reader->GotoFile(path) && m_reader->ReadCurrentFile(data);
}

bool ProjectZipBundle::HasFile(QString const& path) const
{
    // This moves the reader's current entry, so it must not come between a GotoFile and the read
    // that belongs to it.
    return m_reader && m_reader->GotoFile(path);
}

ProjectBundle::Read ProjectZipBundle::GetBoundedFile(QByteArray& data, QString const& path, int occurrence,
                                                     qint64 maxBytes, qint64& size) const
{
    // Stays -1 for a missing entry; for one that is too large the caller gets the size the header
    // gives.
    size = -1;
    if (!m_reader || !m_reader->GotoFile(path, occurrence))
        return Read::Missing;
    size = m_reader->currentEntrySize();
    if (size > maxBytes)
        return Read::TooLarge;
    // The size in the header may lie: the reader holds the bound for the bytes it inflates too.
    qint64 const usual = m_reader->maxEntrySize();
    // A caller can tighten the reader's bound but not widen it: with a usual 100, a maxBytes of 30
    // gives 30 and one of 500 gives 100. The usual bound is put back after a failed read too,
    // since later reads share the reader.
    m_reader->setMaxEntrySize(std::min(usual, maxBytes));
    bool const read = m_reader->ReadCurrentFile(data);
    m_reader->setMaxEntrySize(usual);
    return read ? Read::Done : Read::Failed;
}

int ProjectZipBundle::FileCount(QString const& path) const
{
    return m_reader ? m_reader->countOf(path) : 0;
}

QString ProjectZipBundle::GetFirstFileName()
{
    if (!m_reader || !m_reader->GotoFirstFile())
        return QString();
    return m_reader->GetCurrentFileName();
}

QStringList ProjectZipBundle::IndexedFolders(QString const& path) const
{
    if (!m_reader)
        return {};
    // The entry names are walked on the first call; later calls answer from the map.
    if (!m_foldersListed) {
        m_foldersListed = true;
        QSet<QString> seen;
        for (QString const& name : m_reader->entryNames()) {
            int const slash = name.lastIndexOf('/');
            QString const file = name.mid(slash + 1);
            if (slash <= 0 || (file != QLatin1String("index.xml") && file != QLatin1String("index2.xml")))
                continue;
            QString const folder = name.left(slash);
            int const parentSlash = folder.lastIndexOf('/');
            // For "project/binA/index.xml" the folder is "project/binA" and "binA" is listed under
            // "project". "project/index.xml" is skipped, as its folder has no parent. A folder
            // with both index files is listed once.
            if (parentSlash <= 0 || seen.contains(folder))
                continue;
            seen.insert(folder);
            m_indexedFolders[folder.left(parentSlash)] << folder.mid(parentSlash + 1);
        }
    }
    // An unknown path gives an empty list and adds nothing to the map.
    return m_indexedFolders.value(path);
}

} // namespace ZarnProject
