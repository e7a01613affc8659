#pragma once

#include "clip/kinds/FileNameParser.h"

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Finding the files of a still sequence in its folder. Large folders are filtered and parsed on several
// short-lived workers, each on one contiguous run; results are joined in listing order.
namespace TOVA {

// The extensions of still files a sequence may hold: ".tif", ".tiff", ".dpx".
std::vector<std::string> const& stillSequenceExtensions();
// Whether the path's extension (with its dot) is one of them, ignoring case.
bool hasStillSequenceExtension(std::filesystem::path const& path);

// The runs [first, end) that the workers take.
using WorkerRuns = std::vector<std::pair<std::size_t, std::size_t>>;
// Listing: all hardware threads from 1000 entries up, else one; runs of (n + T) / T.
WorkerRuns listFilesRuns(std::size_t entryCount, unsigned hardwareThreads);
// Parsing: hardware threads less one from 500 paths up (one when that leaves 1 or less); runs of n / T + 1.
WorkerRuns parseRuns(std::size_t pathCount, unsigned hardwareThreads);

// Keeps the regular files (links followed) with a still extension, in order.
void processListFiles(std::vector<std::filesystem::directory_entry>::const_iterator first,
                      std::vector<std::filesystem::directory_entry>::const_iterator end,
                      std::vector<std::string>* paths);

// False when the folder is not a directory. A folder that cannot be walked throws
// std::filesystem::filesystem_error.
bool listFiles(std::string const& folder, std::vector<std::string>& paths, unsigned hardwareThreads);

void parseFunc(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator end,
               std::filesystem::path const& name, zarn::FrameIdentType kind, std::string const& extension,
               std::vector<std::string>* out, void* grammar);

void findSequenceFilesInParallel(std::vector<std::string> const& paths, std::filesystem::path const& name,
                                 zarn::FrameIdentType kind, std::string const& extension,
                                 std::vector<std::string>& result, unsigned hardwareThreads);

// The entry point: lists the folder and appends the full paths (unsorted) of the files whose parsed name,
// kind of identifier and extension spelling are the wanted ones. False, with the reason in `error` and the
// result untouched, when the folder is not a directory or cannot be walked.
bool findSequenceFiles(std::string const& folder, std::string const& name, zarn::FrameIdent const& ident,
                       std::string const& extension, std::vector<std::string>& result,
                       unsigned hardwareThreads = hardwareThreadCount(), std::string* error = nullptr);

// How the files of one sequence are written beyond their name, kind and extension: with or without a "."
// before the number, and numbers of one padding. A padded number (a leading zero) belongs to the numbers
// of its width; one without a leading zero to a padding of its width that some file shows, else to the
// largest narrower padding whose numbers reach their top (999, then 1000), else to the numbers written
// without padding. So a render written beside a sequence under its name with another width stays apart.
class StillSequenceWriting
{
public:
    // The writing of the sequence the opened file belongs to, among the files found beside it (the
    // files of its name, kind and extension); an empty writing when the opened file does not parse.
    static StillSequenceWriting of(std::string const& opened, std::vector<std::string> const& found);

    // Whether a file at the path (there or not) is one of the sequence's, as discovery would take it.
    bool takes(std::string const& path) const;
    bool valid() const { return m_valid; }

private:
    struct Parsed
    {
        std::filesystem::path folder;
        std::string stem;
        // Whether the name stands before the number (else after it, in a name that starts with it).
        bool prefixed = true;
        bool dot = false;
        std::string extension;
        zarn::FrameIdentType kind = zarn::FrameIdentNone;
        std::size_t width = 0;
        bool padded = false;
    };
    static bool parse(std::string const& path, Parsed& parsed);
    bool sameName(Parsed const& parsed) const;
    std::size_t paddingOf(Parsed const& parsed) const;

    friend std::vector<std::string> stillSequenceHeads(std::vector<std::string> const& paths);

    bool m_valid = false;
    Parsed m_own;
    std::filesystem::path m_canonicalFolder;
    std::size_t m_padding = 0;
    std::set<std::size_t> m_paddedWidths;
    std::set<std::size_t> m_toppedWidths;
};

// Of a folder's still files, the first file of each sequence among them (one path a sequence, in the order
// given), as discovery opened from any of its files would find it; files that do not parse are left out.
std::vector<std::string> stillSequenceHeads(std::vector<std::string> const& paths);

} // namespace TOVA
