#include "core/AtomicSaveFile.h"

#include "core/MediaHelpers.h"
#include "core/RegularFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

AtomicSaveFile::AtomicSaveFile(QString const& path) : m_file(path) {}

AtomicSaveFile::~AtomicSaveFile()
{
    // An uncommitted save leaves the old file as it was.
    if (target().isOpen())
        cancelWriting();
}

void AtomicSaveFile::setFileName(QString const& path)
{
    m_file.setFileName(path);
}

QString AtomicSaveFile::fileName() const
{
    return m_file.fileName();
}

QFileDevice& AtomicSaveFile::target()
{
    return m_newName ? static_cast<QFileDevice&>(m_part) : m_file;
}

QFileDevice const& AtomicSaveFile::target() const
{
    return m_newName ? static_cast<QFileDevice const&>(m_part) : m_file;
}

QString AtomicSaveFile::partPath() const
{
    return MediaHelpers::hiddenPathBeside(m_file.fileName(), QStringLiteral(".part"));
}

bool AtomicSaveFile::openPart(OpenMode mode)
{
    QString const path = partPath();
    QByteArray const name = QFile::encodeName(path);
    // The part is locked while written, and removed or renamed before it is let go: one that locks after
    // that is no longer the part, and the open starts again. A part no process holds was left by a killed
    // run and is written over.
    for (int tries = 0; tries < 16; ++tries) {
        int const descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            int const error = errno;
            ::close(descriptor);
            m_nameTaken = error == EWOULDBLOCK;
            setErrorString(m_nameTaken ? QStringLiteral("%1 is being written by another run").arg(fileName())
                                       : QString::fromLocal8Bit(std::strerror(error)));
            return false;
        }
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(descriptor, &opened) != 0 || ::stat(name.constData(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            ::close(descriptor);
            continue;
        }
        if (::ftruncate(descriptor, 0) != 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            ::unlink(name.constData());
            ::close(descriptor);
            return false;
        }
        m_partPath = path;
        if (!m_part.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
            setErrorString(m_part.errorString());
            ::unlink(name.constData());
            return false;
        }
        return true;
    }
    setErrorString(QStringLiteral("%1 could not be opened").arg(path));
    return false;
}

void AtomicSaveFile::dropPart()
{
    // Removed while still locked, so that no other run takes it over in between.
    ::unlink(QFile::encodeName(m_partPath).constData());
    m_part.close();
}

bool AtomicSaveFile::open(OpenMode mode)
{
    m_failed = false;
    m_nameTaken = false;
    m_newName = (mode & NewOnly) != 0;
    m_overLink = false;
    if (m_newName && QFileInfo::exists(m_file.fileName())) {
        m_nameTaken = true;
        setErrorString(QStringLiteral("%1 is there already").arg(m_file.fileName()));
        return false;
    }
    // The save would write to what the link leads to: the bytes go to a part beside the link instead,
    // renamed over it when whole.
    if (!m_newName && m_replacesLink && QFileInfo(m_file.fileName()).isSymLink()) {
        m_newName = true;
        m_overLink = true;
    }
    // The save follows a link to what it names, and the rename would put a regular file in place of a
    // device, a FIFO or a socket there: only a regular file, or nothing yet, is written.
    if (!m_newName) {
        if (QString const why = RegularFile::refusal(m_file.fileName()); !why.isEmpty()) {
            setErrorString(why);
            return false;
        }
    }
    // Buffered, a short write is lost in commit's flush and the truncated file is renamed into place.
    OpenMode const fileMode = (mode & Text) | WriteOnly | Unbuffered;
    if (m_newName ? !openPart(fileMode) : !m_file.open(fileMode)) {
        if (!m_newName)
            setErrorString(m_file.errorString());
        return false;
    }
    return QIODevice::open(fileMode);
}

bool AtomicSaveFile::commitNewName()
{
    QByteArray const from = QFile::encodeName(m_partPath);
    QByteArray const to = QFile::encodeName(m_file.fileName());
    // On the disk before it has the name, so that a crash never leaves the name on an empty file.
    if (::fsync(m_part.handle()) != 0) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        dropPart();
        return false;
    }
    // Into place only where no file has the name by now; a file system without the no-replace rename
    // links the name, which fails just the same when it is there.
    int result = m_overLink
                     ? ::rename(from.constData(), to.constData())
                     : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && !m_overLink && (errno == EINVAL || errno == ENOSYS)) {
        result = ::link(from.constData(), to.constData());
        if (result == 0)
            ::unlink(from.constData());
    }
    if (result == 0) {
        // The part keeps its lock until it has the name.
        m_part.close();
        syncFolder(to);
        return true;
    }
    int const error = errno;
    m_nameTaken = error == EEXIST;
    setErrorString(m_nameTaken ? QStringLiteral("%1 is there already").arg(m_file.fileName())
                               : QString::fromLocal8Bit(std::strerror(error)));
    // A name taken meanwhile leaves the whole file for the caller to name anew or drop.
    if (!m_nameTaken)
        dropPart();
    return false;
}

void AtomicSaveFile::syncFolder(QByteArray const& path)
{
    // Best effort: the rename is done, and a folder that cannot be synced does not undo it.
    QByteArray const folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    int const descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

bool AtomicSaveFile::commit()
{
    if (!target().isOpen())
        return false;
    m_nameTaken = false;
    if (m_failed) {
        cancelWriting();
        return false;
    }
    QIODevice::close();
    if (m_newName)
        return commitNewName();
    // What the name leads to may have changed since the open.
    if (QString const why = RegularFile::refusal(m_file.fileName()); !why.isEmpty()) {
        m_file.cancelWriting();
        m_file.commit();
        setErrorString(why);
        return false;
    }
    if (!m_file.commit()) {
        setErrorString(m_file.errorString());
        return false;
    }
    return true;
}

void AtomicSaveFile::cancelWriting()
{
    if (m_newName) {
        if (m_part.isOpen())
            dropPart();
    } else if (m_file.isOpen()) {
        m_file.cancelWriting();
        // Committing a cancelled save closes the file and removes the temporary one.
        m_file.commit();
    }
    QIODevice::close();
}

bool AtomicSaveFile::seek(qint64 position)
{
    if (!target().seek(position)) {
        setErrorString(target().errorString());
        return false;
    }
    return QIODevice::seek(position);
}

qint64 AtomicSaveFile::size() const
{
    return target().size();
}

bool AtomicSaveFile::save(QString const& path, QByteArray const& bytes, QString* error)
{
    AtomicSaveFile file(path);
    bool const saved = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!saved && error)
        *error = file.errorString();
    return saved;
}

qint64 AtomicSaveFile::readData(char*, qint64)
{
    return -1;
}

qint64 AtomicSaveFile::writeData(char const* data, qint64 size)
{
    if (m_failed)
        return -1;
    qint64 const written = target().write(data, size);
    if (written != size) {
        // A stream writer on top must see the fault, so a partial count reads as a failed write.
        m_failed = true;
        setErrorString(target().error() != QFileDevice::NoError
                           ? target().errorString()
                           : QStringLiteral("The file could not be written whole"));
        return -1;
    }
    return written;
}
