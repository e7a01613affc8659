#include "core/AtomicSaveFile.h"

#include <QFile>

AtomicSaveFile::AtomicSaveFile(QString const& path) : m_file(path) {}

AtomicSaveFile::~AtomicSaveFile()
{
    // An uncommitted save leaves the old file as it was.
    if (m_file.isOpen())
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

bool AtomicSaveFile::open(OpenMode mode)
{
    m_failed = false;
    m_nameTaken = false;
    if ((mode & NewOnly) && !claimName())
        return false;
    // Buffered, a short write is lost in commit's flush and the truncated file is renamed into place.
    OpenMode const fileMode = (mode & Text) | WriteOnly | Unbuffered;
    if (!m_file.open(fileMode)) {
        setErrorString(m_file.errorString());
        releaseName();
        return false;
    }
    return QIODevice::open(fileMode);
}

bool AtomicSaveFile::claimName()
{
    QFile name(m_file.fileName());
    // Made exclusively: of two writers that picked one name at once, only one gets it.
    if (!name.open(WriteOnly | NewOnly)) {
        m_nameTaken = name.exists();
        setErrorString(m_nameTaken ? QStringLiteral("%1 is there already").arg(name.fileName())
                                   : name.errorString());
        return false;
    }
    m_claimed = true;
    return true;
}

void AtomicSaveFile::releaseName()
{
    if (m_claimed)
        QFile::remove(m_file.fileName());
    m_claimed = false;
}

bool AtomicSaveFile::commit()
{
    if (!m_file.isOpen())
        return false;
    if (m_failed) {
        cancelWriting();
        return false;
    }
    QIODevice::close();
    if (!m_file.commit()) {
        setErrorString(m_file.errorString());
        releaseName();
        return false;
    }
    // The written file took the claimed name's place.
    m_claimed = false;
    return true;
}

void AtomicSaveFile::cancelWriting()
{
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        // Committing a cancelled save closes the file and removes the temporary one.
        m_file.commit();
    }
    releaseName();
    QIODevice::close();
}

bool AtomicSaveFile::seek(qint64 position)
{
    if (!m_file.seek(position)) {
        setErrorString(m_file.errorString());
        return false;
    }
    return QIODevice::seek(position);
}

qint64 AtomicSaveFile::size() const
{
    return m_file.size();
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
    qint64 const written = m_file.write(data, size);
    if (written != size) {
        // A stream writer on top must see the fault, so a partial count reads as a failed write.
        m_failed = true;
        setErrorString(m_file.error() != QFileDevice::NoError
                           ? m_file.errorString()
                           : QStringLiteral("The file could not be written whole"));
        return -1;
    }
    return written;
}
