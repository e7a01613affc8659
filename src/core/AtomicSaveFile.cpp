#include "core/AtomicSaveFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
    QFileInfo const info(m_file.fileName());
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
}

bool AtomicSaveFile::open(OpenMode mode)
{
    m_failed = false;
    m_nameTaken = false;
    m_newName = (mode & NewOnly) != 0;
    if (m_newName && QFileInfo::exists(m_file.fileName())) {
        m_nameTaken = true;
        setErrorString(QStringLiteral("%1 is there already").arg(m_file.fileName()));
        return false;
    }
    // Buffered, a short write is lost in commit's flush and the truncated file is renamed into place.
    OpenMode const fileMode = (mode & Text) | WriteOnly | Unbuffered;
    if (m_newName)
        m_part.setFileName(partPath());
    if (!(m_newName ? m_part.open(fileMode | Truncate) : m_file.open(fileMode))) {
        setErrorString(target().errorString());
        return false;
    }
    return QIODevice::open(fileMode);
}

bool AtomicSaveFile::commitNewName()
{
    m_part.close();
    QByteArray const from = QFile::encodeName(m_part.fileName());
    QByteArray const to = QFile::encodeName(m_file.fileName());
    // Into place only where no file has the name by now; a file system without the no-replace rename
    // links the name, which fails just the same when it is there.
    int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        result = ::link(from.constData(), to.constData());
        if (result == 0)
            ::unlink(from.constData());
    }
    if (result == 0)
        return true;
    int const error = errno;
    m_nameTaken = error == EEXIST;
    setErrorString(m_nameTaken ? QStringLiteral("%1 is there already").arg(m_file.fileName())
                               : QString::fromLocal8Bit(std::strerror(error)));
    QFile::remove(m_part.fileName());
    return false;
}

bool AtomicSaveFile::commit()
{
    if (!target().isOpen())
        return false;
    if (m_failed) {
        cancelWriting();
        return false;
    }
    QIODevice::close();
    if (m_newName)
        return commitNewName();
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
            m_part.close();
        QFile::remove(m_part.fileName());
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
