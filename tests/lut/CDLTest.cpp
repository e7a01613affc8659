/*
 * Tests reading and writing of ASC CDL colour corrections: loadCDL() fills a store of corrections
 * keyed by id, and CDLSaver writes one correction to a file. Small helpers build the XML text, the
 * fixture writes it into a folder of test files and loads it, and the tests then look at the
 * store, the returned code, the reason and the log. Saved files are read back both by loadCDL()
 * and by OpenColorIO as an independent judge. The remaining tests make saves fail and check that
 * the old file survives.
 */
#include "lut/CDLSaver.h"
#include "lut/LUTLoader.h"

#include "LutTestFiles.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/LogCapture.h"
#include "support/FailingDisk.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>

using namespace LUTLoader;
using ZarnImageProcessing::CDLCacheStore;
using ZarnImageProcessing::CDLColorCorrection;

namespace {

// Attributes are pasted straight after the tag name, so they must bring their own leading space,
// as in ' id="x"'. Nothing is escaped, which lets the tests put broken content in as well.
std::string correction(const std::string& attributes, const std::string& body = "")
{
    return "<ColorCorrection" + attributes + ">" + body + "</ColorCorrection>";
}

// Wraps each correction in its own ColorDecision, under a root with an XML declaration and the
// namespace.
std::string decisionList(const std::vector<std::string>& corrections)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ColorDecisionList xmlns=\"urn:ASC:CDL:v1.01\">\n";
    for (const std::string& c : corrections)
        text += "  <ColorDecision>\n    " + c + "\n  </ColorDecision>\n";
    return text + "</ColorDecisionList>\n";
}

// Leaves out the XML declaration, the namespace and the ColorDecision level, so the tests built on
// it also show that the reader accepts a collection without them.
std::string collection(const std::vector<std::string>& corrections)
{
    std::string text = "<ColorCorrectionCollection>\n";
    for (const std::string& c : corrections)
        text += "  " + c + "\n";
    return text + "</ColorCorrectionCollection>\n";
}

// Writes all three number elements even for empty strings; sop("", "", "") therefore gives
// elements that are present but without text, which is a different case from absent ones.
std::string sop(const std::string& slope, const std::string& offset, const std::string& power,
                const std::string& description = "")
{
    return "<SOPNode><Description>" + description + "</Description><Slope>" + slope + "</Slope><Offset>" +
           offset + "</Offset><Power>" + power + "</Power></SOPNode>";
}

class CDLTest : public ::testing::Test
{
protected:
    // The store is dropped first, so that what a test finds afterwards comes from this load and
    // not from an earlier one.
    LUTLoaderError load(const std::string& name, const std::string& text)
    {
        store.reset();
        return loadCDL(store, files.write(name, text));
    }
    // Needs a loaded store, as the pointer is not checked. The ids come in the order in which the
    // store iterates, which the collection test expects to be sorted and not the order of the
    // file.
    std::vector<std::string> ids() const
    {
        std::vector<std::string> result;
        for (const auto& [id, c] : store->corrections)
            result.push_back(id);
        return result;
    }
    // EXPECT_FLOAT_EQ allows a few units in the last place, so a parsed 1.1 may differ from the
    // literal 1.1f by rounding alone.
    static void expectTriple(const float* got, std::array<float, 3> want, const char* what)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(got[c], want[c]) << what << " " << c;
    }
    // The grade that changes nothing: multiply by 1, add 0, raise to the power 1, keep the
    // saturation. A correction has these values wherever the file gives none.
    static void expectNeutral(const CDLColorCorrection& c, const char* what)
    {
        expectTriple(c.slope, {1, 1, 1}, what);
        expectTriple(c.offset, {0, 0, 0}, what);
        expectTriple(c.power, {1, 1, 1}, what);
        EXPECT_FLOAT_EQ(c.saturation, 1.0f) << what;
    }

    luttest::LutFiles files;
    boost::shared_ptr<CDLCacheStore> store;
};

