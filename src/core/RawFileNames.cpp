/*
 * Reads folders with readdir and keeps each name as the bytes it got, so a name that does not
 * decode is still listed. The round-trip test is the base of the rest: displayName applies it to
 * the whole name first and then to ever shorter pieces.
 */
#include "core/RawFileNames.h"

#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace RawFileNames {

std::vector<Entry> entriesOf(QString const& folder)
{
    std::vector<Entry> entries;
    QByteArray const path = QFile::encodeName(folder);
    DIR* const dir = ::opendir(path.constData());
    if (!dir)
        return entries;
    while (dirent const* const entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        Entry found;
        found.bytes = QByteArray(entry->d_name);
        if (entry->d_type == DT_DIR) {
            found.isDir = true;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // Only an unreported type or a link costs a stat. The stat follows links, so a link to
            // a folder counts as a folder and a dangling link does not.
            struct stat info;
            QByteArray const full = path + '/' + found.bytes;
            found.isDir = ::stat(full.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(found);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](Entry const& a, Entry const& b) { return a.bytes < b.bytes; });
    return entries;
}

bool roundTrips(QByteArray const& bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString displayName(QByteArray const& bytes)
{
    if (roundTrips(bytes))
        return QFile::decodeName(bytes);
    // Decode piece by piece: the longest prefix that round trips, then one escaped byte.
    QString text;
    int start = 0;
    while (start < bytes.size()) {
        // In a UTF-8 locale the bytes 61 FF 62 give "a", then the escape \xff, then "b".
        int end = bytes.size();
        while (end > start && !roundTrips(bytes.mid(start, end - start)))
            --end;
        if (end > start) {
            text += QFile::decodeName(bytes.mid(start, end - start));
            start = end;
            continue;
        }
        // Where char is signed, the byte FF would reach arg as -1 without the cast, not as 255.
        text += QStringLiteral("\\x%1").arg(uchar(bytes.at(start)), 2, 16, QLatin1Char('0'));
        ++start;
    }
    return text;
}

} // namespace RawFileNames
