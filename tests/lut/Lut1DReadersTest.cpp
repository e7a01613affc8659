/*
 * Runs the 1D LUT readers directly on files written on the spot and checks the table, the code or
 * the fault text that comes back. The fixture's read() writes the text, puts a fresh store in
 * entry and hands it to the reader, which fills it in place; channel() and expectChannels() then
 * look at that same entry, so they speak of the latest read only. File texts come from literals,
 * from lineVariants(), which gives one content several line ends, and from numberedLines(), which
 * builds long tables. The locale test compares a reader with itself, and the input range test
 * compares it with the colour-management library reading the same file.
 */
#include "LutTestFiles.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/LogCapture.h"
#include "lut/LUTLoader.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>

using namespace LUTLoader;
using ZarnImageProcessing::LUT1DCacheStore;

namespace {

using Reader = std::function<LUTLoaderError(boost::shared_ptr<LUT1DCacheStore>,
                                            ZarnImageProcessing::CpuMemoryPool*, std::string)>;

// Members are destroyed in reverse order, so entry goes before the context whose memory pool the
// readers were given. Keep entry declared after context.
class Lut1DReadersTest : public ::testing::Test
{
protected:
    // The reader takes the pointer by value, so it can only fill the store made here, never
    // replace it. After a failure entry is still set, which lets a test read entry->fault.
    LUTLoaderError read(const Reader& reader, const std::string& name, const std::string& text)
    {
        // A new store for every read keeps values or a fault of an earlier file from passing for
        // the result of this one.
        entry = boost::make_shared<LUT1DCacheStore>();
        return reader(entry, context.memoryPool.get(), files.write(name, text));
    }
    std::vector<float> channel(int c) const
    {
        // The table is planar: all red entries, then all green, then all blue. With 4 entries,
        // channel 2 starts at index 8.
        const float* t = entry->table.get() + c * entry->entryCount;
        return std::vector<float>(t, t + entry->entryCount);
    }
    // rgb holds three lists, red, green and blue, of equal length; only the first one's length is
    // compared with the table.
    void expectChannels(const std::vector<std::vector<float>>& rgb, const std::string& what) const
    {
        // A wrong count must stop here, or the loop below would index past the end of rgb. The
        // fatal assertion returns from this helper only; the calling test goes on.
        ASSERT_EQ(entry->entryCount, static_cast<int>(rgb[0].size())) << what;
        for (int c = 0; c < 3; ++c) {
            const std::vector<float> got = channel(c);
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_FLOAT_EQ(got[i], rgb[c][i]) << what << ", channel " << c << ", entry " << i;
        }
    }

    // The readers are handed this context's memoryPool, so one pool serves every read of a test.
    ZarnImageProcessing::Context context{0};
    luttest::LutFiles files;
    boost::shared_ptr<LUT1DCacheStore> entry;
};

// The same content with line feeds, carriage returns and line feeds, or with blanks and comments.
std::vector<std::pair<std::string, std::string>> lineVariants(const std::vector<std::string>& lines)
{
    // The padded text puts a blank line and a comment after every line, so they also fall between
    // the header and the entries and between the entries themselves, and each line has blanks
    // before and after it.
    std::string plain, crlf, padded = "# written by hand\n\n";
    for (const std::string& line : lines) {
        plain += line + "\n";
        crlf += line + "\r\n";
        padded += "   " + line + "  \r\n\n# between\n";
    }
    return {{"line feeds", plain}, {"carriage returns", crlf}, {"blanks and comments", padded}};
}

// Calls line for 0 to count - 1 and ends each result with a line feed, the last one too.
std::string numberedLines(int count, const std::function<std::string(int)>& line)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += line(k) + "\n";
    return text;
}

