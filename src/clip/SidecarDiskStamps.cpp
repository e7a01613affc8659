#include "clip/SidecarDiskStamps.h"

#include <QDir>
#include <QMutexLocker>

#include <cstring>

void SidecarDiskStamps::noteSeen(QString const& path)
{
    if (path.isEmpty())
        return;
    FileStamp const now = FileStamp::of(path);
    QMutexLocker const lock(&m_mutex);
    m_seen.insert(QDir::cleanPath(path), now);
    m_changedElsewhere.remove(QDir::cleanPath(path));
}

void SidecarDiskStamps::noteWritten(QString const& path)
{
    if (path.isEmpty())
        return;
    FileStamp const now = FileStamp::of(path);
    QString const key = QDir::cleanPath(path);
    QMutexLocker const lock(&m_mutex);
    m_seen.insert(key, now);
    m_written.insert(key, now);
    m_changedElsewhere.remove(key);
}

bool SidecarDiskStamps::isWrittenHere(QString const& path, FileStamp const& now) const
{
    QMutexLocker const lock(&m_mutex);
    auto const it = m_written.constFind(QDir::cleanPath(path));
    return it != m_written.constEnd() && now.exists && now.sameWrite(*it);
}

void SidecarDiskStamps::noteIfUnseen(QString const& path)
{
    if (path.isEmpty())
        return;
    QString const key = QDir::cleanPath(path);
    {
        QMutexLocker const lock(&m_mutex);
        if (m_seen.contains(key))
            return;
    }
    FileStamp const now = FileStamp::of(path);
    QMutexLocker const lock(&m_mutex);
    // A read or write on another thread meanwhile knows better.
    if (!m_seen.contains(key))
        m_seen.insert(key, now);
}

void SidecarDiskStamps::noteChangedElsewhere(QString const& path)
{
    if (path.isEmpty())
        return;
    QMutexLocker const lock(&m_mutex);
    // A stamp no file on disk has.
    m_seen.insert(QDir::cleanPath(path), FileStamp());
    m_changedElsewhere.insert(QDir::cleanPath(path));
}

bool SidecarDiskStamps::changedSinceRead(QString const& path) const
{
    return !isChangedElsewhere(path) && changedSinceSeen(path);
}

bool SidecarDiskStamps::isChangedElsewhere(QString const& path) const
{
    QMutexLocker const lock(&m_mutex);
    return m_changedElsewhere.contains(QDir::cleanPath(path));
}

QByteArray SidecarDiskStamps::withoutRenewedIds(QByteArray document)
{
    // The edit's and the audio pairing's, new at every save, the markers', new for markers read from a
    // file, and the looks' (with the primary that names one), new when a project takes a clip in.
    for (char const* element : {"<edit id=\"", "<audioclip id=\"", "<marker id=\"", "<look id=\""}) {
        for (int start = document.indexOf(element); start >= 0;
             start = document.indexOf(element, start + 1)) {
            int const from = start + int(std::strlen(element));
            int const end = document.indexOf('"', from);
            if (end <= from)
                continue;
            QByteArray const id = document.mid(from, end - from);
            document.replace(id, QByteArrayLiteral("renewed-id"));
        }
    }
    return document;
}

bool SidecarDiskStamps::changedSinceSeen(QString const& path) const
{
    if (path.isEmpty())
        return false;
    FileStamp seen;
    {
        QMutexLocker const lock(&m_mutex);
        auto const it = m_seen.constFind(QDir::cleanPath(path));
        if (it == m_seen.constEnd())
            return false;
        seen = *it;
    }
    FileStamp const now = FileStamp::of(path);
    // A sidecar that went away is not overwritten by writing it again.
    return now.exists && !now.sameWrite(seen);
}

void SidecarDiskStamps::noteTakenIn(QString const& path, QByteArray const& document)
{
    if (path.isEmpty())
        return;
    FileStamp const now = FileStamp::of(path);
    QMutexLocker const lock(&m_mutex);
    m_takenIn.insert(QDir::cleanPath(path), {now, document});
}

bool SidecarDiskStamps::holdsAsTakenIn(QString const& path, QByteArray const& document)
{
    QString const key = QDir::cleanPath(path);
    TakenIn held;
    {
        QMutexLocker const lock(&m_mutex);
        auto const it = m_takenIn.constFind(key);
        if (it == m_takenIn.constEnd())
            return false;
        held = *it;
    }
    if (held.document == document && FileStamp::of(path).sameWrite(held.stamp))
        return true;
    // A new edit, or the file changed again: the ordinary rules decide from here on.
    QMutexLocker const lock(&m_mutex);
    m_takenIn.remove(key);
    return false;
}
