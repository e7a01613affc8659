/*
 * Wraps one minizip handle, whose current entry is the state the methods share: the Goto methods
 * move it, and the reading methods work on the entry it stands on. UnzipTo walks from the current
 * entry to the last, checks each name and size before writing, and streams each file through a
 * temporary one. The helpers below decide which names are accepted and which modes files and
 * folders get. Failures are logged and returned, and the system error of a failed write is kept
 * for writeError.
 */
#include "prefs/UnzipFile.h"

#include "core/Logger.h"

#include <unzip.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

struct UnzipFile::Private
{
    std::string path;
    // Null when the archive could not be opened; the methods test it before they call minizip.
    unzFile zip = nullptr;
    std::uint64_t maxEntrySize = DefaultMaxEntrySize;
    int writeError = 0;
};

namespace {

constexpr std::size_t blockSize = 1024;
// The high byte of an entry's version field names the system that made it; 3 is Unix in the zip
// format.
constexpr int unixHost = 3;

// A relative name made of plain components: no absolute path, no "..", nothing empty but a trailing slash.
bool isContainedName(std::string const& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    // Walks the name part by part: "a/../b" is refused at its second part and "a//b" at the empty
    // one, while "a/" passes because the walk ends right after the slash.
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string const part = name.substr(start, end - start);
        if (part == ".." || (part.empty() && end != name.size()))
            return false;
        start = end + 1;
    }
    return true;
}

bool isSymlinkEntry(unz_file_info64 const& info)
{
    // The upper 16 bits of the external attributes hold a Unix mode only if the entry was made on
    // Unix, so the host is tested first.
    return (info.version >> 8) == unixHost && S_ISLNK(mode_t(info.external_fa >> 16));
}

// An extracted program must stay runnable: the stored permission bits of a regular file are kept, but never
// setuid, setgid or sticky, never writable by group or others, and always readable and writable by the owner.
// Entries from other systems carry no Unix mode and are plain files. Many release scripts store the
// permission bits alone, with no file type: such an entry (never a folder here, those end in "/") is a
// regular file too.
mode_t extractedFileMode(unz_file_info64 const& info)
{
    mode_t const stored = mode_t(info.external_fa >> 16);
    bool const regular = S_ISREG(stored) || (stored & S_IFMT) == 0;
    if ((info.version >> 8) != unixHost || !regular)
        return 0644;
    // For example 04775 becomes 0755, 0444 becomes 0644, and a mode of 0 becomes 0600.
    return (stored & 0755) | S_IRUSR | S_IWUSR;
}

constexpr mode_t folderMode = 0755;

// Creates the missing folders of the output path below the destination, each one open to all for reading,
// whatever the process's umask.
bool makeFolders(std::string const& destination, std::string const& relative)
{
    std::error_code error;
    if (!fs::is_directory(destination, error) && !fs::create_directories(destination, error))
        return false;
    // Each slash ends one folder: "a/b/c.txt" makes "a", then "a/b", and leaves the file name
    // alone; "a/b/" makes the same two.
    std::size_t slash = relative.find('/');
    while (slash != std::string::npos) {
        std::string const folder = destination + relative.substr(0, slash);
        // The umask trims the mode given to mkdir, hence the chmod after it. A folder that already
        // exists keeps its own mode.
        if (::mkdir(folder.c_str(), folderMode) == 0)
            ::chmod(folder.c_str(), folderMode);
        else if (errno != EEXIST)
            return false;
        slash = relative.find('/', slash + 1);
    }
    return true;
}

// No folder of the output path below the destination may be a symbolic link: extraction would follow it out.
bool crossesSymlink(std::string const& destination, std::string const& name)
{
    // Tests each prefix in turn, the full name included: "a/b.txt" checks "a", then "a/b.txt".
    // lstat looks at the link itself, not at its target, and a prefix that does not exist yet
    // counts as no link.
    std::size_t slash = name.find('/');
    while (true) {
        std::string const prefix = destination + name.substr(0, slash);
        struct stat status{};
        if (::lstat(prefix.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
            return true;
        if (slash == std::string::npos || slash + 1 >= name.size())
            return false;
        slash = name.find('/', slash + 1);
    }
}

} // namespace

// A missing or unreadable archive does not throw: the handle stays null and the later calls report
// failure.
UnzipFile::UnzipFile(std::string const& path) : d(std::make_unique<Private>())
{
    d->path = path;
    std::error_code error;
    if (fs::exists(path, error))
        d->zip = unzOpen64(path.c_str());
    if (!d->zip)
        Logger::Instance().log(1, "Could not open zip file %s", path.c_str());
}

UnzipFile::~UnzipFile()
{
    if (d->zip && unzClose(d->zip) != UNZ_OK)
        Logger::Instance().log(1, "Error closing zip %s", d->path.c_str());
}

std::string UnzipFile::GetFilename() const
{
    return d->path;
}

void UnzipFile::setMaxEntrySize(std::uint64_t bytes)
{
    d->maxEntrySize = bytes;
}

bool UnzipFile::GotoFile(std::string const& name)
{
    // The 1 asks minizip for a case-sensitive match.
    return d->zip && unzLocateFile(d->zip, name.c_str(), 1) == UNZ_OK;
}

bool UnzipFile::GotoFirstFile()
{
    return d->zip && unzGoToFirstFile(d->zip) == UNZ_OK;
}

bool UnzipFile::GotoNextFile()
{
    return d->zip && unzGoToNextFile(d->zip) == UNZ_OK;
}

std::string UnzipFile::GetCurrentFileName()
{
    if (!d->zip)
        return {};
    // The zeroed buffer is one byte longer than the size passed on, so a name cut at 4095 bytes
    // still ends in a zero.
    std::vector<char> name(4096, 0);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(d->zip, &info, name.data(), uLong(name.size() - 1), nullptr, 0, nullptr, 0)
        != UNZ_OK)
        return {};
    return name.data();
}