TEST_F(Lut1DReadersTest, ExampleFilesGiveTheirTablesWithAnyLineEnds)
{
    // The second entry differs in each channel, so a reader that swapped channels or kept the
    // file's r g b interleaving in the planar table would be caught.
    for (const auto& [what, text] :
         lineVariants({"LUT_1D_SIZE 4", "0 0 0", "0.25 0.3 0.35", "0.5 0.5 0.5", "1 1 1"})) {
        ASSERT_EQ(read(Load1DCUBELut, "a.cube", text), LUTLoaderErrorNone) << what;
        expectChannels({{0, 0.25f, 0.5f, 1}, {0, 0.3f, 0.5f, 1}, {0, 0.35f, 0.5f, 1}}, "cube, " + what);
    }
    // One channel in the file fills all three channels of the table.
    for (const auto& [what, text] : lineVariants({"LUT: 1 4", "0", "1", "2", "3"})) {
        ASSERT_EQ(read(LoadDiscrete1DLut, "a.lut", text), LUTLoaderErrorNone) << what;
        // Codes run to N - 1: the identity reaches full scale.
        const std::vector<float> thirds = {0, 1 / 3.0f, 2 / 3.0f, 1};
        expectChannels({thirds, thirds, thirds}, "one-channel lut, " + what);
    }
    // Three channels follow one another in the file, two values each. Taken as interleaved
    // triples, the same six numbers would give green 1, 0 instead of 0, 1.
    for (const auto& [what, text] : lineVariants({"LUT: 3 2", "0", "1", "0", "1", "0", "1"})) {
        ASSERT_EQ(read(LoadDiscrete1DLut, "b.lut", text), LUTLoaderErrorNone) << what;
        expectChannels({{0, 1}, {0, 1}, {0, 1}}, "three-channel lut, " + what);
    }
    std::vector<std::string> ilut, shake;
    for (int k = 0; k < 1024; ++k)
        ilut.push_back(std::to_string(k) + "," + std::to_string(k) + "," + std::to_string(k));
    for (int k = 0; k < 4096; ++k)
        shake.push_back(std::to_string(k) + " " + std::to_string(k / 2) + "\t" + std::to_string(4095 - k));
    for (const auto& [what, text] : lineVariants(ilut)) {
        ASSERT_EQ(read(LoadResolveInputLut, "a.ilut", text), LUTLoaderErrorNone) << what;
        // A shorter table would make the index 1023 below run out of bounds, so the count is a
        // fatal check.
        ASSERT_EQ(entry->entryCount, 1024);
        for (int c = 0; c < 3; ++c)
            for (int k : {0, 1, 512, 1023})
                EXPECT_FLOAT_EQ(channel(c)[k], k / 1024.0f) << what;
    }
    for (const auto& [what, text] : lineVariants(shake)) {
        ASSERT_EQ(read(LoadShake1DLut, "a.txt", text), LUTLoaderErrorNone) << what;
        ASSERT_EQ(entry->entryCount, 4096);
        for (int k : {0, 7, 4095}) {
            EXPECT_FLOAT_EQ(channel(0)[k], k / 4096.0f) << what;
            EXPECT_FLOAT_EQ(channel(1)[k], (k / 2) / 4096.0f) << what;
            EXPECT_FLOAT_EQ(channel(2)[k], (4095 - k) / 4096.0f) << what;
        }
    }
}

