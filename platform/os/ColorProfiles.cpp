/*
 * Lists ICC profiles by their description, read with Little CMS. installedProfiles walks the
 * color/icc tree of each data folder and calls description on the files it has not listed yet,
 * dropping those that give an empty text. The result keeps the order of the folders, with the
 * paths sorted inside each one.
 */
#include "platform/os/ColorProfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <lcms2.h>

#include <memory>
#include <vector>

namespace ColorProfiles {

QString description(QString const& path)
{
    QByteArray const file = QFile::encodeName(path);
    std::unique_ptr<void, decltype(&cmsCloseProfile)> profile(cmsOpenProfileFromFile(file.constData(), "r"),
                                                              &cmsCloseProfile);
    if (!profile)
        return {};
    // Called without a buffer, this only returns the size of the text in bytes; the second call
    // fills the buffer.
    cmsUInt32Number const bytes =
        cmsGetProfileInfo(profile.get(), cmsInfoDescription, "en", "US", nullptr, 0);
    if (bytes < sizeof(wchar_t))
        return {};
    // The extra zeroed element keeps the text terminated: with a 4-byte wchar_t, 40 bytes give 11
    // elements.
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, 0);
    cmsGetProfileInfo(profile.get(), cmsInfoDescription, "en", "US", text.data(), bytes);
    return QString::fromWCharArray(text.data()).trimmed();
}

QList<Profile> installedProfiles(bool* failed)
{
    if (failed)
        *failed = false;
    QList<Profile> profiles;
    QSet<QString> seen;
    for (QString const& root : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        QDir const folder(root + QStringLiteral("/color/icc"));
        if (!folder.exists())
            continue;
        if (!QFileInfo(folder.path()).isReadable()) {
            if (failed)
                *failed = true;
            continue;
        }
        QStringList files;
        QDirIterator it(folder.path(), QDir::Files | QDir::Readable, QDirIterator::Subdirectories |
                                                                        QDirIterator::FollowSymlinks);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (QString const& path : files) {
            // A file reached through several links or folders has one canonical path, so it is
            // listed once, under the first path found. A dangling link gives an empty one.
            QString const canonical = QFileInfo(path).canonicalFilePath();
            if (canonical.isEmpty() || seen.contains(canonical))
                continue;
            QString const text = description(path);
            if (text.isEmpty())
                continue;
            seen.insert(canonical);
            profiles.push_back({text, path});
        }
    }
    return profiles;
}

} // namespace ColorProfiles
