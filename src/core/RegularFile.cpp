#include "core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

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

QString canonicalName(QString const& path)
{
    if (path.isEmpty())
        return path;
    QString const absolute =
        QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    int const slash = absolute.lastIndexOf(QLatin1Char('/'));
    QString const name = absolute.mid(slash + 1);
    // A name that is a folder's own ("", "." or "..") is resolved whole.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        QString const whole = QFileInfo(absolute).canonicalFilePath();
        return whole.isEmpty() ? QDir::cleanPath(absolute) : whole;
    }
    // The folder as the kernel walks it: "b/.." is b's target's parent, which no cleaning of the text gives.
    QString const folder =
        QFileInfo(slash == 0 ? QStringLiteral("/") : absolute.left(slash)).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(absolute);
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

QString finalTarget(QString const& path)
{
    QString current = canonicalName(path);
    for (int depth = 0; depth < 40; ++depth) {
        QByteArray const name = QFile::encodeName(current);
        struct stat own
        {
        };
        if (::lstat(name.constData(), &own) != 0 || !S_ISLNK(own.st_mode))
            break;
        QByteArray target(PATH_MAX, '\0');
        ssize_t const length = ::readlink(name.constData(), target.data(), std::size_t(target.size()));
        if (length <= 0 || length >= target.size())
            break;
        target.truncate(int(length));
        QString const text = QFile::decodeName(target);
        // A relative link counts from the folder that holds it, walked as the kernel walks it.
        current = canonicalName(QDir::isAbsolutePath(text)
                                    ? text
                                    : current.left(current.lastIndexOf(QLatin1Char('/')) + 1) + text);
    }
    return current;
}

bool sameFile(QString const& first, QString const& second)
{
    if (first.isEmpty() || second.isEmpty())
        return first.isEmpty() && second.isEmpty();
    return finalTarget(first) == finalTarget(second);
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