TEST_F(Lut1DReadersTest, ScratchXmlStoresAttributesRaw)
{
    // The note element inside data must be passed over and not counted, or 1024 elem elements
    // would make 1025 entries. The parameter extra replaces the blue value of element 3 alone, so
    // one bad value in an otherwise good table decides the code.
    const auto document = [](int count, const std::string& extra) {
        return "<?xml version=\"1.0\"?>\r\n<lut>\r\n  <data>\r\n    <note/>\r\n" +
               numberedLines(count,
                             [&](int k) {
                                 return "    <elem r=\"" + std::to_string(k * 0.001) + "\" g=\"0.5\" b=\"" +
                                        (k == 3 ? extra : std::string("1.25")) + "\"/>";
                             }) +
               "  </data>\r\n</lut>\r\n";
    };
    ASSERT_EQ(read(LoadScratch1DLut, "a.txt", document(1024, "1.25")), LUTLoaderErrorNone);
    ASSERT_EQ(entry->entryCount, 1024);
    // Element 1000 holds r = 1000 * 0.001 = 1 and comes back as 1, so no division by the entry
    // count takes place.
    EXPECT_FLOAT_EQ(channel(0)[1000], 1.0f);
    EXPECT_FLOAT_EQ(channel(1)[5], 0.5f);
    // A value above 1 is kept, not clamped.
    EXPECT_FLOAT_EQ(channel(2)[1023], 1.25f);

    // The same document as UTF-16 with its byte-order mark.
    const std::string utf8 = document(1024, "1.25");
    // The mark FF FE announces little-endian order, so each character's byte comes first and a
    // zero byte follows. This widening is right only because the document is pure ASCII.
    std::string utf16 = "\xFF\xFE";
    // The braces matter: they build a string of two characters, the second a zero byte.
    // Parentheses would mean a repeat count and a character.
    for (char c : utf8)
        utf16 += std::string{c, '\0'};
    ASSERT_EQ(read(LoadScratch1DLut, "utf16.txt", utf16), LUTLoaderErrorNone);
    EXPECT_FLOAT_EQ(channel(0)[1000], 1.0f);

    struct Case
    {
        const char* what;
        std::string text;
        LUTLoaderError code;
    };
    // A well-formed document with the wrong number of elem elements gives the size code, also with
    // none at all. A bad value, a wrong element name or text without a root gives the invalid file
    // code. Names are matched with case, so LUT is not lut, and 1e60 is refused because it fits a
    // double but not a float.
    const std::vector<Case> cases = {
        {"1000 elements", document(1000, "1.25"), LUTLoaderErrorInvalidLUTSize},
        {"no elements", "<lut><data/></lut>", LUTLoaderErrorInvalidLUTSize},
        {"a value that is not a number", document(1024, "blue"), LUTLoaderErrorInvalidFile},
        {"a value that is not finite", document(1024, "nan"), LUTLoaderErrorInvalidFile},
        {"a value beyond float", document(1024, "1e60"), LUTLoaderErrorInvalidFile},
        {"another root", "<LUT><data/></LUT>", LUTLoaderErrorInvalidFile},
        {"no data", "<lut><table/></lut>", LUTLoaderErrorInvalidFile},
        {"empty file", "", LUTLoaderErrorInvalidFile},
        {"only a comment", "<!-- nothing -->", LUTLoaderErrorInvalidFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(LoadScratch1DLut, "bad.txt", c.text), c.code) << c.what;
    // read() would create the file, so the missing path is passed to the reader directly, with a
    // store made by hand.
    entry = boost::make_shared<LUT1DCacheStore>();
    EXPECT_EQ(LoadScratch1DLut(entry, context.memoryPool.get(), files.path("missing.txt")),
              LUTLoaderErrorCouldNotLoad);
}

TEST_F(Lut1DReadersTest, ScratchXmlLogsWhereTheDocumentBreaks)
{
    // The capture has to exist before the reads whose messages it is to hold.
    LogCapture log;
    // The elem tag is never closed, so the parser meets the less-than sign of the closing lut tag
    // while still inside it.
    EXPECT_EQ(read(LoadScratch1DLut, "broken.txt", "<lut>\n<data>\n<elem r='1'\n</lut>"),
              LUTLoaderErrorInvalidFile);
    EXPECT_EQ(read(LoadScratch1DLut, "nothing.txt", "<!-- nothing -->"), LUTLoaderErrorInvalidFile);
    const std::vector<std::string> lines = log.lines();
    const std::string prefix = "Error loading LUT xml from file '" + files.path("broken.txt") + "'. ";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(prefix) != line.npos &&
               std::regex_search(line, std::regex("\\(line [34], character 1\\)"));
    }));
    // A document without a root has no breaking place to name, so the general sentence is
    // expected, and exactly once.
    EXPECT_EQ(log.count("Error loading LUT xml from file '" + files.path("nothing.txt") +
                        "'. Please confirm the xml is valid."),
              1);
}