TEST_F(CDLTest, DecisionListReadsItsCorrections)
{
    // The first correction has runs of spaces in its description, which come back trimmed and
    // squeezed to one. The second has its numbers on separate lines, no Power, and a Description
    // outside the SOPNode, which is not taken as the correction's description.
    const std::string text = decisionList(
        {correction(" id=\"shot 1\"", sop("1.1 1.0 0.9", "-0.05 0 0.01", "1 1.2 0.8", "  warm   look ") +
                                          "<SATNode><Saturation>0.85</Saturation></SATNode>"),
         correction(" id=\"shot 2\"",
                    "<SOPNode><Slope>\n  2\n  3\n  4\n</Slope></SOPNode><Description>x</Description>")});
    // The same text under both names shows that the case of the extension does not matter.
    for (const char* name : {"a.cdl", "b.CDL"}) {
        ASSERT_EQ(load(name, text), LUTLoaderErrorNone) << name;
        // Stops here without a store, as ids() and the lookups below would go through a null
        // pointer.
        ASSERT_TRUE(store && store->loaded);
        ASSERT_EQ(ids(), (std::vector<std::string>{"shot 1", "shot 2"}));
        const CDLColorCorrection& first = store->corrections.at("shot 1");
        expectTriple(first.slope, {1.1f, 1.0f, 0.9f}, "slope");
        expectTriple(first.offset, {-0.05f, 0, 0.01f}, "offset");
        expectTriple(first.power, {1, 1.2f, 0.8f}, "power");
        EXPECT_FLOAT_EQ(first.saturation, 0.85f);
        EXPECT_EQ(first.description, "warm look");
        const CDLColorCorrection& second = store->corrections.at("shot 2");
        expectTriple(second.slope, {2, 3, 4}, "slope on separate lines");
        expectTriple(second.power, {1, 1, 1}, "absent power");
        EXPECT_EQ(second.description, "");
    }
}

TEST_F(CDLTest, CollectionIsListedById)
{
    // The ids are out of order on purpose, and the reference element between them must be passed
    // over: it adds no entry "z" and does not make the load fail.
    const std::string text = collection({correction(" id=\"b\""), correction(" id=\"a\""),
                                         "<ColorCorrectionRef ref=\"z\"/>", correction(" id=\"c\"")});
    for (const char* name : {"a.ccc", "b.CCC"}) {
        ASSERT_EQ(load(name, text), LUTLoaderErrorNone);
        EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c"}));
        expectNeutral(store->corrections.at("a"), "no nodes");
        EXPECT_EQ(store->corrections.at("a").description, "");
    }
    // The same valid text is refused under these names, so the extension decides whether a file is
    // read at all.
    EXPECT_EQ(load("look.xml", text), LUTLoaderErrorUnsupportedFileType);
    EXPECT_EQ(load("look", text), LUTLoaderErrorUnsupportedFileType);
}

TEST_F(CDLTest, CorrectionsWithoutIdGetNewIdsOnEveryLoad)
{
    const std::string text = decisionList({correction(""), correction("")});
    ASSERT_EQ(load("a.cdl", text), LUTLoaderErrorNone);
    const std::vector<std::string> first = ids();
    ASSERT_EQ(load("a.cdl", text), LUTLoaderErrorNone);
    const std::vector<std::string> second = ids();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // Generated ids are "cc" and at least four digits, and none from the first load turns up in
    // the second. They therefore cannot be kept as a lasting reference to a correction in a file.
    for (const std::string& id : first) {
        EXPECT_TRUE(std::regex_match(id, std::regex("cc[0-9]{4,}"))) << id;
        EXPECT_EQ(std::count(second.begin(), second.end(), id), 0) << id;
    }
}

