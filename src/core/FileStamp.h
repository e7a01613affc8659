#pragma once

#include <QString>
#include <QtGlobal>

// A file or folder as the disk has it at one moment: where it lives, its size and its modification time.
// A rewrite that renames a new file into place changes it even when the bytes and the time do not, so two
// stamps that differ mean someone wrote the path between them.
struct FileStamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(FileStamp const&) const = default;

    // The stamp of `path` now; `exists` is false when it cannot be looked at.
    static FileStamp of(QString const& path);
};