TEST_F(Lut1DReadersTest, MalformedFilesGiveTheirCodes)
{
    // Declares four entries but holds three. Cases append the fourth to complete it, or something
    // else in its place to spoil it.
    const std::string four = "LUT_1D_SIZE 4\n0 0 0\n0.25 0.3 0.35\n0.5 0.5 0.5\n";
    // The first line, "0 1 2" with its line feed, is 6 characters long, so substr(6) drops exactly
    // that line. Putting one bad line before the remaining 1023 keeps the count at 1024, so the
    // code comes from the line and not from the number of lines.
    const std::string ilut1024 = numberedLines(1024, [](int k) { return std::to_string(k) + " 1 2"; });
    struct Case
    {
        const char* what;
        Reader reader;
        const char* name;
        std::string text;
        LUTLoaderError code;
    };
    // For cube and lut files a missing, unreadable or out-of-range size gives the size code, and
    // so do numbers before the size; a good size followed by wrong or too few entries gives the
    // invalid file code. Sizes up to 65536 are allowed, hence the cases with 65537. The ilut case
    // of 1023 lines has only one number on each, yet expects the size code: there the count
    // outweighs the missing fields. In the last shake case the table is already complete and the
    // long line is all blanks, and still it is refused.
    const std::vector<Case> cases = {
        {"cube: a fifth line is not stored", Load1DCUBELut, "a.cube", four + "1 1 1\n9 9 9\n",
         LUTLoaderErrorNone},
        {"cube: input range", Load1DCUBELut, "a.cube", "LUT_1D_INPUT_RANGE 0 1\n" + four + "1 1 1\n",
         LUTLoaderErrorNone},
        {"cube: a title first", Load1DCUBELut, "a.cube", "TITLE \"Warm print\"\n" + four + "1 1 1\n",
         LUTLoaderErrorNone},
        {"cube: a title before the table is full", Load1DCUBELut, "a.cube", four + "TITLE \"x\"\n1 1 1\n",
         LUTLoaderErrorNone},
        {"cube: an empty title", Load1DCUBELut, "a.cube", "TITLE\n" + four + "1 1 1\n", LUTLoaderErrorNone},
        {"cube: the unit domain", Load1DCUBELut, "a.cube",
         "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1.0 1.0 1.0\n" + four + "1 1 1\n", LUTLoaderErrorNone},
        {"cube: a wider domain", Load1DCUBELut, "a.cube",
         "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n" + four + "1 1 1\n", LUTLoaderErrorInvalidFile},
        {"cube: a domain short of a number", Load1DCUBELut, "a.cube", "DOMAIN_MIN 0 0\n" + four + "1 1 1\n",
         LUTLoaderErrorInvalidFile},
        {"cube: a title in lower case", Load1DCUBELut, "a.cube", "title \"x\"\n" + four + "1 1 1\n",
         LUTLoaderErrorInvalidFile},
        {"cube: a 3D size line", Load1DCUBELut, "a.cube", four + "LUT_3D_SIZE 2\n",
         LUTLoaderErrorInvalidFile},
        {"cube: a short table", Load1DCUBELut, "a.cube", four, LUTLoaderErrorInvalidFile},
        {"cube: two numbers", Load1DCUBELut, "a.cube", four + "1 1\n", LUTLoaderErrorInvalidFile},
        {"cube: a number beyond float", Load1DCUBELut, "a.cube", four + "1 1e999 1\n",
         LUTLoaderErrorInvalidFile},
        {"cube: not a number", Load1DCUBELut, "a.cube", four + "1 nan 1\n", LUTLoaderErrorInvalidFile},
        {"cube: size 0", Load1DCUBELut, "a.cube", "LUT_1D_SIZE 0\n0 0 0\n", LUTLoaderErrorInvalidLUTSize},
        {"cube: size unreadable", Load1DCUBELut, "a.cube", "LUT_1D_SIZE many\n",
         LUTLoaderErrorInvalidLUTSize},
        {"cube: size above 65536", Load1DCUBELut, "a.cube", "LUT_1D_SIZE 65537\n",
         LUTLoaderErrorInvalidLUTSize},
        {"cube: data before the size", Load1DCUBELut, "a.cube", "0 0 0\nLUT_1D_SIZE 1\n",
         LUTLoaderErrorInvalidLUTSize},
        {"cube: empty", Load1DCUBELut, "a.cube", "", LUTLoaderErrorInvalidLUTSize},
        {"lut: three of four values", LoadDiscrete1DLut, "a.lut", "LUT: 1 4\n0\n1\n2\n",
         LUTLoaderErrorInvalidFile},
        {"lut: two channels", LoadDiscrete1DLut, "a.lut", "LUT: 2 4\n", LUTLoaderErrorInvalidLUTSize},
        {"lut: length 0", LoadDiscrete1DLut, "a.lut", "LUT: 1 0\n", LUTLoaderErrorInvalidLUTSize},
        {"lut: length above 65536", LoadDiscrete1DLut, "a.lut", "LUT: 3 65537\n",
         LUTLoaderErrorInvalidLUTSize},
        {"lut: a word", LoadDiscrete1DLut, "a.lut", "LUT: 1 2\n0\nhalf\n", LUTLoaderErrorInvalidFile},
        {"lut: no header", LoadDiscrete1DLut, "a.lut", "0\n1\n", LUTLoaderErrorInvalidLUTSize},
        {"lut: empty", LoadDiscrete1DLut, "a.lut", "", LUTLoaderErrorInvalidLUTSize},
        {"ilut: 1023 lines", LoadResolveInputLut, "a.ilut",
         numberedLines(1023, [](int k) { return std::to_string(k); }), LUTLoaderErrorInvalidLUTSize},
        {"ilut: comma and space", LoadResolveInputLut, "a.ilut", "0, 0, 0\n" + ilut1024.substr(6),
         LUTLoaderErrorInvalidFile},
        {"ilut: two fields", LoadResolveInputLut, "a.ilut", "0 0\n" + ilut1024.substr(6),
         LUTLoaderErrorInvalidFile},
        {"ilut: a field not finite", LoadResolveInputLut, "a.ilut", "0 inf 0\n" + ilut1024.substr(6),
         LUTLoaderErrorInvalidFile},
        {"ilut: a line not numeric", LoadResolveInputLut, "a.ilut", "red 0 0\n" + ilut1024,
         LUTLoaderErrorInvalidFile},
        {"shake: two numbers on a line", LoadShake1DLut, "a.txt", "0 0\n" + ilut1024.substr(6),
         LUTLoaderErrorInvalidFile},
        {"shake: 1000 lines", LoadShake1DLut, "a.txt",
         numberedLines(1000, [](int k) { return std::to_string(k) + " 0 0"; }), LUTLoaderErrorInvalidLUTSize},
        {"shake: a line not numeric", LoadShake1DLut, "a.txt", "<lut>\n" + ilut1024.substr(6),
         LUTLoaderErrorInvalidFile},
        // Called directly, each reader answers a line longer than any LUT's with a code, never by throwing.
        {"cube: a line of 4097 bytes", Load1DCUBELut, "a.cube", four + std::string(4097, '1') + "\n",
         LUTLoaderErrorInvalidFile},
        {"lut: a line of 4097 bytes", LoadDiscrete1DLut, "a.lut", "LUT: 1 2\n0\n" + std::string(4097, '1'),
         LUTLoaderErrorInvalidFile},
        {"ilut: a line of 4097 bytes", LoadResolveInputLut, "a.ilut",
         std::string(4097, '1') + "\n" + ilut1024, LUTLoaderErrorInvalidFile},
        {"shake: a line of 4097 bytes", LoadShake1DLut, "a.txt", ilut1024 + std::string(4097, ' '),
         LUTLoaderErrorInvalidFile},
    };
    // Cases reuse file names, so each answer has to come from the text just written.
    for (const Case& c : cases)
        EXPECT_EQ(read(c.reader, c.name, c.text), c.code) << c.what;

    // The loop above compares codes only. Here the values show that the surplus 9 9 9 left no
    // trace in the table.
    ASSERT_EQ(read(Load1DCUBELut, "fifth.cube", four + "1 1 1\n9 9 9\n"), LUTLoaderErrorNone);
    expectChannels({{0, 0.25f, 0.5f, 1}, {0, 0.3f, 0.5f, 1}, {0, 0.35f, 0.5f, 1}}, "fifth line");
    // Likewise the title line must not shift or replace an entry.
    ASSERT_EQ(read(Load1DCUBELut, "titled.cube", "TITLE \"Warm print\"\n" + four + "1 1 1\n"),
              LUTLoaderErrorNone);
    expectChannels({{0, 0.25f, 0.5f, 1}, {0, 0.3f, 0.5f, 1}, {0, 0.35f, 0.5f, 1}}, "titled");
    for (const Reader& reader : {Reader(Load1DCUBELut), Reader(LoadDiscrete1DLut),
                                 Reader(LoadResolveInputLut), Reader(LoadShake1DLut)}) {
        entry = boost::make_shared<LUT1DCacheStore>();
        // A reader called directly has one code for a missing file and for a folder; load1DLUT is
        // the one that reports a missing file as LUTLoaderErrorFileDoesNotExist.
        EXPECT_EQ(reader(entry, context.memoryPool.get(), files.path("missing")), LUTLoaderErrorCouldNotLoad);
        EXPECT_EQ(reader(entry, context.memoryPool.get(), files.folder()), LUTLoaderErrorCouldNotLoad);
    }
}

