/*
 * Gives the table readers their common ground: bounded reading of text and XML files, number
 * parsing that ignores the process locale, memory for the table, and worded refusals. Text goes
 * through LutTextLines, whose open and next throw Refused when a file or line is over its limit,
 * while ordinary failures come back as codes or false. A reader of plain RGB lines counts the
 * entries, rewinds, takes the table and only then fills it. A shared list keeps recent refusals
 * with the stamp of the file, so that a changed file is not held to an old one.
 */
#include "lut/LutFileSupport.h"

#include "core/Logger.h"
#include "core/XmlNesting.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/DemosaicCache.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextCodec>
#include <tinyxml2.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <locale>
#include <sstream>

namespace LUTLoader::support {

namespace {

constexpr unsigned long kTableAlignment = 16;

bool isTrimmedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isTrimmedSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmedSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Looks for UTF-16 and UTF-32 marks only. The bytes are compared unsigned, since a plain char
// holding 0xFF may be -1 and would then not equal it. The big-endian UTF-32 mark begins with two
// zeros, so it needs the four-byte test.
bool startsWithByteOrderMark(const std::string& bytes)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 4 && ((b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) ||
                              (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF)))
        return true;
    return bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF));
}

} // namespace

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Gives the extension with its dot in lower case: "/luts/A.CUBE" gives ".cube". A dot in a folder
// name or at the start of the file name does not count, so "/a.b/look" and ".cube" have none, and
// "look." is refused with only the dot. The output is cleared first, so a path that fails leaves
// no extension from an earlier call.
LUTLoaderError examinePath(const std::string& path, std::string& lowerExtension)
{
    lowerExtension.clear();
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? LUTLoaderErrorFileDoesNotExist
                                                   : LUTLoaderErrorCouldNotLoad;
    if (!S_ISREG(info.st_mode))
        return LUTLoaderErrorUnsupportedFileType;
    const std::size_t nameStart =
        path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot > nameStart) {
        lowerExtension = path.substr(dot);
        for (char& c : lowerExtension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowerExtension.size() > 1 ? LUTLoaderErrorNone : LUTLoaderErrorUnsupportedFileType;
}

std::string tooLargeFault(unsigned long long size, unsigned long long limit)
{
    const auto megabytes = [](unsigned long long bytes) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
        return std::string(text);
    };
    return "the file is " + megabytes(size) + "; files over " + megabytes(limit) + " are not read";
}

std::string stampText(const std::string& path)
{
    FileStamp stamp;
    return stampOf(path, stamp) ? stamp.text() : std::string();
}

// A file that cannot be stamped now, for instance because it was deleted, does not drop the table;
// only a regular file with another stamp does.
bool tableStands(const std::string& path, const std::string& readFrom)
{
    const std::string now = stampText(path);
    return now.empty() || now == readFrom;
}

bool stampOf(const std::string& path, FileStamp& stamp)
{
    stamp = FileStamp::of(path);
    return stamp.regular;
}

namespace {

struct RememberedRefusal
{
    std::string key;
    FileStamp stamp;
    Refusal refusal;
};

// Newest last; guarded by lutGuard.
std::deque<RememberedRefusal>& refusals()
{
    static std::deque<RememberedRefusal> list;
    return list;
}

constexpr std::size_t kRememberedRefusals = 64;

bool isXmlExtension(const std::string& extension)
{
    return extension == ".clf" || extension == ".ctf" || extension == ".xml" || extension == ".cdl" ||
           extension == ".ccc" || extension == ".cc";
}

} // namespace

// The pointer leads into the shared list, so use it only while holding lutGuard and before the
// next rememberRefusal, which may erase what it points to. A match on the key with another stamp
// gives null, because the file has changed since it was refused.
const Refusal* rememberedRefusal(const std::string& key, const FileStamp& stamp)
{
    for (const RememberedRefusal& remembered : refusals())
        if (remembered.key == key)
            return remembered.stamp == stamp ? &remembered.refusal : nullptr;
    return nullptr;
}

void rememberRefusal(const std::string& key, const FileStamp& stamp, const Refusal& refusal)
{
    std::deque<RememberedRefusal>& list = refusals();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&key](const RememberedRefusal& remembered) { return remembered.key == key; }),
               list.end());
    list.push_back({key, stamp, refusal});
    while (list.size() > kRememberedRefusals)
        list.pop_front();
}

