// A file fetched from the camera, written as its pieces come into a hidden file beside its target and renamed
// into place only when whole: a retrieval that ends any other way leaves nothing behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace K7QStreamServer {

class RetrievedFile
{
public:
    explicit RetrievedFile(std::string target);
    ~RetrievedFile();
    RetrievedFile(const RetrievedFile&) = delete;
    RetrievedFile& operator=(const RetrievedFile&) = delete;

    // Adds the next bytes; false when they cannot be written (see noSpace and error).
    bool append(const unsigned char* data, int64_t size);
    // Puts the file in place when it holds `size` bytes; false otherwise, and nothing stays.
    bool commit(int64_t size);

    int64_t written() const { return m_written; }
    const std::string& target() const { return m_target; }
    // The last failure was a full disk.
    bool noSpace() const;
    // Why the last step failed, in words.
    std::string error() const;
    // The system's error number of the last failure; 0 when the size was wrong.
    int errorNumber() const { return m_errno; }

private:
    bool open();
    void discard();

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    int64_t m_written = 0;
    int m_errno = 0;
    bool m_placed = false;
};

// Makes the folder and those above it that are missing; the folders made, deepest first (false when the
// folder could not be made, with errno set).
bool makeRetrievalFolder(const std::string& folder, std::vector<std::string>& made);
// Removes those of the folders made that are empty, deepest first: a retrieval that did not land leaves no
// folder of its own behind.
void removeEmptyMadeFolders(std::vector<std::string>& made);

// Why a file retrieved from the camera could not be written at `localPath`, in words: a file where one of
// its folders should be, a read-only disk, no permission, a disk without the `needed` bytes (`written` of
// them on it when it stopped taking them, `free` left then, -1: as it is now), else the error number's
// text; empty when nothing tells. Pulls and pushes alike say a full disk this way.
std::string retrievalWriteFailure(const std::string& localPath, const std::string& fileName, int errorNumber,
                                  int64_t needed, int64_t free = -1, int64_t written = 0);

// The bytes free on the disk a file at `path` goes to, from the nearest folder that exists; -1 when unknown.
int64_t retrievalRoom(const std::string& path);

} // namespace K7QStreamServer