// A file's numbers mean the same whatever the process locale, also one with a decimal comma.
TEST_F(Lut1DReadersTest, NumbersReadTheSameUnderACommaDecimalLocale)
{
    const std::optional<std::locale> comma = luttest::commaDecimalLocale();
    // The skip returns from the test, so the dereference of comma further down is reached only
    // when it holds a locale.
    if (!comma)
        GTEST_SKIP() << "no comma-decimal locale is installed";
    const auto withDecimals = [](int count, const char* separator) {
        return numberedLines(count, [&](int k) {
            return std::to_string(k) + ".25" + separator + "0.5" + separator + std::to_string(k % 7) + ".125";
        });
    };
    struct Case
    {
        const char* what;
        Reader reader;
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"cube", Load1DCUBELut, "a.cube", "LUT_1D_SIZE 3\n0.25 0.5 0.75\n1.5 1e-1 0.125\n2 2.5 3.0\n"},
        {"lut", LoadDiscrete1DLut, "a.lut", "LUT: 1 3\n0.5\n1.25\n2\n"},
        {"ilut", LoadResolveInputLut, "a.ilut", withDecimals(1024, ",")},
        {"shake", LoadShake1DLut, "a.txt", withDecimals(1024, " ")},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(read(c.reader, c.name, c.text), LUTLoaderErrorNone) << c.what;
        // Copied out now, because the next read puts another store in entry.
        const std::vector<std::vector<float>> classic = {channel(0), channel(1), channel(2)};
        {
            // The inner block confines the changed global locale to the one read; the comparison
            // runs after the block has ended.
            luttest::GlobalLocale const scoped(*comma);
            ASSERT_EQ(read(c.reader, c.name, c.text), LUTLoaderErrorNone) << c.what;
        }
        expectChannels(classic, c.what);
    }
    EXPECT_FLOAT_EQ(channel(0)[1], 1.25f / 1024);
}

