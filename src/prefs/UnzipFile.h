#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A zip archive read through minizip: walking its entries, reading one into memory, and extracting the
// whole archive below a folder. Entries that would land outside the folder are refused.
class UnzipFile
{
public:
    // Entries that declare more than this, or carry more than they declare, are refused by UnzipTo.
    static constexpr std::uint64_t DefaultMaxEntrySize = std::uint64_t(1) << 30;

    explicit UnzipFile(std::string const& path);
    ~UnzipFile();
    UnzipFile(UnzipFile const&) = delete;
    UnzipFile& operator=(UnzipFile const&) = delete;

    std::string GetFilename() const;
    bool GotoFile(std::string const& name);
    bool GotoFirstFile();
    bool GotoNextFile();
    std::string GetCurrentFileName();
    std::uint64_t GetCurrentFileSize();
    bool ReadCurrentFile(char* buffer, std::uint64_t size);
    // The destination ends in "/". Each file, an empty one too, is written beside its place and renamed there
    // once complete, with its stored Unix permissions masked to 0755; folders are 0755.
    bool UnzipTo(std::string const& destination);
    // The system error of the write that made UnzipTo fail (ENOSPC on a full disk), or 0.
    int writeError() const;
    // The bytes all entries take once unpacked, each file rounded up to whole 4 KiB blocks; the first entry
    // is current afterwards.
    std::uint64_t unpackedSize();

    void setMaxEntrySize(std::uint64_t bytes);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
