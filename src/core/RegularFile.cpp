#include "core/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace RegularFile {

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

} // namespace

QString finalTarget(QString const& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

QString refusal(QString const& path)
{
    if (path.isEmpty())
        return {};
    QByteArray const name = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0) {
        // A name that leads back to itself can never be a file; one not there yet is made by the save.
        if (errno == ELOOP)
            return QStringLiteral("%1 is a symbolic link that leads back to itself").arg(path);
        return {};
    }
    if (S_ISREG(st.st_mode))
        return {};
    QString const kind = kindOf(st.st_mode);
    QString const what =
        kind.contains(QLatin1String("not ")) ? kind : kind + QStringLiteral(", not a regular file");
    struct stat own
    {
    };
    if (::lstat(name.constData(), &own) == 0 && S_ISLNK(own.st_mode))
        return QStringLiteral("%1 leads to %2, which is %3").arg(path, finalTarget(path), what);
    return QStringLiteral("%1 is %2").arg(path, what);
}

QString standInPath(QString const& refused)
{
    QFileInfo const info(refused);
    if (info.isDir())
        return refused;
    // Below a file that is no folder, every open, every folder made and every lock fails: nothing there is
    // read and nothing is written, whatever the process's rights.
    return finalTarget(refused) + QLatin1Char('/') + info.fileName();
}

} // namespace RegularFile
