/*
 * Reads zip archives through minizip and extracts them to disk. The handle opened by the
 * constructor has one current entry, so a lookup or a step decides what the next read returns.
 * Exact-name lookups use an index of directory positions that is built on first need. UnzipTo
 * walks the entries, unpacks each into memory with ReadCurrentFile and passes the bytes to
 * extractCurrent, which checks the name and writes the file. An archive without entries has no
 * handle and is remembered by a flag instead.
 */
#include "core/ZarnUnzipFile.h"

#include "core/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unzip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int UnzipChunkSize = 1024;
constexpr int NameBufferSize = 4096;
constexpr int ExtractNameBufferSize = 2048;

// For log messages only; paths given to the system go through QFile::encodeName.
QByteArray unzipLocal(QString const& text)
{
    return text.toLocal8Bit();
}

// One plain name per component: no empty part, ".", "..", backslash or NUL.
bool isSafeRelativeName(QByteArray const& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\'))
        return false;
    // "a/b/" splits into "a", "b" and "" and passes as a folder; "a//b" has its empty part in the
    // middle and fails.
    QList<QByteArray> const parts = name.split('/');
    for (int i = 0; i < parts.size(); ++i) {
        QByteArray const& part = parts.at(i);
        // A trailing "/" marks a folder entry.
        if (part.isEmpty() && i == parts.size() - 1 && i > 0)
            continue;
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

// Makes each missing folder below root without following any link, so nothing lands outside it.
bool makeFoldersBelow(QByteArray const& root, QList<QByteArray> const& parts)
{
    QByteArray path = root;
    for (QByteArray const& part : parts) {
        path += '/';
        path += part;
        struct stat st
        {
        };
        // lstat describes a symbolic link itself, not its target, so a link fails the S_ISDIR test
        // even when it points to a folder. Only a missing component is created, and the umask
        // narrows the 0777.
        if (::lstat(path.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
        } else if (errno != ENOENT || ::mkdir(path.constData(), 0777) != 0) {
            return false;
        }
    }
    return true;
}

// minizip opens no archive without entries: one that holds only its end record is still a valid zip.
bool isEmptyArchive(QString const& path)
{
    QFile file(path);
    // The size test comes before the read, so a large file is not loaded just to be turned down.
    if (!file.open(QIODevice::ReadOnly) || file.size() != 22)
        return false;
    QByteArray const end = file.readAll();
    return end.startsWith(QByteArray("PK\x05\x06", 4)) && end.mid(4, 18) == QByteArray(18, '\0');
}

} // namespace

ZarnUnzipFile::ZarnUnzipFile(QString const& zipPath) : m_path(zipPath)
{
    // A folder or a missing path does not reach minizip; the handle stays null.
    if (QFileInfo(zipPath).isFile())
        m_zip = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!m_zip)
        m_emptyArchive = isEmptyArchive(zipPath);
    if (!m_zip && !m_emptyArchive)
        Logger::Instance().log(1, "Could not open zip file %s", unzipLocal(zipPath).constData());
}

ZarnUnzipFile::~ZarnUnzipFile()
{
    if (m_emptyArchive)
        return;
    if (!m_zip || unzClose(m_zip) != UNZ_OK)
        Logger::Instance().log(1, "Error closing zip %s", unzipLocal(m_path).constData());
}

void ZarnUnzipFile::buildNameIndex()
{
    // Set before the walk, so the index is built once even when the walk stops early.
    m_indexed = true;
    unz64_file_pos current{};
    // The walk moves minizip's current entry. Its place is saved here and restored at the end, so
    // that countOf and entryNames do not change what the caller reads next.
    bool const hadCurrent = unzGetFilePos64(m_zip, &current) == UNZ_OK;
    char name[NameBufferSize];
    for (int rc = unzGoToFirstFile(m_zip); rc == UNZ_OK; rc = unzGoToNextFile(m_zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // minizip cuts a name that does not fit the buffer, and a cut name would be indexed under
        // a false key.
        if (info.size_filename >= sizeof name)
            continue;
        unz64_file_pos pos{};
        if (unzGetFilePos64(m_zip, &pos) != UNZ_OK)
            break;
        // The key is the name's raw bytes, which lookups compare with the UTF-8 form of the wanted
        // name.
        QByteArray const key(name, int(info.size_filename));
        QVector<Position>& positions = m_index[key];
        if (positions.isEmpty())
            m_names << QString::fromUtf8(key);
        // In the archive's order: the first entry of a name is the one a search finds.
        positions.append(Position{pos.pos_in_zip_directory, pos.num_of_file});
    }
    if (hadCurrent)
        unzGoToFilePos64(m_zip, &current);
}

int ZarnUnzipFile::unzLocateFile(char const* name, int caseSensitivity)
{
    if (!m_zip || !name || std::strlen(name) >= NameBufferSize)
        return UNZ_PARAMERROR;
    unz64_file_pos current{};
    if (unzGetFilePos64(m_zip, &current) != UNZ_OK)
        return UNZ_END_OF_LIST_OF_FILE;
    // Only the value 1, case-sensitive, is served by the index; other values go to minizip's own
    // search. The leading :: is needed because this method hides the library function of the same
    // name.
    if (caseSensitivity != 1)
        return ::unzLocateFile(m_zip, name, caseSensitivity);
    if (!m_indexed)
        buildNameIndex();
    auto const found = m_index.constFind(QByteArray(name));
    if (found == m_index.constEnd())
        return UNZ_END_OF_LIST_OF_FILE;
    // first() is valid here: a list enters the index just before its first position is appended,
    // so none is empty.
    unz64_file_pos pos{found->first().directoryOffset, found->first().entryNumber};
    int const rc = unzGoToFilePos64(m_zip, &pos);
    // A failed jump may already have moved the handle, so the old place is restored.
    if (rc != UNZ_OK)
        unzGoToFilePos64(m_zip, &current);
    return rc;
}

bool ZarnUnzipFile::gotoPosition(Position const& position)
{
    unz64_file_pos current{};
    if (unzGetFilePos64(m_zip, &current) != UNZ_OK)
        return false;
    unz64_file_pos pos{position.directoryOffset, position.entryNumber};
    if (unzGoToFilePos64(m_zip, &pos) == UNZ_OK)
        return true;
    unzGoToFilePos64(m_zip, &current);
    return false;
}

bool ZarnUnzipFile::GotoFile(QString const& name, int occurrence)
{
    if (occurrence == 0)
        return unzLocateFile(name.toUtf8().constData(), 1) == UNZ_OK;
    if (!m_zip || occurrence < 0)
        return false;
    if (!m_indexed)
        buildNameIndex();
    auto const found = m_index.constFind(name.toUtf8());
    // With two entries of one name the list has size 2: occurrence 1 jumps to the second, and 2
    // fails before the handle moves.
    return found != m_index.constEnd() && occurrence < found->size() && gotoPosition(found->at(occurrence));
}

int ZarnUnzipFile::countOf(QString const& name)
{
    if (!m_zip)
        return 0;
    if (!m_indexed)
        buildNameIndex();
    // value() gives an empty list for an unknown name without inserting it, as operator[] would.
    return int(m_index.value(name.toUtf8()).size());
}

QStringList ZarnUnzipFile::entryNames()
{
    if (!m_zip)
        return {};
    if (!m_indexed)
        buildNameIndex();
    return m_names;
}

qint64 ZarnUnzipFile::currentEntrySize()
{
    unz_file_info64 info{};
    if (!m_zip || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return -1;
    return qint64(info.uncompressed_size);
}

bool ZarnUnzipFile::GotoFirstFile()
{
    return m_zip && unzGoToFirstFile(m_zip) == UNZ_OK;
}

bool ZarnUnzipFile::GotoNextFile()
{
    return m_zip && unzGoToNextFile(m_zip) == UNZ_OK;
}

QString ZarnUnzipFile::GetCurrentFileName()
{
    if (!m_zip)
        return QString();
    char name[NameBufferSize];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name)
        return QString();
    return QString::fromUtf8(name, int(info.size_filename));
}

bool ZarnUnzipFile::ReadCurrentFile(QByteArray& data)
{
    unz_file_info64 info{};
    // The declared size is tested before anything is inflated. unzOpenCurrentFile stands last
    // because an opened entry must be closed again, and this branch returns without closing.
    if (!m_zip || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        qint64(info.uncompressed_size) > m_maxEntrySize || unzOpenCurrentFile(m_zip) != UNZ_OK) {
        Logger::Instance().log(4, "Error opening current file in zip %s", unzipLocal(m_path).constData());
        return false;
    }
    // The array may already hold the caller's bytes; start separates them from this entry's, for
    // the cap and for the rollback.
    int const start = data.size();
    char buffer[UnzipChunkSize];
    int got = 0;
    // The size in the header may lie: the cap holds for the bytes actually inflated too.
    while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
        // With a cap of 3000 and full chunks of 1024, two chunks pass; the third would make 3072,
        // so it is dropped and the error code in got fails the call.
        if (qint64(data.size() - start) + got > m_maxEntrySize) {
            got = UNZ_BADZIPFILE;
            break;
        }
        data.append(buffer, got);
    }
    // A failed read leaves the array as the caller passed it: damaged bytes must not pass for content.
    if (unzCloseCurrentFile(m_zip) != UNZ_OK) {
        // minizip compares the checksum when a fully read entry is closed, so damaged content can
        // show up only here.
        Logger::Instance().log(4, "Error closing current file in zip %s", unzipLocal(m_path).constData());
        data.truncate(start);
        return false;
    }
    // got is 0 at the normal end of the data and negative after a read error or an exceeded cap.
    if (got != 0)
        data.truncate(start);
    return got == 0;
}

bool ZarnUnzipFile::extractCurrent(QString const& root, QByteArray const& name, QByteArray const& content)
{
    auto const refuse = [&] {
        Logger::Instance().log(4, "Error opening output file for current file %s from zip %s",
                               name.constData(), unzipLocal(m_path).constData());
        return false;
    };
    // An empty root would turn the name into a path from "/".
    if (root.isEmpty() || !isSafeRelativeName(name))
        return refuse();
    // "a/b/c.txt" gives the folders "a" and "b" and the leaf "c.txt"; "a/b/" gives the same
    // folders and an empty leaf, so only folders are made.
    QList<QByteArray> parts = name.split('/');
    bool const folderEntry = parts.last().isEmpty();
    QByteArray const leaf = parts.takeLast();
    QByteArray const rootBytes = QFile::encodeName(root);
    if (!makeFoldersBelow(rootBytes, parts))
        return refuse();
    if (folderEntry)
        return true;
    QByteArray path = rootBytes;
    for (QByteArray const& part : parts)
        path += '/' + part;
    path += '/' + leaf;
    // makeFoldersBelow does not look at the leaf, so O_NOFOLLOW makes the open fail if a symbolic
    // link stands there. An existing regular file is overwritten.
    int const fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return refuse();
    qint64 written = 0;
    // write may take fewer bytes than asked, so each round continues where the last one stopped.
    while (written < content.size()) {
        ssize_t const n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    // Closed before the result is judged, so a failed write does not leak the descriptor; close
    // itself can report a late write error.
    bool const closed = ::close(fd) == 0;
    if (written != content.size() || !closed) {
        Logger::Instance().log(
            4, "Error writing output file for current file %s from zip %s: wrote %d of %d bytes",
            name.constData(), unzipLocal(m_path).constData(), int(written), int(content.size()));
        return false;
    }
    return true;
}

bool ZarnUnzipFile::UnzipTo(QString const& folder)
{
    // Returns before mkpath, so an empty archive succeeds without creating the folder.
    if (m_emptyArchive)
        return true;
    unz_global_info64 global{};
    if (!m_zip || unzGetGlobalInfo64(m_zip, &global) != UNZ_OK) {
        Logger::Instance().log(4, "Error getting global info from zip %s", unzipLocal(m_path).constData());
        return false;
    }
    if (global.number_entry == 0)
        return true;
    if (!QDir().mkpath(folder))
        return false;
    // Must follow mkpath, since the canonical path of a missing folder is empty. Links in the
    // folder's own path are resolved here, once.
    QString const root = QFileInfo(folder).canonicalFilePath();
    // Counts from the current entry, so the first one must be current on entry, as it is right
    // after opening.
    for (quint64 i = 1; i <= global.number_entry; ++i) {
        char nameBuffer[ExtractNameBufferSize];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nameBuffer, sizeof nameBuffer, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.size_filename >= sizeof nameBuffer) {
            Logger::Instance().log(4, "Error getting current file info from zip %s",
                                   unzipLocal(m_path).constData());
            return false;
        }
        QByteArray const name(nameBuffer, int(info.size_filename));
        QByteArray content;
        // The entry is unpacked and checked in full before extractCurrent creates its file, so a
        // damaged one leaves no partial file.
        if (!ReadCurrentFile(content)) {
            Logger::Instance().log(4, "Error reading current file %s from zip %s", name.constData(),
                                   unzipLocal(m_path).constData());
            return false;
        }
        if (!extractCurrent(root, name, content))
            return false;
        // The last entry has no successor: with 3 entries the step runs after 1 and 2 only.
        if (i < global.number_entry && unzGoToNextFile(m_zip) != UNZ_OK) {
            Logger::Instance().log(4, "Error going to the next file %d of %d in %s", int(i),
                                   int(global.number_entry), unzipLocal(m_path).constData());
            return false;
        }
    }
    return true;
}