// An empty result means that no reason was found here, which includes a file that cannot be
// opened. Reading to the end is itself part of the check, because next throws for a line over the
// limit; the loop also tracks whether a metadata block is left open. Files with an XML extension
// then go on to xmlRefusal.
std::string colourLibraryRefusal(const std::string& path)
{
    std::string extension;
    examinePath(path, extension);
    LutTextLines lines;
    try {
        // An XML document may stand on one line; its size bounds it.
        if (!lines.open(path, kMax3DFileBytes,
                        isXmlExtension(extension) ? static_cast<std::size_t>(kMax3DFileBytes)
                                                  : kMaxLineBytes))
            return {};
        const auto startsWith = [](const std::string& line, std::string_view word) {
            if (line.size() < word.size())
                return false;
            for (std::size_t i = 0; i < word.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(line[i])) != word[i])
                    return false;
            return true;
        };
        bool open = false;
        std::string line;
        while (lines.next(line)) {
            if (!open)
                open = startsWith(line, "begin metadata");
            else if (startsWith(line, "end metadata"))
                open = false;
        }
        if (open)
            return "it opens a BEGIN METADATA block that no END METADATA line closes";
    } catch (const Refused& refused) {
        return refused.what();
    }
    return isXmlExtension(extension) ? xmlRefusal(path) : std::string();
}

std::string xmlRefusal(const std::string& path)
{
    FileStamp stamp;
    if (!stampOf(path, stamp))
        return {};
    if (bytesOf(stamp) > kMax3DFileBytes)
        return tooLargeFault(bytesOf(stamp), kMax3DFileBytes);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString refused = XmlNesting::refusal(file.read(static_cast<qint64>(kMax3DFileBytes)));
    return refused.isEmpty() ? std::string() : "its XML is not read: " + refused.toStdString();
}

bool isAllowedLineCount(long long count)
{
    return count == 1024 || count == 4096 || count == 16384 || count == 65536;
}

// Returns false for what is not a regular file or does not open, and throws Refused for one that
// is too large. Testing the stamp first also keeps a named pipe from being opened, which could
// wait for a writer.
bool LutTextLines::open(const std::string& path, unsigned long long maxFileBytes, std::size_t maxLine)
{
    FileStamp stamp;
    if (!stampOf(path, stamp))
        return false;
    // Refused by its size before a byte is read.
    if (bytesOf(stamp) > maxFileBytes)
        throw Refused(tooLargeFault(bytesOf(stamp), maxFileBytes));
    maxLineBytes = maxLine;
    stream.open(path, std::ios::in | std::ios::binary);
    return stream.is_open();
}

// Gives the next line that is neither blank nor a comment, trimmed, which also takes off the
// carriage return of a Windows line end. Skipped lines still count in number, so messages name the
// line an editor shows. A last line without a newline is returned; the call after it returns
// false.
bool LutTextLines::next(std::string& line)
{
    std::streambuf* const buffer = stream.rdbuf();
    while (true) {
        raw.clear();
        int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof())
            return false;
        ++number;
        // Streamed a byte at a time: a line past the limit is refused, not held.
        for (; c != std::char_traits<char>::eof() && c != '\n'; c = buffer->sbumpc()) {
            if (raw.size() >= maxLineBytes)
                throw Refused("line " + std::to_string(number) + " is longer than " +
                              std::to_string(maxLineBytes / 1024) +
                              " KB, longer than any line of a LUT file");
            raw.push_back(static_cast<char>(c));
        }
        // Editors that save UTF-8 may put a byte-order mark before the first keyword.
        if (number == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) {
            raw.erase(0, 3);
            byteOrderMark = true;
        }
        const std::string_view text = trimmed(raw);
        if (text.empty() || text.front() == '#')
            continue;
        line.assign(text);
        return true;
    }
}

// Resetting the number makes the second pass report the same line numbers and drop the byte-order
// mark again.
void LutTextLines::rewind()
{
    stream.clear();
    stream.rdbuf()->pubseekpos(0, std::ios::in);
    number = 0;
    byteOrderMark = false;
}

// Names the first thing that keeps the line from giving the wanted numbers, or returns an empty
// string when nothing does. Commas count as spaces, so with three wanted "0.5, x" gives the word
// "x" and "0.5, 1" gives "only 2 numbers". Callers need a text of their own for a line that their
// stricter reader rejects but this one accepts.
std::string entryFault(const std::string& line, int wanted)
{
    std::string spaced = line;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    LineStream in(spaced);
    std::string word;
    int numbers = 0;
    while (numbers < wanted && in >> word) {
        LineStream one(word);
        double value = 0.0;
        one >> value;
        // The word must be a number to its end: "1.5a" reads 1.5 but leaves the a, so it is named
        // as a word.
        const bool whole = !one.fail() && (one >> std::ws).eof();
        if (!whole) {
            // The stream reads no "nan" or "inf": they are named for what they are.
            std::string lower = word;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::string_view bare = lower.front() == '-' || lower.front() == '+'
                                              ? std::string_view(lower).substr(1)
                                              : std::string_view(lower);
            if (bare == "nan")
                return "a NaN";
            if (bare == "inf" || bare == "infinity")
                return "an infinite number";
            return "the word \"" + word.substr(0, 24) + (word.size() > 24 ? "...\"" : "\"");
        }
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
            return "a number too large for a table";
        ++numbers;
    }
    if (numbers < wanted)
        return numbers == 1 ? "only 1 number" : "only " + std::to_string(numbers) + " numbers";
    return {};
}