// The two spellings of a 1D cube's input domain mean one thing, as the colour-management library reads
// them: bounds of 0 and 1 read as the table, which the library applies alike; other bounds would move
// every input, so both are refused, naming the line and the bounds, rather than applied as 0 to 1.
TEST_F(Lut1DReadersTest, AnInputRangeAndADomainOfOneMeaningReadAlike)
{
    const std::string table = "LUT_1D_SIZE 3\n0 0 0\n0.2 0.3 0.4\n1 1 1\n";
    // Nine numbers are three r g b pixels, so input i belongs to channel i % 3.
    const std::vector<float> inputs = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.1f, 0.6f, 0.9f, 0.3f};
    struct Case
    {
        const char* what;
        std::string range, domain;
        const char* fault; // empty for a table read as 0 to 1
    };
    const Case cases[] = {
        {"0 to 1", "LUT_1D_INPUT_RANGE 0 1\n", "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n", ""},
        {"0 to 2", "LUT_1D_INPUT_RANGE 0 2\n", "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n",
         "this effect reads tables for inputs 0 to 1 only"},
        {"-0.5 to 1", "LUT_1D_INPUT_RANGE -0.5 1\n", "DOMAIN_MIN -0.5 -0.5 -0.5\nDOMAIN_MAX 1 1 1\n",
         "this effect reads tables for inputs 0 to 1 only"},
    };
    // The library's result for the table with no bounds given, the measure of whether bounds
    // change anything.
    const std::vector<float> asUnit = luttest::applyFiles({files.write("unit.cube", table)}, inputs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string range = files.write("range.cube", c.range + table);
        const std::string domain = files.write("domain.cube", c.domain + table);
        const std::vector<float> library = luttest::applyFiles({range}, inputs);
        const std::vector<float> libraryDomain = luttest::applyFiles({domain}, inputs);
        // Checks the premise first: if the library itself told the two spellings apart, asking our
        // reader to treat them alike would prove nothing.
        for (std::size_t i = 0; i < inputs.size(); ++i)
            ASSERT_NEAR(library[i], libraryDomain[i], 1e-6f) << "the library reads the spellings apart";
        for (const std::string& path : {range, domain}) {
            entry = boost::make_shared<LUT1DCacheStore>();
            const LUTLoaderError code = Load1DCUBELut(entry, context.memoryPool.get(), path);
            if (*c.fault == '\0') {
                ASSERT_EQ(code, LUTLoaderErrorNone) << path;
                // Our table, applied as the effect does (linear between entries), is the library's reading.
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    // Entry i stands for input i / (N - 1). For input 0.25 in green, x is 0.5 and
                    // k is 0, so the result lies halfway from 0 to 0.3, at 0.15.
                    const float x = inputs[i] * float(entry->entryCount - 1);
                    // Input 1 gives x = 2 with three entries. Holding k at 1 keeps t[k + 1] inside
                    // the channel, and the fraction of 1 then yields the last entry exactly.
                    const int k = std::min(int(x), entry->entryCount - 2);
                    const float* t = entry->table.get() + int(i % 3) * entry->entryCount;
                    EXPECT_NEAR(t[k] + (x - float(k)) * (t[k + 1] - t[k]), library[i], 1e-5f) << i;
                }
                // The checks below are for refused bounds only.
                continue;
            }
            float worst = 0.0f;
            for (std::size_t i = 0; i < inputs.size(); ++i)
                worst = std::max(worst, std::abs(library[i] - asUnit[i]));
            // Shows that refusing is warranted. With bounds 0 to 2, input 1 falls on the middle
            // entry, so green gives 0.3 where the plain table gives 1.
            ASSERT_GT(worst, 0.05f) << "the bounds do not matter to the library";
            EXPECT_EQ(code, LUTLoaderErrorInvalidFile) << path;
            EXPECT_NE(entry->fault.find(c.fault), std::string::npos) << entry->fault;
            EXPECT_EQ(entry->fault.rfind(path == range ? "line 1 gives the input range" : "line ", 0), 0u)
                << entry->fault;
        }
    }
    // An input range of one number, or of words, is damage, named.
    EXPECT_EQ(read(Load1DCUBELut, "short.cube", "LUT_1D_INPUT_RANGE 0\n" + table), LUTLoaderErrorInvalidFile);
    // entry is the store of the read just above, so the fault belongs to that file.
    EXPECT_EQ(entry->fault.rfind("line 1 gives LUT_1D_INPUT_RANGE with ", 0), 0u) << entry->fault;
    EXPECT_EQ(read(Load1DCUBELut, "words.cube", "LUT_1D_INPUT_RANGE low high\n" + table),
              LUTLoaderErrorInvalidFile);
    // The fault must quote the offending word from the file.
    EXPECT_NE(entry->fault.find("low"), std::string::npos) << entry->fault;
}

// A file saved with a UTF-8 byte-order mark reads as the same file without one.
TEST_F(Lut1DReadersTest, AByteOrderMarkBeforeTheFirstKeywordIsReadPast)
{
    // A hex escape runs on for as long as hex digits follow. The L of the keyword ends it; a
    // keyword starting with A to F, such as DOMAIN_MIN, would need the literal split in two after
    // the mark.
    ASSERT_EQ(read(Load1DCUBELut, "marked.cube", "\xEF\xBB\xBFLUT_1D_SIZE 2\n0 0 0\n1 0.5 0.25\n"),
              LUTLoaderErrorNone)
        << entry->fault;
    expectChannels({{0, 1}, {0, 0.5f}, {0, 0.25f}}, "marked");
    // With two entries the top code is 1, so the codes 0 and 1 are already the table values.
    ASSERT_EQ(read(LoadDiscrete1DLut, "marked.lut", "\xEF\xBB\xBFLUT: 1 2\n0\n1\n"), LUTLoaderErrorNone);
    expectChannels({{0, 1}, {0, 1}, {0, 1}}, "marked discrete");
}

} // namespace
