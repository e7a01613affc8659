/*
 * Parses the mount table and finds the mount that holds a path. readMountTable splits each line at
 * spaces and only then decodes the fields, since a decoded space would otherwise break a field in
 * two. findMountFor reads the table anew on each call and keeps the longest mount point at or
 * above the path.
 */
#include "platform/os/MountTable.h"

#include <QFile>

namespace zarn::os {
namespace {

// "My\040Disk" becomes "My Disk": octal 040 is 32, a space. Bytes are gathered first and read as
// UTF-8 at the end, since one character may span several escapes.
QString decodeField(QByteArray const& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            int const code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

bool isBelow(QString const& path, QString const& mountPoint)
{
    if (mountPoint == "/")
        return path.startsWith('/');
    // The added slash keeps /media/ab from counting as below /media/a.
    return path == mountPoint || path.startsWith(mountPoint + '/');
}

} // namespace

std::vector<MountEntry> readMountTable(QString const& path)
{
    std::vector<MountEntry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // /proc files report size 0: read line by line until the end.
    while (true) {
        QByteArray const line = file.readLine();
        if (line.isEmpty())
            break;
        QList<QByteArray> const fields = line.trimmed().split(' ');
        if (fields.size() < 3)
            continue;
        entries.push_back({decodeField(fields[0]), decodeField(fields[1]), decodeField(fields[2])});
    }
    return entries;
}

// Leaves the entry untouched when nothing matches.
bool findMountFor(QString const& absolutePath, MountEntry& entry, QString const& tablePath)
{
    bool found = false;
    for (MountEntry const& candidate : readMountTable(tablePath)) {
        if (!isBelow(absolutePath, candidate.mountPoint))
            continue;
        // Later lines with the same mount point stack on earlier ones.
        if (!found || candidate.mountPoint.size() >= entry.mountPoint.size()) {
            entry = candidate;
            found = true;
        }
    }
    return found;
}

} // namespace zarn::os