// A result of 0 means either an empty entry or a failure; only the log tells them apart.
std::uint64_t UnzipFile::GetCurrentFileSize()
{
    if (!d->zip || unzOpenCurrentFile(d->zip) != UNZ_OK) {
        Logger::Instance().log(4, "Error opening current file in zip %s", d->path.c_str());
        return 0;
    }
    unz_file_info64 info{};
    bool const ok = unzGetCurrentFileInfo64(d->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    if (!ok)
        Logger::Instance().log(4, "Error getting file info %s", d->path.c_str());
    unzCloseCurrentFile(d->zip);
    return ok ? info.uncompressed_size : 0;
}

// The buffer may be larger than the entry; the rest of it is left untouched. On failure it may
// already hold part of the data.
bool UnzipFile::ReadCurrentFile(char* buffer, std::uint64_t size)
{
    if (!d->zip || unzOpenCurrentFile(d->zip) != UNZ_OK) {
        Logger::Instance().log(4, "Error opening current file in zip %s", d->path.c_str());
        return false;
    }
    char block[blockSize];
    std::uint64_t filled = 0;
    int read = 0;
    while ((read = unzReadCurrentFile(d->zip, block, blockSize)) > 0) {
        // Comparing with the room left keeps the subtraction from wrapping, as filled never passes
        // size. With size 1500 and an entry of 2000 bytes, the first 1024 fit, the next 976 exceed
        // the remaining 476, and the read fails.
        if (std::uint64_t(read) > size - filled) {
            read = -1;
            break;
        }
        std::copy(block, block + read, buffer + filled);
        filled += std::uint64_t(read);
    }
    // minizip compares the checksum when a fully read entry is closed, so damaged data shows up
    // here and not in the loop.
    if (unzCloseCurrentFile(d->zip) != UNZ_OK) {
        Logger::Instance().log(4, "Error closing current file in zip %s", d->path.c_str());
        return false;
    }
    return read == 0;
}

// Extraction starts at the current entry, so the first one must be current: the case after
// opening, GotoFirstFile or unpackedSize. It stops at the first failure, and the files already put
// in place stay there.
bool UnzipFile::UnzipTo(std::string const& destination)
{
    Logger& logger = Logger::Instance();
    char const* const archive = d->path.c_str();
    unz_global_info64 global{};
    if (!d->zip || unzGetGlobalInfo64(d->zip, &global) != UNZ_OK) {
        logger.log(4, "Error getting global info from zip %s", archive);
        return false;
    }
    // Cleared so that an error from an earlier extraction is not reported for this one.
    d->writeError = 0;
    std::uint64_t const count = global.number_entry;
    for (std::uint64_t i = 1; i <= count; ++i) {
        std::vector<char> nameBuffer(2048, 0);
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(d->zip, &info, nameBuffer.data(), uLong(nameBuffer.size() - 1), nullptr, 0,
                                    nullptr, 0)
            != UNZ_OK) {
            logger.log(4, "Error getting current file info from zip %s", archive);
            return false;
        }
        std::string const name = nameBuffer.data();
        // These checks come before anything is created on disk. The name test also rules out an
        // empty name, which the look at its last character further down relies on.
        if (!isContainedName(name) || isSymlinkEntry(info) || crossesSymlink(destination, name)) {
            logger.log(4, "Refusing entry %s of zip %s: it would leave the destination folder", name.c_str(),
                       archive);
            return false;
        }
        // Judges the declared size before a byte is written; the loop below then holds the entry
        // to that size. An entry exactly at the limit passes.
        if (info.uncompressed_size > d->maxEntrySize) {
            logger.log(4, "Refusing entry %s of zip %s: %llu bytes is more than the limit of %llu", name.c_str(),
                       archive, static_cast<unsigned long long>(info.uncompressed_size),
                       static_cast<unsigned long long>(d->maxEntrySize));
            return false;
        }
        std::string const output = destination + name;
        makeFolders(destination, name);

        // Folder entries end in a slash; every other entry is a file, an empty one included.
        if (name.back() != '/') {
            // The entry streams into a temporary file beside its place; only a complete, checked entry
            // takes the name.
            std::string temporary = output + ".part-XXXXXX";
            // mkstemp fills in the X characters with a unique ending. The file sits in the
            // target's own folder, so the rename stays within one file system and replaces an
            // older file in a single step.
            int const fd = ::mkstemp(temporary.data());
            FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
            if (!file) {
                // Saved before close and the logger run, since either may change errno.
                d->writeError = errno;
                if (fd >= 0)
                    ::close(fd);
                logger.log(4, "Error opening output file for current file %s from zip %s", name.c_str(), archive);
                return false;
            }
            ::fchmod(fd, extractedFileMode(info));
            bool readOk = unzOpenCurrentFile(d->zip) == UNZ_OK;
            bool writeOk = true;
            std::uint64_t written = 0;
            char block[64 * 1024];
            int read = 0;
            while (readOk && writeOk && (read = unzReadCurrentFile(d->zip, block, sizeof(block))) > 0) {
                // An entry that declares 100 bytes but delivers 150 is stopped here, before the
                // surplus reaches the disk.
                if (written + std::uint64_t(read) > info.uncompressed_size) {
                    readOk = false;
                    break;
                }
                writeOk = std::fwrite(block, 1, std::size_t(read), file) == std::size_t(read);
                written += writeOk ? std::uint64_t(read) : 0;
                if (!writeOk)
                    d->writeError = errno;
            }
            if (read < 0)
                readOk = false;
            // Closing verifies the checksum of a fully read entry, so its result decides whether
            // the file is kept. An entry that already failed is closed in the other branch, which
            // leaves the archive ready for another one.
            if (readOk && unzCloseCurrentFile(d->zip) != UNZ_OK) {
                logger.log(4, "Error closing current file in zip %s", archive);
                readOk = false;
            } else if (!readOk) {
                unzCloseCurrentFile(d->zip);
            }
            // fflush hands the buffered bytes to the system and fsync pushes them to the disk.
            // Both run before the rename, so the final name does not stand for data still in
            // memory.
            if (writeOk && (std::fflush(file) != 0 || ::fsync(fd) != 0)) {
                writeOk = false;
                d->writeError = errno;
            }
            // fclose runs in every case to release the descriptor, but its error counts only if no
            // earlier write failed, which keeps the first cause.
            if (std::fclose(file) != 0 && writeOk) {
                writeOk = false;
                d->writeError = errno;
            }
            // Too little data is a failure as well: 80 bytes for a declared 100 do not make a
            // complete file.
            if (readOk && written != info.uncompressed_size)
                readOk = false;
            if (!readOk) {
                ::unlink(temporary.c_str());
                logger.log(4, "Error reading current file %s from zip %s", name.c_str(), archive);
                return false;
            }
            if (!writeOk || ::rename(temporary.c_str(), output.c_str()) != 0) {
                ::unlink(temporary.c_str());
                logger.log(4, "Error writing output file for current file %s from zip %s: wrote %d of %d bytes",
                           name.c_str(), archive, 0, int(info.uncompressed_size));
                return false;
            }
        }
        // The last entry has no successor, so moving on from it would be taken for an error.
        if (i < count && unzGoToNextFile(d->zip) != UNZ_OK) {
            logger.log(4, "Error going to the next file %d of %d in %s", int(i), int(count), archive);
            return false;
        }
    }
    return true;
}

int UnzipFile::writeError() const
{
    return d->writeError;
}

std::uint64_t UnzipFile::unpackedSize()
{
    constexpr std::uint64_t block = 4096;
    std::uint64_t total = 0;
    if (!d->zip)
        return 0;
    // An entry whose details cannot be read ends the walk, and the total then covers the entries
    // before it.
    for (int found = unzGoToFirstFile(d->zip); found == UNZ_OK; found = unzGoToNextFile(d->zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(d->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // Rounds up to whole blocks: 1 byte counts as 4096, 4097 as 8192, and an empty file or a
        // folder as 0.
        total += (info.uncompressed_size + block - 1) / block * block;
    }
    // Goes back to the start because UnzipTo begins at the current entry.
    unzGoToFirstFile(d->zip);
    return total;
}
