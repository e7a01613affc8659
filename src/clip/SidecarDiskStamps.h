#pragma once

#include "core/FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

// What this program last saw of each sidecar file on disk: the stamp it had when it was read or written
// here, or when the autosave began following its clip. A file whose stamp differs now was written by
// another program since. Owned by the sidecar autosave manager; used from any thread.
class SidecarDiskStamps
{
public:
    // The file as it is now is what this program knows of it.
    void noteSeen(QString const& path);
    // As noteSeen, for a file this program has just written (or found already holding what it would write).
    void noteWritten(QString const& path);
    // True when the file as it stands is the one this program last wrote there: another clip of the same
    // media wrote it, not another program.
    bool isWrittenHere(QString const& path, FileStamp const& now) const;
    // As noteSeen, for a file this program has not looked at yet.
    void noteIfUnseen(QString const& path);
    // The file as it is now is not what this program last wrote or read for its clip: a change another
    // program made, met as one made since it was read.
    void noteChangedElsewhere(QString const& path);
    // True when the file is there and differs from what this program last saw of it; false for a file it
    // has never looked at.
    bool changedSinceSeen(QString const& path) const;
    // As changedSinceSeen, for a file this program read or wrote as it then stood: not one only noted as
    // changed elsewhere, whose clip holds something else that a save must ask about.
    bool changedSinceRead(QString const& path) const;
    // Noted as changed elsewhere since this program last read or wrote it.
    bool isChangedElsewhere(QString const& path) const;
    // Another program's file that a clip took in, with what this program would write for the clip as it
    // took it in: the file already holds that, in the other program's form.
    void noteTakenIn(QString const& path, QByteArray const& document);
    // True while the file is as it was taken in and the document is what was noted with it; anything else
    // forgets the file's entry.
    bool holdsAsTakenIn(QString const& path, QByteArray const& document);

    // The document with the identifiers that a save or a load renews replaced by a placeholder each, so that
    // two saves of the same clip compare equal.
    static QByteArray withoutRenewedIds(QByteArray document);

private:
    struct TakenIn
    {
        FileStamp stamp;
        QByteArray document;
    };
    mutable QMutex m_mutex;
    QHash<QString, FileStamp> m_seen;
    QHash<QString, FileStamp> m_written;
    QSet<QString> m_changedElsewhere;
    QHash<QString, TakenIn> m_takenIn;
};