// Editors write the saturation node as "SATNode" or as "SatNode"; both carry the grade, and the correction
// read applies as the colour-management library applies the file.
TEST_F(CDLTest, SaturationIsReadUnderEitherSpellingOfItsNode)
{
    namespace OCIO = luttest::OCIO;
    for (const char* node : {"SATNode", "SatNode"}) {
        SCOPED_TRACE(node);
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<ColorCorrectionCollection xmlns=\"urn:ASC:CDL:v1.01\">\n"
                                             "  <ColorCorrection id=\"shot1\">\n"
                                             "    <SOPNode>\n"
                                             "      <Slope>1.1 1.0 0.9</Slope>\n"
                                             "      <Offset>0.01 0.0 -0.01</Offset>\n"
                                             "      <Power>1.2 1.0 0.8</Power>\n"
                                             "    </SOPNode>\n"
                                             "    <") +
                                 node + ">\n      <Saturation>0.5</Saturation>\n    </" + node +
                                 ">\n  </ColorCorrection>\n</ColorCorrectionCollection>\n";
        ASSERT_EQ(load("grade.ccc", text), LUTLoaderErrorNone);
        const CDLColorCorrection& read = store->corrections.at("shot1");
        EXPECT_FLOAT_EQ(read.saturation, 0.5f);

        // Two RGB pixels. One copy goes through the numbers that loadCDL() read, the other through
        // the file as OpenColorIO reads it, so a node that either side skipped would show as a
        // difference in colour.
        std::vector<float> ours{0.8f, 0.4f, 0.2f, 0.1f, 0.5f, 0.9f};
        std::vector<float> theirs = ours;
        OCIO::CDLTransformRcPtr cdl = OCIO::CDLTransform::Create();
        // The setters take doubles while the store holds floats, so the values are widened one by
        // one.
        const double slope[3] = {read.slope[0], read.slope[1], read.slope[2]};
        const double offset[3] = {read.offset[0], read.offset[1], read.offset[2]};
        const double power[3] = {read.power[0], read.power[1], read.power[2]};
        cdl->setSlope(slope);
        cdl->setOffset(offset);
        cdl->setPower(power);
        cdl->setSat(read.saturation);
        OCIO::FileTransformRcPtr file = OCIO::FileTransform::Create();
        file->setSrc(files.path("grade.ccc").c_str());
        file->setCCCId("shot1");
        // Both rounds write to the same path, and the library caches files it has read. Without
        // this the second round could be compared with the first round's text.
        OCIO::ClearAllCaches();
        const OCIO::ConstConfigRcPtr config = OCIO::Config::Create();
        // The descriptor only points at the vector, as 2 pixels by 1 row with 3 channels, and
        // apply() works in place, so the results land in ours and theirs.
        OCIO::PackedImageDesc mine(ours.data(), 2, 1, 3);
        config->getProcessor(cdl)->getDefaultCPUProcessor()->apply(mine);
        OCIO::PackedImageDesc library(theirs.data(), 2, 1, 3);
        config->getProcessor(file)->getDefaultCPUProcessor()->apply(library);
        for (std::size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(ours[i], theirs[i], 1e-5f) << i;
    }
}

// Numbers that cannot be read are refused with the field and the value as the file holds them; only an
// element without text keeps its default.
TEST_F(CDLTest, MalformedNumbersRefuseTheFileNamingTheFieldAndTheValue)
{
    // Too few numbers, too many, trailing letters and commas all get the same message. "nan 1"
    // belongs here because it is two numbers, so the count is refused before the question of
    // finite values comes up.
    const std::vector<std::string> bad = {"1 2",   "1 2 3 4", "1 2 x",      "1 2 3x",
                                          "1 2,3", "nan 1",   "1.5,1.0,0.5"};
    for (const std::string& triple : bad) {
        SCOPED_TRACE(triple);
        for (const char* field : {"Slope", "Offset", "Power"}) {
            LogCapture log;
            // Only the field under test is in the node; the others are absent and keep their
            // defaults, so the message can concern no other field.
            const std::string body =
                "<SOPNode><" + std::string(field) + ">" + triple + "</" + field + "></SOPNode>";
            std::string reason;
            store.reset();
            EXPECT_EQ(
                loadCDL(store, files.write("a.cdl", decisionList({correction(" id=\"x\"", body)})), reason),
                LUTLoaderErrorInvalidFile);
            // A refused file leaves no store behind, not even one without corrections.
            EXPECT_FALSE(store);
            const std::string expected =
                std::string(field) + " \"" + triple + "\": three numbers separated by spaces are needed";
            // The reason and the log line share their middle part but name the correction
            // differently: in brackets at the end with double quotes for the caller, in front with
            // single quotes in the log.
            EXPECT_EQ(reason, expected + " (ColorCorrection \"x\")");
            EXPECT_EQ(log.count("Error loading cdl xml. ColorCorrection 'x': " + expected + "."), 1);
        }
    }
    // Saturation takes exactly one number, so a second number or a trailing letter is refused just
    // like a word.
    for (const char* word : {"lots", "1 2", "0.5x"}) {
        std::string reason;
        store.reset();
        const std::string body =
            sop("1.5 1 0.5", "0 0 0", "1 1 1") + "<SATNode><Saturation>" + word + "</Saturation></SATNode>";
        EXPECT_EQ(loadCDL(store, files.write("a.ccc", collection({correction(" id=\"x\"", body)})), reason),
                  LUTLoaderErrorInvalidFile);
        EXPECT_EQ(reason,
                  "Saturation \"" + std::string(word) + "\": a number is needed (ColorCorrection \"x\")");
    }
    ASSERT_EQ(
        load("a.cdl", decisionList({correction(
                          " id=\"x\"", sop("", "", "") + "<SATNode><Saturation></Saturation></SATNode>")})),
        LUTLoaderErrorNone);
    expectNeutral(store->corrections.at("x"), "empty elements");
}

