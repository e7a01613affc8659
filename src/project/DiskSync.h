#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace ZarnProject {

// Flushes a written file, or a folder's entries after a rename, to the disk; `flags` open it (O_RDONLY, with
// O_DIRECTORY for a folder). False when it cannot be opened, flushed or closed.
inline bool syncPath(QString const& path, int flags)
{
    int const fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool const synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace ZarnProject
