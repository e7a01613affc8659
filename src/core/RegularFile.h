#pragma once

#include <QString>

// The one check every save and settings store makes before it touches a path: a save writes a regular file
// or nothing, and a read never opens what could hold it (a FIFO waits for a writer, a device never ends).
// Links are followed, as a save follows them. Stateless.
namespace RegularFile {

// Empty when `path` names a regular file or nothing yet (a link that leads nowhere included); else why it
// cannot be written or read as a file: "PATH is a named pipe (FIFO), not a regular file" ("PATH is a
// folder, not a file"), and for a link
// "PATH leads to TARGET, which is …".
QString refusal(QString const& path);

// Where a settings store looks in place of a refused path: the path itself for a folder (which the store
// never reads or writes), else a name below the refused file, where no file can be read, made or locked.
// The store then holds its defaults for the session and saves nothing.
QString standInPath(QString const& refused);

// The one name of what `path` names, as the kernel finds it: absolute, its folders taken through their links,
// with no ".", ".." or repeated "/" left; the last name stays as it is, so a link stays a link. Relative
// paths count from the working folder. Where the folder is not there, the absolute path, cleaned.
QString canonicalName(QString const& path);

// Where the chain of links from `path` ends, as its canonical name: the file a save of `path` writes,
// beside which its temporary file and backup go, so that the link stays a link. The canonical name of
// `path` itself when it is no link.
QString finalTarget(QString const& path);

// Whether the two paths name one file however each is spelled (relative, "..", "//", a link on the way).
bool sameFile(QString const& first, QString const& second);

} // namespace RegularFile
