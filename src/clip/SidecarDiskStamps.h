#pragma once

#include "core/FileStamp.h"

#include <QHash>
#include <QMutex>
#include <QString>

// What this program last saw of each sidecar file on disk: the stamp it had when it was read or written
// here, or when the autosave began following its clip. A file whose stamp differs now was written by
// another program since. Owned by the sidecar autosave manager; used from any thread.
class SidecarDiskStamps
{
public:
    // The file as it is now is what this program knows of it.
    void noteSeen(QString const& path);
    // As noteSeen, for a file this program has not looked at yet.
    void noteIfUnseen(QString const& path);
    // True when the file is there and differs from what this program last saw of it; false for a file it
    // has never looked at.
    bool changedSinceSeen(QString const& path) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, FileStamp> m_seen;
};