LUTLoaderError refuseLine(ZarnImageProcessing::LUT1DCacheStore& entry, LUTLoaderError code, int line,
                          const std::string& fault)
{
    return refuse(entry, code, "line " + std::to_string(line) + " " + fault);
}

LUTLoaderError refuse(ZarnImageProcessing::LUT1DCacheStore& entry, LUTLoaderError code,
                      const std::string& fault)
{
    entry.fault = fault;
    return code;
}

// First of two passes: it tests only the first number of each line and leaves the rest to the
// reader that fills the table. Once the whole file is counted the lines are rewound; count is set
// only on success. entry may be null, and then the code comes back without a reason.
LUTLoaderError countNumericLines(LutTextLines& lines, int& count, ZarnImageProcessing::LUT1DCacheStore* entry)
{
    long long counted = 0;
    std::string line;
    while (lines.next(line)) {
        LineStream in(line);
        float value = 0.0f;
        if (!readNumber(in, value))
            return entry ? refuseLine(*entry, LUTLoaderErrorInvalidFile, lines.lineNumber(),
                                      "begins with " + entryFault(line, 1) + " where an entry belongs")
                         : LUTLoaderErrorInvalidFile;
        // Past the largest size the count can only be refused.
        if (++counted > kMax1DEntries)
            return entry ? refuse(*entry, LUTLoaderErrorInvalidLUTSize, "it holds more than 65536 entries")
                         : LUTLoaderErrorInvalidLUTSize;
    }
    lines.rewind();
    if (!isAllowedLineCount(counted))
        return entry ? refuse(*entry, LUTLoaderErrorInvalidLUTSize,
                              "it holds " + std::to_string(counted) +
                                  " entries; a table of this format holds 1024, 4096, 16384 or 65536")
                     : LUTLoaderErrorInvalidLUTSize;
    count = static_cast<int>(counted);
    return LUTLoaderErrorNone;
}

namespace {

LUTLoaderError readRgbLines(ZarnImageProcessing::LUT1DCacheStore* entry,
                            ZarnImageProcessing::CpuMemoryPool* pool, const std::string& path,
                            RgbLineReader readRgb)
{
    LutTextLines lines;
    if (!entry || !lines.open(path))
        return LUTLoaderErrorCouldNotLoad;
    int n = 0;
    if (const LUTLoaderError counted = countNumericLines(lines, n, entry))
        return counted;
    if (!takeTable(*entry, pool, n))
        return LUTLoaderErrorCouldNotLoad;
    float* table = entry->table.get();
    std::string line;
    for (int i = 0; i < n && lines.next(line); ++i) {
        float rgb[3];
        if (!readRgb(line, rgb)) {
            const std::string fault = entryFault(line, 3);
            return refuseLine(*entry, LUTLoaderErrorInvalidFile, lines.lineNumber(),
                              "holds " + (fault.empty() ? std::string("what is not an entry's three numbers")
                                                        : fault + " where an entry's three numbers belong"));
        }
        for (int c = 0; c < 3; ++c)
            table[c * n + i] = rgb[c] / static_cast<float>(n);
    }
    return LUTLoaderErrorNone;
}

} // namespace

LUTLoaderError loadRgbLines(ZarnImageProcessing::LUT1DCacheStore* entry,
                            ZarnImageProcessing::CpuMemoryPool* pool, const std::string& path,
                            RgbLineReader readRgb)
{
    return refusingThrown(entry, [&] { return readRgbLines(entry, pool, path, readRgb); });
}

LineStream::LineStream(const std::string& line) : std::istringstream(line)
{
    imbue(std::locale::classic());
}

// Text after the number stays in the stream, so calls in a row read one number each. After a
// failed read the stream keeps its fail state and later calls fail too; value may have been
// overwritten.
bool readNumber(std::istream& in, float& value)
{
    // A decimal comma of the process locale must not change what a file says.
    if (in.getloc() != std::locale::classic())
        in.imbue(std::locale::classic());
    in >> value;
    return !in.fail() && std::isfinite(value);
}

