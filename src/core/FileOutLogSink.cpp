/*
 * Writes log lines to one file and keeps the log folder from growing. The constructor that takes a
 * folder asks getNextLogFilename for a name, which creates the folder, prunes older files of the
 * prefix and appends a time stamp; then it opens the file. If there is no stream, log and flush do
 * nothing.
 */
#include "core/FileOutLogSink.h"

#include "core/Logger.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

struct FileBlob
{
    std::string name;
    std::int64_t modified = 0;

    // Older first; names break ties within a second (they carry finer time stamps).
    bool operator<(FileBlob const& other) const
    {
        // Modified at 100 and 200, the entry with 100 sorts first; with equal seconds, the names
        // decide.
        return modified != other.modified ? modified < other.modified : name < other.name;
    }
};

bool isDirectory(std::string const& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void ensureFolder(std::string const& folder)
{
    if (isDirectory(folder)) {
        return;
    }
    std::error_code error;
    // The overload with an error code does not throw for file-system errors, so the exception
    // below can name the folder.
    std::filesystem::create_directories(folder, error);
    if (error || !isDirectory(folder)) {
        throw std::runtime_error("Unable to create log folder " + folder + ": " + error.message());
    }
}

std::vector<FileBlob> entriesWithPrefix(std::string const& folder, std::string const& prefix)
{
    std::vector<FileBlob> blobs;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return blobs;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string const name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // An empty prefix matches all names.
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        struct stat info
        {
        };
        // An entry that vanished since it was listed fails here and is left out.
        if (::stat((folder + "/" + name).c_str(), &info) == 0) {
            blobs.push_back({name, static_cast<std::int64_t>(info.st_mtime)});
        }
    }
    ::closedir(dir);
    return blobs;
}

bool endsWithSeparator(std::string const& folder)
{
    return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

} // namespace

FileOutLogSink::FileOutLogSink(std::string const& folder, std::string const& prefix) : m_prefix(prefix)
{
    if (folder.empty()) {
        return;
    }
    m_filename = getNextLogFilename(folder, prefix);
    m_stream = std::fopen(m_filename.c_str(), "w");
}

FileOutLogSink::FileOutLogSink(FILE* stream, std::string const& filename)
    : m_stream(stream), m_filename(filename)
{
}

FileOutLogSink::~FileOutLogSink()
{
    if (m_stream != nullptr) {
        std::fflush(m_stream);
        std::fclose(m_stream);
    }
}

void FileOutLogSink::log(int /*level*/, char const* line, char const* prefix)
{
    if (m_stream != nullptr) {
        // Prefix and line go out in one call, and stdio locks the stream for its length, so lines
        // from several threads do not mix.
        std::fprintf(m_stream, "%s%s", prefix, line);
    }
}

void FileOutLogSink::flush()
{
    if (m_stream != nullptr) {
        std::fflush(m_stream);
    }
}

void FileOutLogSink::removeAllButNewest(std::string const& folder, std::string const& prefix,
                                        std::size_t keep)
{
    std::vector<FileBlob> blobs = entriesWithPrefix(folder, prefix);
    std::sort(blobs.begin(), blobs.end());
    // Newest first, which puts the oldest at the back, where the loop takes them: of 12 entries
    // with keep 9, the last three go.
    std::reverse(blobs.begin(), blobs.end());
    while (blobs.size() > keep) {
        // Another writer pruning the same folder may have removed it already.
        if (std::remove((folder + "/" + blobs.back().name).c_str()) != 0 && errno != ENOENT) {
            std::perror("Unable to remove file");
        }
        // Popped even when the removal failed, or the loop would not end.
        blobs.pop_back();
    }
}

// Not a mere query: it also creates the folder and prunes it, and throws when the folder cannot be
// made.
bool FileOutLogSink::getNextFilename(std::string const& folder, std::string& filename) const
{
    filename = getNextLogFilename(folder, m_prefix);
    return !filename.empty();
}

std::string FileOutLogSink::getNextLogFilename(std::string const& folder, std::string const& prefix)
{
    ensureFolder(folder);
    // Pruned before the new file exists, so a run leaves up to ten: nine earlier ones and its own.
    removeAllButNewest(folder, prefix, KeptFiles);
    std::string name = folder;
    if (!endsWithSeparator(folder)) {
        name += "/";
    }
    return name + prefix + Logger::timeStamp() + ".log";
}
