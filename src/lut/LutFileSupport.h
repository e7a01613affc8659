#pragma once

#include "core/FileStamp.h"
#include "lut/LUTLoader.h"

#include <cstddef>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLDocument;
}

// What the LUT and CDL readers share: safe opening, line handling, number reading, tables and XML parsing.
namespace LUTLoader::support {

// Larger tables are refused (code 5).
constexpr int kMax1DEntries = 65536;
// The largest files read, by their size before any byte is read (code 4): a 65536-entry 1D table or a CDL
// collection as text is a few MB; a 65-point 3D lattice is under 15 MB however its numbers are written.
constexpr unsigned long long kMax1DFileBytes = 16ull * 1024 * 1024;
constexpr unsigned long long kMax3DFileBytes = 64ull * 1024 * 1024;
constexpr unsigned long long kMaxWholeFileBytes = 16ull * 1024 * 1024;
// No line of a LUT text format comes near this: a title or a comment is a few dozen bytes.
constexpr std::size_t kMaxLineBytes = 4096;

// Why a file is not read, in a user's words; the text readers throw it, the loaders' entries catch it.
class Refused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "the file is 300.0 MB; files over 64.0 MB are not read".
std::string tooLargeFault(unsigned long long size, unsigned long long limit);

// Only regular files are opened: a FIFO or device would block the reader while it holds lutGuard.
bool isRegularFile(const std::string& path);

// The file as last examined: a refusal or a table stands while the whole stamp is unchanged (place, size,
// modification and status change time). False when the path is not a regular file.
bool stampOf(const std::string& path, FileStamp& stamp);
// The size of a stamped file, as the limits count it.
inline unsigned long long bytesOf(const FileStamp& stamp)
{
    return static_cast<unsigned long long>(stamp.size);
}
// The stamp's text of the path, empty when it is not a regular file (gone, moved away).
std::string stampText(const std::string& path);
// Whether a table read when the file had the stamp `readFrom` still stands for it: the file is unchanged,
// or no longer there (a render goes on with the table it checked; nothing else could be read).
bool tableStands(const std::string& path, const std::string& readFrom);

// Files refused while unchanged, by the key of the reading that refused them, so that a refusal is answered
// without reading the file again; the newest few are kept. The caller holds lutGuard.
struct Refusal
{
    LUTLoaderError code = LUTLoaderErrorInvalidFile;
    std::string fault;
};
const Refusal* rememberedRefusal(const std::string& key, const FileStamp& stamp);
void rememberRefusal(const std::string& key, const FileStamp& stamp, const Refusal& refusal);

// Looks at a path before a reader opens it: 0 for a regular file, with its extension (from the last dot of
// the file name, lower case, empty without one); 1 when it does not exist, 2 when it is not a regular file,
// 3 when its status cannot be read.
LUTLoaderError examinePath(const std::string& path, std::string& lowerExtension);

// Why a file is not handed to the colour-management library, in a user's words; empty when it may be. Refused
// are a file larger than kMax3DFileBytes (by its size, unread), a line longer than kMaxLineBytes outside the
// XML formats (read no further), and a text that opens a metadata block ("BEGIN METADATA" at the start of a
// line, any case) and never closes it ("END METADATA"): the library tries that format on every file,
// whatever its name, and loops for ever on such a block. Empty for a file it cannot open; the library
// reports those.
// An XML format's document (".clf", ".ctf", ".cdl", ".ccc", ...) is also refused when its elements nest too
// deep or it declares entities: the library's parser warns on every level and expands every entity.
std::string colourLibraryRefusal(const std::string& path);

// Why an XML document the colour library would read may not reach it ("its XML is not read: elements nest
// deeper than 256 levels"); empty when it may, or when it cannot be read.
std::string xmlRefusal(const std::string& path);

// The entry count of the input-LUT, Shake-style and XML formats.
bool isAllowedLineCount(long long count);

// The lines of a text file that carry content: trimmed of white space at both ends, blank and "#" lines
// skipped, so carriage-return line ends read like the others. A file over its size limit and a line over
// its length limit throw Refused before they are held.
class LutTextLines
{
public:
    // False when the path is not a regular file or cannot be opened.
    bool open(const std::string& path, unsigned long long maxFileBytes = kMax1DFileBytes,
              std::size_t maxLine = kMaxLineBytes);
    bool next(std::string& line);
    void rewind();
    // The number in the file (from 1) of the line next() gave last.
    int lineNumber() const { return number; }
    // Whether the first line began with a UTF-8 byte-order mark, which next() leaves out.
    bool hadByteOrderMark() const { return byteOrderMark; }

private:
    std::ifstream stream;
    std::string raw;
    std::size_t maxLineBytes = kMaxLineBytes;
    int number = 0;
    bool byteOrderMark = false;
};

// What keeps a content line from being an entry of `wanted` numbers, in a user's words: "the word "x"",
// "a NaN", "an infinite number" or "only 2 numbers"; empty when it holds them.
std::string entryFault(const std::string& line, int wanted);

// Stores why a file is refused on the entry, "line N " and the fault, and answers the code.
LUTLoaderError refuseLine(ZarnImageProcessing::LUT1DCacheStore& entry, LUTLoaderError code, int line,
                          const std::string& fault);
// The same for a fault of the whole file.
LUTLoaderError refuse(ZarnImageProcessing::LUT1DCacheStore& entry, LUTLoaderError code,
                      const std::string& fault);

// The first pass of the line-count formats: every content line must begin with a number (else 4) and their
// count must be an allowed size (else 5). Leaves the lines rewound.
LUTLoaderError countNumericLines(LutTextLines& lines, int& count,
                                 ZarnImageProcessing::LUT1DCacheStore* entry = nullptr);

// Reads the R, G and B of one content line; false when the line does not hold them.
using RgbLineReader = bool (*)(const std::string& line, float rgb[3]);

// The line-count formats with one entry a line, R G B divided by the count N: counts the lines as
// countNumericLines does, takes the table and reads every line with readRgb (4 for a line it refuses).
LUTLoaderError loadRgbLines(ZarnImageProcessing::LUT1DCacheStore* entry,
                            ZarnImageProcessing::CpuMemoryPool* pool, const std::string& path,
                            RgbLineReader readRgb);

// A stream over one line that reads numbers in the C locale, whatever the process locale: a LUT file
// means the same everywhere.
class LineStream : public std::istringstream
{
public:
    explicit LineStream(const std::string& line);
};

// One number by stream extraction from the stream's position, in the C locale; false when none is there
// or it is not finite.
bool readNumber(std::istream& in, float& value);
// A finite number at the start of the text (white space before it skipped, anything after it ignored).
bool parseLeadingNumber(const char* text, float& value);
// The whole text is one finite number, nothing else.
bool parseFullNumber(std::string_view text, float& value);

// A zeroed table of 3 x count floats from the pool, replacing the entry's; false when the pool refuses.
bool takeTable(ZarnImageProcessing::LUT1DCacheStore& entry, ZarnImageProcessing::CpuMemoryPool* pool,
               int count);

// The whole file as UTF-8 (a UTF-16 or UTF-32 file with a byte-order mark is converted): 0, 3 when it is not
// a regular file or cannot be read, 4 when it is empty or larger than kMaxWholeFileBytes (then `fault`, when
// given, says so with the size, and nothing is read).
LUTLoaderError readWholeFile(const std::string& path, std::string& bytes, std::string* fault = nullptr);

// Parses the bytes into the document (made by the caller with its white-space mode). On a parse error or
// without any element, logs at the level "Error loading <what> xml from file '<path>'. " with the reason and
// returns false.
bool parseXml(tinyxml2::XMLDocument& document, const std::string& bytes, const std::string& path,
              const char* what, int level);

// Runs a reader over LutTextLines: a refusal its lines throw becomes code 4, with the refusal as the entry's
// fault, so that no reader lets it out.
template <typename Read> LUTLoaderError refusingThrown(ZarnImageProcessing::LUT1DCacheStore* entry, Read read)
{
    try {
        return read();
    } catch (const Refused& refused) {
        return entry ? refuse(*entry, LUTLoaderErrorInvalidFile, refused.what()) : LUTLoaderErrorInvalidFile;
    }
}

} // namespace LUTLoader::support