// Accepts text after the number, so "0.5 x" gives 0.5, and writes value only on success.
bool parseLeadingNumber(const char* text, float& value)
{
    if (!text)
        return false;
    LineStream in(text);
    double number = 0.0;
    in >> number;
    if (in.fail() || !std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(number);
    return true;
}

// The whole text must be the number: leading or trailing spaces and an empty text are refused, and
// value is written only on success. std::from_chars ignores the locale.
bool parseFullNumber(std::string_view text, float& value)
{
    // The parser takes no plus sign of its own.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without the sign test "+-1" would be read as -1.
        if (text.empty() || text.front() == '-')
            return false;
    }
    double number = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(number) ||
        std::fabs(number) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(number);
    return true;
}

// Takes room for three channels of count floats, 12 bytes an entry, so 1024 entries need 12288
// bytes. On failure the entry keeps the table it had.
bool takeTable(ZarnImageProcessing::LUT1DCacheStore& entry, ZarnImageProcessing::CpuMemoryPool* pool,
               int count)
{
    if (!pool || count < 1)
        return false;
    const unsigned long bytes = 12ul * static_cast<unsigned long>(count);
    boost::shared_ptr<void> block = pool->getAuto(bytes, kTableAlignment);
    if (!block)
        return false;
    std::memset(block.get(), 0, bytes);
    // The typed pointer shares ownership with the block, so the block lives as long as any holder
    // of the table remains.
    entry.table = boost::shared_ptr<float>(block, static_cast<float*>(block.get()));
    entry.entryCount = count;
    return true;
}

// fault is set only when the stamp shows the file to be too large; the other failures give a code
// alone. Use bytes only after LUTLoaderErrorNone, since a failed read may leave something in it.
LUTLoaderError readWholeFile(const std::string& path, std::string& bytes, std::string* fault)
{
    bytes.clear();
    FileStamp stamp;
    if (!stampOf(path, stamp))
        return LUTLoaderErrorCouldNotLoad;
    // Refused by its size before it is opened.
    if (bytesOf(stamp) > kMaxWholeFileBytes) {
        const std::string why = tooLargeFault(bytesOf(stamp), kMaxWholeFileBytes);
        Logger::Instance().log(4, "Error loading '%s': %s.", path.c_str(), why.c_str());
        if (fault)
            *fault = why;
        return LUTLoaderErrorInvalidFile;
    }
    std::ifstream file(path, std::ios::in | std::ios::binary | std::ios::ate);
    if (!file.is_open())
        return LUTLoaderErrorCouldNotLoad;
    const std::streamoff size = file.tellg();
    // Measured again on the open file, which may have grown since the stamp.
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxWholeFileBytes)
        return size < 0 ? LUTLoaderErrorCouldNotLoad : LUTLoaderErrorInvalidFile;
    file.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short read sets eofbit and failbit but not badbit, so only a true read error stops here.
    if (file.bad())
        return LUTLoaderErrorCouldNotLoad;
    // A file that shrank meanwhile is taken as far as it reaches.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (bytes.empty())
        return LUTLoaderErrorInvalidFile;
    // The XML parser reads UTF-8 only.
    if (startsWithByteOrderMark(bytes)) {
        // fromRawData does not copy, so bytes stays untouched until the UTF-8 text is complete.
        // The test above matters: without a mark codecForUtfText falls back to Latin-1, which
        // would garble UTF-8 letters outside ASCII.
        const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
        QTextCodec* codec = QTextCodec::codecForUtfText(raw);
        const QByteArray utf8 = codec->toUnicode(raw).toUtf8();
        bytes.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    return LUTLoaderErrorNone;
}

// After true the document has a root element, so callers may use it without a null test; a file of
// comments alone gives false. what, path and level only shape the log message.
bool parseXml(tinyxml2::XMLDocument& document, const std::string& bytes, const std::string& path,
              const char* what, int level)
{
    const std::string prefix = std::string("Error loading ") + what + " xml from file '" + path + "'. ";
    if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        // The parser knows the line of an error but not its column.
        Logger::Instance().log(level, "%s%s (line %d, character %d)", prefix.c_str(), document.ErrorStr(),
                               document.ErrorLineNum(), 1);
        return false;
    }
    if (!document.FirstChildElement()) {
        Logger::Instance().log(level, "%sPlease confirm the xml is valid.", prefix.c_str());
        return false;
    }
    return true;
}

} // namespace LUTLoader::support