// Numbers no grade can apply are refused, never read as a neutral grade that looks loaded: each names
// the value in the log, and the file gives no store.
TEST_F(CDLTest, ValuesNotFiniteOrOutOfRangeRefuseTheFile)
{
    // The four texts go into one correction; named says which of them has to be refused, and why
    // is the end of the expected message.
    struct Case
    {
        std::string slope, offset, power, saturation;
        const char* named;
        const char* why;
    };
    // The range is that of float, not double: 1e60, 1e308 and 1e39 fit a double but exceed the
    // float maximum of about 3.4e38, and 1e309 fits neither. Infinity and NaN count as not finite
    // whatever their sign, so "-INF" and "-nan" are not reported as below 0. Slope and saturation
    // may be 0, power may not, and offset has no lower bound here.
    const std::vector<Case> cases = {
        {"nan 1 1", "0 0 0", "1 1 1", "1", "Slope", "the numbers must be finite"},
        {"1 inf 1", "0 0 0", "1 1 1", "1", "Slope", "the numbers must be finite"},
        {"1 1 -0.5", "0 0 0", "1 1 1", "1", "Slope", "the numbers must not be below 0"},
        {"1 1 1", "0 1e309 0", "1 1 1", "1", "Offset", "the numbers are out of range"},
        {"1 1 1", "0 -1E400 0", "1 1 1", "1", "Offset", "the numbers are out of range"},
        {"1 1 1", "-INF 0 0", "1 1 1", "1", "Offset", "the numbers must be finite"},
        {"1 1 1", "0 0 0", "1 0 1", "1", "Power", "the numbers must be above 0"},
        {"1 1 1", "0 0 0", "-1 1 1", "1", "Power", "the numbers must be above 0"},
        {"1 1 1", "0 0 0", "1 1 nan", "1", "Power", "the numbers must be finite"},
        {"1 1 1", "0 0 0", "1 1 1", "inf", "Saturation", "the number must be finite"},
        {"1 1 1", "0 0 0", "1 1 1", "-0.1", "Saturation", "the number must not be below 0"},
        {"1e60 1 1", "0 0 0", "1 1 1", "1", "Slope", "the numbers are out of range"},
        {"1e308 1 1", "0 0 0", "1 1 1", "1", "Slope", "the numbers are out of range"},
        {"1 1 1", "0 0 0", "1 1 1", "1e39", "Saturation", "the number is out of range"},
        {"1 1 1", "0 0 0", "1 1 1", "-nan", "Saturation", "the number must be finite"},
        {"1 1 1", "0 0 0", "1 1 1", "Infinity", "Saturation", "the number must be finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slope + " / " + c.offset + " / " + c.power + " / " + c.saturation);
        LogCapture log;
        const std::string body = sop(c.slope, c.offset, c.power) + "<SATNode><Saturation>" + c.saturation +
                                 "</Saturation></SATNode>";
        std::string reason;
        store.reset();
        EXPECT_EQ(loadCDL(store, files.write("a.cdl", decisionList({correction(" id=\"x\"", body)})), reason),
                  LUTLoaderErrorInvalidFile);
        EXPECT_FALSE(store);
        const std::string named = c.named;
        // The message quotes the whole text of the element and not just the number at fault: for
        // the slope "1 inf 1" it shows all three.
        const std::string value = named == "Slope"    ? c.slope
                                  : named == "Offset" ? c.offset
                                  : named == "Power"  ? c.power
                                                      : c.saturation;
        const std::string expected = named + " \"" + value + "\": " + c.why;
        EXPECT_EQ(reason, expected + " (ColorCorrection \"x\")");
        EXPECT_EQ(log.count("Error loading cdl xml. ColorCorrection 'x': " + expected + "."), 1);
    }
    // Zero is a slope, an offset and a saturation; a correction without values keeps its neutral grade.
    ASSERT_EQ(load("a.ccc",
                   collection({correction(" id=\"z\"", sop("0 0 0", "0 0 0", "1 1 1") +
                                                           "<SatNode><Saturation>0</Saturation></SatNode>"),
                               correction(" id=\"n\"")})),
              LUTLoaderErrorNone);
    // A zero saturation has to come back as 0, not be mistaken for a missing value and replaced by
    // 1.
    EXPECT_FLOAT_EQ(store->corrections.at("z").saturation, 0.0f);
    expectNeutral(store->corrections.at("n"), "n");
}

TEST_F(CDLTest, BrokenFilesGiveTheirCodesAndMessages)
{
    // One capture spans the whole loop, so each expected message must belong to a single case; the
    // same text from two cases would be counted twice.
    LogCapture log;
    struct Case
    {
        const char* what;
        std::string text;
        LUTLoaderError code;
        std::string message;
    };
    // Every text is written to bad.cdl, yet the collections report "ccc xml": the root element,
    // not the extension, decides how the content is read. That root must match exactly, in case
    // and in length, as the two near misses show.
    const std::vector<Case> cases = {
        {"empty id", decisionList({correction(" id=\"\"")}), LUTLoaderErrorInvalidFile,
         "Error loading cdl xml, All ASC ColorCorrections must specify an 'id' value."},
        {"empty id in a collection", collection({correction(" id=\"\"")}), LUTLoaderErrorInvalidFile,
         "Error loading ccc xml, All ASC ColorCorrections must specify an 'id' value."},
        {"duplicate id", collection({correction(" id=\"twice\""), correction(" id=\"twice\"")}),
         LUTLoaderErrorInvalidFile,
         "Error loading ccc xml. All ASC ColorCorrections must specify a unique 'id' value. Duplicate "
         "elements with 'twice' found."},
        {"root in other case", "<colordecisionlist/>", LUTLoaderErrorInvalidFile,
         "Unrecognized top level element colordecisionlist"},
        {"root with a letter added", "<ColorDecisionLists/>", LUTLoaderErrorInvalidFile,
         "Unrecognized top level element ColorDecisionLists"},
        {"no element", "<!-- none -->", LUTLoaderErrorInvalidFile, "'. Please confirm the xml is valid."},
        {"parse error", "<ColorDecisionList>\n<ColorDecision>\n</ColorDecisionList>",
         LUTLoaderErrorInvalidFile, ", character 1)"},
        {"empty file", "", LUTLoaderErrorInvalidFile, ""},
    };
    for (const Case& c : cases) {
        store.reset();
        EXPECT_EQ(load("bad.cdl", c.text), c.code) << c.what;
        EXPECT_FALSE(store) << c.what;
        // A case with an empty message checks only the code and the missing store.
        if (!c.message.empty()) {
            EXPECT_EQ(log.count(c.message), 1) << c.what;
        }
    }
    // Counted over the whole loop: four of the eight cases log this opening with the path.
    EXPECT_EQ(log.count("Error loading CDL xml from file '" + files.path("bad.cdl") + "'. "), 4);
    // A path with nothing there and a path that is a folder get different codes, so a caller can
    // tell a missing file from one of the wrong kind.
    EXPECT_EQ(loadCDL(store, files.path("missing.cdl")), LUTLoaderErrorFileDoesNotExist);
    EXPECT_EQ(loadCDL(store, files.folder()), LUTLoaderErrorUnsupportedFileType);
    EXPECT_FALSE(store);
}

TEST_F(CDLTest, OnlyRegularFilesOfAtMost16MiBAreRead)
{
    LogCapture log;
    // Opening a FIFO for reading normally blocks until someone opens it for writing. The kind of
    // file therefore has to be found out before the open, or this test would hang.
    const std::string fifo = files.path("pipe.cdl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadCDL(store, fifo), LUTLoaderErrorUnsupportedFileType);
    // Sparse: refused by its size, the file takes no room and is not read.
    const std::string big = files.write("big.ccc", collection({correction(" id=\"a\"")}));
    // 300 x 1024 x 1024 is 314572800 bytes, which the message gives as 300.0 MB, so its MB stands
    // for 1024 x 1024 bytes. The content before the growth is a valid collection, so only the size
    // can be the cause.
    std::filesystem::resize_file(big, 300ull * 1024 * 1024);
    std::string reason;
    EXPECT_EQ(loadCDL(store, big, reason), LUTLoaderErrorInvalidFile);
    EXPECT_EQ(reason, "the file is 300.0 MB; files over 16.0 MB are not read");
    EXPECT_EQ(log.count("files over 16.0 MB are not read"), 1);
    EXPECT_FALSE(store);
}

TEST_F(CDLTest, Utf16FileIsRead)
{
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                             collection({correction(" id=\"wide\"", sop("0.5 0.5 0.5", "0 0 0", "1 1 1"))});
    // The byte order mark FE FF announces big-endian, so in the loop below the zero byte comes
    // before each character. This widening is right for ASCII text only.
    std::string utf16 = "\xFE\xFF";
    for (char c : utf8)
        utf16 += std::string{'\0', c};
    ASSERT_EQ(load("wide.ccc", utf16), LUTLoaderErrorNone);
    expectTriple(store->corrections.at("wide").slope, {0.5f, 0.5f, 0.5f}, "slope");
}

// Compared byte for byte with the saved file, so the indentation, the five decimals, the empty
// Description and the final newline all count. The id has to equal the base name of the file that
// the test saves to.
const char* const kNeutralText = R"(<?xml version="1.0" encoding="UTF-8"?>
<ColorDecisionList xmlns="urn:ASC:CDL:v1.01">
    <ColorDecision>
        <ColorCorrection id="neutral">
            <SOPNode>
                <Description></Description>
                <Slope>1.00000 1.00000 1.00000</Slope>
                <Offset>0.00000 0.00000 0.00000</Offset>
                <Power>1.00000 1.00000 1.00000</Power>
            </SOPNode>
            <SATNode>
                <Saturation>1.00000</Saturation>
            </SATNode>
        </ColorCorrection>
    </ColorDecision>
</ColorDecisionList>
)";

// The marker keeps a file that is missing or cannot be opened from passing as an empty one, and it
// makes a failed comparison explain itself.
std::string contents(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return file.readAll().toStdString();
}

TEST_F(CDLTest, NeutralCorrectionSavesToTheStandardText)
{
    const std::string path = files.path("neutral.cdl");
    CDLSaver saver;
    ASSERT_TRUE(saver.saveCDL(CDLColorCorrection(), QString::fromStdString(path)));
    EXPECT_EQ(contents(path), kNeutralText);
    ASSERT_EQ(loadCDL(store, path), LUTLoaderErrorNone);
    ASSERT_EQ(store->corrections.size(), 1u);
    // Named after the file it was written to.
    EXPECT_EQ(store->corrections.begin()->first, "neutral");
    expectNeutral(store->corrections.begin()->second, "read back");
}

// What the colour-management library reads from a CDL file: slope, offset, power and saturation.
std::array<double, 10> readByTheLibrary(const std::string& path, const std::string& id)
{
    namespace OCIO = luttest::OCIO;
    // Looks the correction up by path and id and hands back ten numbers: slope at 0 to 2, offset
    // at 3 to 5, power at 6 to 8 and saturation at 9.
    OCIO::FileTransformRcPtr file = OCIO::FileTransform::Create();
    file->setSrc(path.c_str());
    // Found by the id it was saved with.
    file->setCCCId(id.c_str());
    // A path may be saved to again between calls, and a cached reading would hide the new
    // contents.
    OCIO::ClearAllCaches();
    OCIO::ConstGroupTransformRcPtr group = OCIO::Config::Create()->getProcessor(file)->createGroupTransform();
    std::array<double, 10> values{};
    for (int i = 0; i < group->getNumTransforms(); ++i) {
        // The group may hold transforms of other kinds; the cast gives null for those and the loop
        // moves on to the next.
        auto const cdl = OCIO::DynamicPtrCast<const OCIO::CDLTransform>(group->getTransform(i));
        if (!cdl)
            continue;
        cdl->getSlope(values.data());
        cdl->getOffset(values.data() + 3);
        cdl->getPower(values.data() + 6);
        values[9] = cdl->getSat();
        return values;
    }
    // Marks the test as failed but lets it go on, with ten zeros as the result.
    ADD_FAILURE() << "no CDL transform in " << path;
    return values;
}

// Our reader and the colour-management library read the saved file back with the same five decimals.
TEST_F(CDLTest, GradedCorrectionReadsBackWithFiveDecimals)
{
    CDLColorCorrection graded;
    // The angle brackets and the ampersand have to be escaped on writing and restored on reading;
    // unescaped they would break the XML.
    graded.description = "night <exterior> & rain";
    const float slope[3] = {1.234567f, 0.5f, 2.0f};
    // Too small for five decimals: 0.000004 is written as 0.00000 and reads back as 0. The slope
    // 1.234567 is likewise rounded up to 1.23457.
    const float offset[3] = {-0.05f, 0.000004f, 0.1f};
    const float power[3] = {0.9f, 1.1f, 1.0f};
    std::copy(slope, slope + 3, graded.slope);
    std::copy(offset, offset + 3, graded.offset);
    std::copy(power, power + 3, graded.power);
    graded.saturation = 0.75f;
    const std::string path = files.path("graded.cdl");
    CDLSaver saver;
    ASSERT_TRUE(saver.saveCDL(graded, QString::fromStdString(path)));
    EXPECT_NE(contents(path).find("<Offset>-0.05000 0.00000 0.10000</Offset>"), std::string::npos);
    ASSERT_EQ(loadCDL(store, path), LUTLoaderErrorNone);
    ASSERT_EQ(store->corrections.size(), 1u);
    EXPECT_EQ(store->corrections.begin()->first, "graded");
    const CDLColorCorrection& back = store->corrections.begin()->second;
    EXPECT_EQ(back.description, graded.description);
    expectTriple(back.slope, {1.23457f, 0.5f, 2.0f}, "slope");
    expectTriple(back.offset, {-0.05f, 0.0f, 0.1f}, "offset");
    EXPECT_FLOAT_EQ(back.saturation, 0.75f);
    const std::array<double, 10> library = readByTheLibrary(path, "graded");
    // The rounded values, in the order that readByTheLibrary() returns them.
    const double written[10] = {1.23457, 0.5, 2.0, -0.05, 0.0, 0.1, 0.9, 1.1, 1.0, 0.75};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(library[i], written[i], 1e-6) << i;
}

// Every saved correction carries an id that the readers find it by, the same at every reading: its own, or
// the file's base name when it has none.
TEST_F(CDLTest, ASavedCorrectionIsFoundByTheSameIdAtEveryReading)
{
    // A correction's own id wins over the file name. Without one, only the last extension is cut
    // off: "reel.2 take.cdl" gives "reel.2 take", not "reel".
    const struct
    {
        const char* id;
        const char* file;
        const char* expected;
    } cases[] = {
        {"shot_010", "look.cdl", "shot_010"},
        {"", "night exterior.cdl", "night exterior"},
        {"", "reel.2 take.cdl", "reel.2 take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CDLColorCorrection graded;
        graded.id = c.id;
        graded.slope[1] = 1.5f;
        const std::string path = files.path(c.file);
        ASSERT_TRUE(CDLSaver().saveCDL(graded, QString::fromStdString(path)));
        // Two readings, because a correction saved without any id would get a newly generated one
        // at each load and could not be found again.
        for (int reading = 0; reading < 2; ++reading) {
            ASSERT_EQ(loadCDL(store, path), LUTLoaderErrorNone);
            ASSERT_EQ(store->corrections.size(), 1u);
            EXPECT_EQ(store->corrections.begin()->first, c.expected) << "reading " << reading;
        }
        // Index 1 is the green slope, the one value changed above, so this also shows that the
        // library found this correction by the id.
        EXPECT_NEAR(readByTheLibrary(path, c.expected)[1], 1.5, 1e-6);
    }
}

// A value that is not finite would be written as "nan" or "inf", which other tools refuse and our reader
// takes as neutral: nothing is written, and the log names the value and the file.
TEST_F(CDLTest, ValuesThatAreNotFiniteWriteNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case spoils one value of an otherwise neutral correction; field is the name that the
    // log has to give it.
    struct Case
    {
        const char* field;
        std::function<void(CDLColorCorrection&)> spoil;
    };
    const Case cases[] = {
        {"slope red", [&](CDLColorCorrection& c) { c.slope[0] = nan; }},
        {"offset green", [&](CDLColorCorrection& c) { c.offset[1] = inf; }},
        {"power blue", [&](CDLColorCorrection& c) { c.power[2] = -inf; }},
        {"saturation", [&](CDLColorCorrection& c) { c.saturation = nan; }},
    };
    // All four cases save over this same file, so it has to come through each refusal unchanged.
    const std::string path = files.write("old.cdl", "old contents");
    for (const Case& c : cases) {
        LogCapture log;
        CDLColorCorrection spoiled;
        c.spoil(spoiled);
        EXPECT_FALSE(CDLSaver().saveCDL(spoiled, QString::fromStdString(path))) << c.field;
        EXPECT_EQ(contents(path), "old contents") << c.field;
        EXPECT_EQ(log.count("Error saving CDL file '" + path + "': the " + c.field +
                            " value is not a finite number"),
                  1)
            << c.field;
        // The second save goes to a path where nothing exists yet: a refusal must not leave an
        // empty or half-written file there.
        const std::string fresh = files.path(std::string("fresh ") + c.field + ".cdl");
        EXPECT_FALSE(CDLSaver().saveCDL(spoiled, QString::fromStdString(fresh)));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(fresh))) << c.field;
    }
    // Just old.cdl remains, so no refused save left a listed file beside it.
    EXPECT_EQ(QDir(QString::fromStdString(files.folder())).entryList(QDir::Files).size(), 1);
}

