/*
 * Creates the folders a program needs at startup and words the failures for its user. make stops
 * at the first folder that fails and returns the reason, with an empty string meaning success;
 * makeOrReport prints that reason and may show it in a box. reportUnusableSettings covers a
 * refused preferences file, which does not stop the start.
 */
#include "ui/widgets/StartupFolders.h"

#include "core/RegularFile.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace StartupFolders {

namespace {

bool isFolder(QByteArray const& path)
{
    struct stat st
    {
    };
    // stat follows links, so a link to a folder counts as one.
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folder one level at a time, so that a file in the way is named.
QString makeOne(QString const& folder)
{
    // An absolute, cleaned path lets the loop below rebuild it from the root, part by part.
    QString const clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (isFolder(QFile::encodeName(clean)))
        return QString();
    QStringList const parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (QString const& part : parts) {
        path += QLatin1Char('/') + part;
        QByteArray const name = QFile::encodeName(path);
        if (isFolder(name))
            continue;
        // The folder may appear between the check and mkdir, made by another process; that counts
        // as success.
        if (::mkdir(name.constData(), 0777) == 0 || (errno == EEXIST && isFolder(name)))
            continue;
        // Saved first, because lstat below may overwrite errno.
        int const error = errno;
        struct stat st
        {
        };
        // If /srv/a is a file, asking for /srv/a/b reports that /srv/a is a file. lstat does not
        // follow links, so a link that leads nowhere is also named here.
        if (error == EEXIST || (::lstat(name.constData(), &st) == 0 && !S_ISDIR(st.st_mode)))
            return QStringLiteral("%1: %2 is a file, not a folder").arg(clean, path);
        return QStringLiteral("%1: %2").arg(clean, QString::fromLocal8Bit(std::strerror(error)));
    }
    return QString();
}

} // namespace

QString make(QStringList const& folders)
{
    // Folders made before a failure are left in place.
    for (QString const& folder : folders) {
        QString const failure = makeOne(folder);
        if (!failure.isEmpty())
            return failure;
    }
    return QString();
}

bool makeOrReport(QStringList const& folders, QString const& program, QString const& title)
{
    QString const failure = make(folders);
    if (failure.isEmpty())
        return true;
    QString const text =
        QStringLiteral("%1 could not create its folders, so it cannot start:\n%2").arg(program, failure);
    // Printed before the box, which blocks until it is closed.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // Started from a desktop, nobody reads standard error. Without a display nobody could answer a box.
    QString const platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        TovaMessageBox box(text, title, nullptr);
        box.exec();
    }
    return false;
}

QString reportUnusableSettings(QString const& settingsFile, QString const& program)
{
    QString const why = RegularFile::refusal(settingsFile);
    // Empty means the file can be used, and nothing is printed.
    if (why.isEmpty())
        return why;
    QString const text = QStringLiteral("%1 cannot use its preferences file: %2. It starts on the default "
                                        "preferences, and changes to them are not saved.")
                             .arg(program, why);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // Returned as well as printed, so the caller can show it; no box opens here.
    return text;
}

} // namespace StartupFolders
