#pragma once

#include "core/LogSink.h"

#include <cstdio>
#include <string>

// One log file per run in the log folder. Opening the file also prunes the folder to the newest
// earlier files of the same prefix.
class FileOutLogSink : public LogSink
{
public:
    // With an empty folder no file is opened. The name is kept even when the open fails.
    FileOutLogSink(std::string const& folder, std::string const& prefix);
    // Takes ownership of an already open stream.
    FileOutLogSink(FILE* stream, std::string const& filename);
    ~FileOutLogSink() override;

    FileOutLogSink(FileOutLogSink const&) = delete;
    FileOutLogSink& operator=(FileOutLogSink const&) = delete;

    void log(int level, char const* line, char const* prefix) override;
    void flush() override;

    std::string getFilename() const { return m_filename; }
    // The name a new file with this sink's prefix would get in the folder; false when it is empty.
    bool getNextFilename(std::string const& folder, std::string& filename) const;

    // Creates the folder when missing (throws std::runtime_error when that fails), removes all but the
    // nine newest entries starting with the prefix, and returns folder/prefix<timestamp>.log.
    static std::string getNextLogFilename(std::string const& folder, std::string const& prefix);

    // Removes all but the `keep` newest entries of the folder whose names start with the prefix (by
    // modification time, then name).
    static void removeAllButNewest(std::string const& folder, std::string const& prefix, std::size_t keep);

    // How many earlier files of a prefix survive a new start.
    static constexpr std::size_t KeptFiles = 9;

private:
    FILE* m_stream = nullptr;
    std::string m_prefix;
    std::string m_filename;
};
