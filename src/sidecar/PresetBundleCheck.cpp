/*
 * Judges a zip archive from its directory records alone, without unpacking any data, and measures
 * a folder that already exists on disk. The walk over the entries stops at the first one that
 * fails, and the reason given is for that entry. The name is tested first, then the link bit, then
 * the running size.
 */
#include "sidecar/PresetBundleCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unzip.h>

namespace {

constexpr unsigned ZipHostUnix = 3;

// The parts between slashes are judged one by one. "warm/day/" splits into "warm", "day" and an
// empty last part, which passes as a folder entry; the empty middle part of "warm//day" fails, as
// does ".." anywhere.
bool isPlainRelativeName(QByteArray const& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains('\0'))
        return false;
    QList<QByteArray> const parts = name.split('/');
    for (int i = 0; i < parts.size(); ++i) {
        QByteArray const& part = parts.at(i);
        if (part.isEmpty() && i == parts.size() - 1 && i > 0)
            continue; // a folder entry
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

// The high byte of the version field names the system that made the entry, and only for Unix do
// the upper 16 bits of external_fa hold a file mode. For example, 0xA1FF0000 gives mode 0xA1FF,
// whose type bits 0xA000 are S_IFLNK.
bool isSymbolicLink(unz_file_info64 const& info)
{
    unsigned const host = unsigned(info.version >> 8) & 0xffu;
    unsigned const mode = unsigned(info.external_fa >> 16) & 0xffffu;
    return host == ZipHostUnix && (mode & S_IFMT) == S_IFLNK;
}

} // namespace

namespace PresetBundleCheck {

bool check(QString const& zipPath, qint64 maxTotalSize, QString& reason)
{
    unzFile const zip = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!zip) {
        reason = QStringLiteral("not a readable zip archive");
        return false;
    }
    qint64 total = 0;
    bool ok = true;
    for (int status = unzGoToFirstFile(zip); ok && status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[4096];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name) {
            reason = QStringLiteral("an entry cannot be read");
            ok = false;
            break;
        }
        // The explicit length keeps a zero byte inside the name, so that isPlainRelativeName can
        // see and refuse it.
        QByteArray const entry(name, int(info.size_filename));
        if (!isPlainRelativeName(entry)) {
            reason = QStringLiteral("the entry %1 has no plain relative name").arg(QString::fromUtf8(entry));
            ok = false;
        } else if (isSymbolicLink(info)) {
            reason = QStringLiteral("the entry %1 is a symbolic link").arg(QString::fromUtf8(entry));
            ok = false;
        } else {
            total += qint64(info.uncompressed_size);
            // The unsigned test of the single entry is needed beside the sum: a stated size of
            // 2^64 - 1 becomes -1 as qint64 and would lower the total.
            if (info.uncompressed_size > quint64(maxTotalSize) || total > maxTotalSize) {
                reason = QStringLiteral("the entries hold more than %1 bytes").arg(maxTotalSize);
                ok = false;
            }
        }
    }
    unzClose(zip);
    return ok;
}

qint64 sizeOnDisk(QString const& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QFileInfo const info = it.fileInfo();
        // The iterator also lists links to files, and size() would give the size of the link's
        // target.
        if (!info.isSymLink())
            total += info.size();
    }
    return total;
}

} // namespace PresetBundleCheck
