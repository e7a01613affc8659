/*
 * Writes zip archives through minizip, one entry at a time. The constructor opens or creates the
 * archive, and each add opens an entry, writes its bytes and closes it before the next can begin.
 * The flatten and compression settings affect only entries added after they are set. close writes
 * the archive's directory, so the zip is complete only once that has succeeded; the destructor
 * calls it too.
 */
#include "core/ZarnZipFile.h"

#include "core/Logger.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

#include <algorithm>
#include <ctime>

namespace {

constexpr int ZipChunkSize = 1024;
// General-purpose bit 11: the entry's name is UTF-8.
constexpr uLong Utf8NameFlag = 1 << 11;

QByteArray zipLocal(QString const& text)
{
    return text.toLocal8Bit();
}

// The zip format's date: years since 1980 are minizip's business; it takes the calendar year.
zip_fileinfo entryInfo(std::time_t when)
{
    std::tm t{};
    localtime_r(&when, &t);
    zip_fileinfo info{};
    // tm counts years from 1900, so 124 becomes 2024; months start at 0 on both sides and need no
    // shift.
    info.tmz_date = {uInt(t.tm_sec),  uInt(t.tm_min), uInt(t.tm_hour),
                     uInt(t.tm_mday), uInt(t.tm_mon), uInt(t.tm_year + 1900)};
    return info;
}

QString withoutLeadingSlashes(QString name)
{
    // AddFile may use an absolute source path as the entry name, while names in a zip are
    // relative: "//a/b.txt" becomes "a/b.txt".
    int i = 0;
    while (i < name.size() && name.at(i) == '/')
        ++i;
    return name.mid(i);
}

} // namespace

ZarnZipFile::ZarnZipFile(QString const& zipPath, OpenMode mode) : m_path(zipPath), m_method(Z_DEFLATED)
{
    QByteArray const path = QFile::encodeName(zipPath);
    // minizip can add only to a file that exists, so a missing one is created instead. Without
    // AddOrCreate an existing file is overwritten.
    bool const add = mode == OpenMode::AddOrCreate && QFileInfo::exists(zipPath);
    m_zip = zipOpen64(path.constData(), add ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (!m_zip)
        Logger::Instance().log(1, "Could not open zip file %s", zipLocal(zipPath).constData());
}

ZarnZipFile::~ZarnZipFile()
{
    close();
}

void ZarnZipFile::FlattenPaths()
{
    m_flatten = true;
}

void ZarnZipFile::SetUseCompression(bool compress)
{
    m_method = compress ? Z_DEFLATED : 0;
}

bool ZarnZipFile::AddFile(QString const& path)
{
    if (!m_flatten)
        return AddFile(path, path);
    // For the zip "/tmp/v1.2.zip" and the source "/data/a.png" the entry is "v1.2/a.png": only the
    // last suffix is dropped.
    return AddFile(path, QFileInfo(m_path).completeBaseName() + "/" + QFileInfo(path).fileName());
}

bool ZarnZipFile::AddData(QString const& fileName, QByteArray const& data)
{
    QString const name = m_flatten ? QFileInfo(m_path).completeBaseName() + "/" + fileName : fileName;
    return AddFile(data, name);
}

bool ZarnZipFile::openEntry(QString const& entryName, QString const& source, long modified)
{
    if (!m_zip) {
        Logger::Instance().log(1, "Error opening file %s in zip %s", zipLocal(source).constData(),
                               zipLocal(m_path).constData());
        return false;
    }
    zip_fileinfo info = entryInfo(std::time_t(modified));
    QByteArray const name = entryName.toUtf8();
    int const level = m_method == 0 ? 0 : Z_DEFAULT_COMPRESSION;
    // Without the language-encoding flag other tools read a name as code page 437.
    bool const ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
    // "look.xml" gives 0; "é.xml" begins with the byte 0xC3 and gives 2048.
    uLong const flags = ascii ? 0 : Utf8NameFlag;
    // Negative window bits select raw deflate data without a zlib header, as zip entries need.
    if (zipOpenNewFileInZip4_64(m_zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, m_method,
                                level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags,
                                0) != ZIP_OK) {
        Logger::Instance().log(1, "Error opening file %s in zip %s", zipLocal(source).constData(),
                               zipLocal(m_path).constData());
        return false;
    }
    return true;
}

bool ZarnZipFile::AddFile(QString const& path, QString const& entryName)
{
    QFileInfo const info(path);
    QFile file(path);
    // The source is opened first so that a missing file leaves no empty entry behind.
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::Instance().log(1, "Error opening file %s for the zip %s", zipLocal(path).constData(),
                               zipLocal(m_path).constData());
        return false;
    }
    if (!openEntry(withoutLeadingSlashes(entryName), path, long(info.lastModified().toSecsSinceEpoch())))
        return false;
    bool written = true;
    char buffer[ZipChunkSize];
    for (;;) {
        qint64 const got = file.read(buffer, ZipChunkSize);
        // read gives -1 on an error and 0 at the end; both leave the loop, but only the error
        // marks the copy as failed.
        if (got < 0)
            written = false;
        if (got <= 0)
            break;
        // The write stands before && so that it runs for each chunk; "written" after it keeps an
        // earlier failure from being hidden by a later success.
        written = zipWriteInFileInZip(m_zip, buffer, unsigned(got)) == ZIP_OK && written;
    }
    // Closed even after a failed copy, because minizip holds one open entry at a time.
    if (zipCloseFileInZip(m_zip) != ZIP_OK) {
        Logger::Instance().log(1, "Error closing file %s in zip %s", zipLocal(path).constData(),
                               zipLocal(m_path).constData());
        return false;
    }
    if (!written)
        Logger::Instance().log(1, "Error writing file %s in zip %s", zipLocal(path).constData(),
                               zipLocal(m_path).constData());
    return written;
}

bool ZarnZipFile::AddFile(QByteArray const& data, QString const& entryName)
{
    if (!openEntry(entryName, entryName, long(std::time(nullptr))))
        return false;
    // Empty data skips the write and leaves an entry of length 0.
    if (!data.isEmpty() && zipWriteInFileInZip(m_zip, data.constData(), unsigned(data.size())) != ZIP_OK) {
        Logger::Instance().log(1, "Error writing file %s in zip %s", zipLocal(entryName).constData(),
                               zipLocal(m_path).constData());
        zipCloseFileInZip(m_zip);
        return false;
    }
    if (zipCloseFileInZip(m_zip) != ZIP_OK) {
        Logger::Instance().log(1, "Error closing file %s in zip %s", zipLocal(entryName).constData(),
                               zipLocal(m_path).constData());
        return false;
    }
    return true;
}

bool ZarnZipFile::close()
{
    if (m_closed)
        return m_closedOk;
    // Set first, so that the destructor's call after an explicit one returns the stored result and
    // does not close or log again.
    m_closed = true;
    m_closedOk = m_zip && zipClose(m_zip, nullptr) == ZIP_OK;
    // zipClose releases the handle even when it reports an error; with null here, a later add
    // fails in openEntry.
    m_zip = nullptr;
    if (!m_closedOk)
        Logger::Instance().log(1, "Error closing zip %s", zipLocal(m_path).constData());
    return m_closedOk;
}
