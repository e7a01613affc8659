/*
 * Writes a fetched file under a temporary name in the target's folder and renames it once its byte
 * count matches and it is synced to disk. The first append creates the temporary, or commit does
 * for an empty file. Failures are kept in m_errno, which the error queries read, and the
 * destructor unlinks a temporary that was not renamed. The free functions make and remove the
 * folders, measure the room and word a write failure.
 */
#include "camera/stream/RetrievedFile.h"

#include "core/MediaHelpers.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace K7QStreamServer {

RetrievedFile::RetrievedFile(std::string target) : m_target(std::move(target)) {}

RetrievedFile::~RetrievedFile()
{
    discard();
}

bool RetrievedFile::open()
{
    if (m_fd >= 0)
        return true;
    QFileInfo const info(QString::fromStdString(m_target));
    if (!QDir().mkpath(info.absolutePath())) {
        // error() reads 0 as a wrong size, so a failure that left no errno is given EACCES.
        m_errno = errno ? errno : EACCES;
        return false;
    }
    std::random_device random;
    // O_EXCL refuses a name already in use, so another retrieval's temporary is not opened; such a
    // clash is retried with a new random suffix, any other error ends the loop.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".part-%08x", unsigned(random()));
        std::string const name =
            QDir(info.absolutePath()).filePath("." + info.fileName()).toStdString() + suffix;
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    m_errno = errno;
    return false;
}

bool RetrievedFile::append(const unsigned char* data, int64_t size)
{
    if (!open())
        return false;
    while (size > 0) {
        ssize_t const n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes with data left counts as a full disk; retrying it could loop forever.
        if (n <= 0) {
            m_errno = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        m_written += n;
    }
    return true;
}

bool RetrievedFile::commit(int64_t size)
{
    if (!open())
        return false;
    if (m_written != size) {
        m_errno = 0; // the camera sent fewer or more bytes than it said
        return false;
    }
    int const fd = m_fd;
    // Cleared before the close, so that discard does not close the same descriptor number again.
    m_fd = -1;
    // Synced before the rename, so that the final name does not come to stand for data that has
    // not reached the disk.
    bool const synced = ::fsync(fd) == 0;
    if (!synced)
        m_errno = errno;
    if (::close(fd) != 0 && synced) {
        m_errno = errno;
        return false;
    }
    if (!synced)
        return false;
    // Both names are in one folder, so this is a plain rename, which replaces an existing target
    // in one step.
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        m_errno = errno;
        return false;
    }
    m_placed = true;
    return true;
}

bool RetrievedFile::noSpace() const
{
    return m_errno == ENOSPC || m_errno == EDQUOT || m_errno == EFBIG;
}

std::string RetrievedFile::error() const
{
    return m_errno == 0 ? "its size is not the one the camera stated" : std::strerror(m_errno);
}

void RetrievedFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_placed && !m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

bool makeRetrievalFolder(const std::string& folder, std::vector<std::string>& made)
{
    // Noted before mkpath, as afterwards new and old folders look alike. With only /a present,
    // /a/b/c gives /a/b/c, then /a/b.
    std::vector<std::string> missing;
    QFileInfo step(QString::fromStdString(folder));
    while (!step.exists() && !step.isRoot() && step.absoluteFilePath() != step.absolutePath()) {
        missing.push_back(step.absoluteFilePath().toStdString());
        step.setFile(step.absolutePath());
    }
    errno = 0;
    bool const madeAll = QDir().mkpath(QString::fromStdString(folder));
    int const why = errno;
    // mkpath may fail halfway; the folders it did make are still listed for removal.
    for (const std::string& path : missing)
        if (QFileInfo(QString::fromStdString(path)).isDir())
            made.push_back(path);
    // The folder checks above may have changed errno, which the caller reads.
    errno = why;
    return madeAll;
}

void removeEmptyMadeFolders(std::vector<std::string>& made)
{
    // rmdir takes only an empty folder, so a file that landed meanwhile keeps its folder.
    for (const std::string& path : made)
        ::rmdir(path.c_str());
    made.clear();
}

int64_t retrievalRoom(const std::string& path)
{
    QFileInfo folder(QFileInfo(QString::fromStdString(path)).absolutePath());
    while (!folder.isDir() && !folder.isRoot() && folder.absoluteFilePath() != folder.absolutePath())
        folder.setFile(folder.absolutePath());
    return folder.isDir() ? MediaHelpers::freeBytes(folder.absoluteFilePath()) : -1;
}

std::string retrievalWriteFailure(const std::string& localPath, const std::string& fileName, int errorNumber,
                                  int64_t needed, int64_t free, int64_t written)
{
    QString const folder = QFileInfo(QString::fromStdString(localPath)).absolutePath();
    QFileInfo nearest(folder);
    while (!nearest.exists() && !nearest.isRoot() && nearest.absoluteFilePath() != nearest.absolutePath())
        nearest.setFile(nearest.absolutePath());
    if (nearest.exists() && !nearest.isDir())
        return nearest.absoluteFilePath().toStdString() + " is a file, not a folder";
    return MediaHelpers::writeFailureReason(folder, errorNumber, needed, QString::fromStdString(fileName),
                                            free, written)
        .toStdString();
}

} // namespace K7QStreamServer
