#pragma once

#include <QString>
#include <QtGlobal>

#include <string>

// A file or folder as the disk has it at one moment: where it lives, what it is, its size and its times.
// A rewrite that renames a new file into place changes it even when the bytes and the time do not, so two
// stamps that differ mean someone wrote the path between them. Readers compare what they rely on: a table
// read from a file stands while the whole stamp is equal (the status change time, which no program can set
// back, catches a rewrite that keeps the modification time); a file this program saved is another's only
// once a write changed it, not a change of its permissions or links.
struct FileStamp
{
    bool exists = false;
    // A regular file, not a folder, FIFO or device.
    bool regular = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(FileStamp const&) const = default;

    // The same write of the same file: both there or both not, at one place, of one size and modification
    // time.
    bool sameWrite(FileStamp const& other) const;
    // The stamp as text, for keys that must change with it; empty when the path is not there.
    std::string text() const;

    // The stamp of `path` now; `exists` is false when it cannot be looked at.
    static FileStamp of(QString const& path);
    static FileStamp of(std::string const& nativePath);
};