TEST_F(CDLTest, FailedSaveKeepsTheOldFile)
{
    LogCapture log;
    CDLSaver saver;
    // The folder is not created for the caller; the save fails, and the log names the path once.
    const std::string missing = files.path("no such folder/look.cdl");
    EXPECT_FALSE(saver.saveCDL(CDLColorCorrection(), QString::fromStdString(missing)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
    EXPECT_EQ(log.count(missing), 1);

    const std::string path = files.write("old.cdl", "old contents");
    // A file-size limit makes the writes fail with EFBIG, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards. The neutral document is several hundred bytes long, so 64 bytes cannot
    // hold it.
    small.rlim_cur = 64;
    // By default SIGXFSZ ends the process when the limit is passed. Ignoring it turns the event
    // into a write error that the saver can report.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here and checked after the limit is lifted, because the limit
    // holds for the whole process and would also cut off other files written meanwhile, such as a
    // test log.
    const bool saved_ok = saver.saveCDL(CDLColorCorrection(), QString::fromStdString(path));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(contents(path), "old contents");
    // The count also catches a partly written temporary file left beside the old one.
    EXPECT_EQ(QDir(QString::fromStdString(files.folder())).entryList(QDir::Files).size(), 1);
}

TEST(CDLSaverOnFailingDisk, EverySizeOfDocumentFailsAndKeepsTheOldFile)
{
    using pellix::test::FailingDisk;
    // A short document reaches the disk in one write that falls short; a long one fails part-way.
    for (std::size_t const description : {std::size_t(0), std::size_t(40000)}) {
        // Each length is tried on both kinds of failing disk, four runs in all, since a limit on
        // the file and a full file system can make a write fail at different points.
        for (FailingDisk kind : {FailingDisk::FileSizeLimit, FailingDisk::FullTmpfs}) {
            SCOPED_TRACE(description);
            SCOPED_TRACE(kind == FailingDisk::FullTmpfs ? "in a full tmpfs" : "under a size limit");
            CDLColorCorrection cdl;
            cdl.description = std::string(description, 'd');
            pellix::test::TempDir dir;
            // The save runs inside the helper, and its outcome comes back as a code, so the checks
            // are made out here.
            int const code = pellix::test::runOnFailingDisk(kind, dir.path(), [&] {
                return pellix::test::failedSaveKeepsOld(
                    kind, dir.path(), "old contents",
                    [&](QString const& path) { return CDLSaver().saveCDL(cdl, path); });
            });
            // Skips this combination only; the other runs of the loop still take place.
            if (code == 77)
                continue; // no rights to mount a private tmpfs
            EXPECT_EQ(code, pellix::test::SaveHeld);
        }
    }
}

} // namespace
