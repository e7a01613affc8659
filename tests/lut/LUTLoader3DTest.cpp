#include "lut/LUTLoader.h"
#include "lut/TableHold.h"

#include "LutTestFiles.h"
#include "core/ScopedEnvironment.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/LogCapture.h"
#include "imaging/cpu/GradingTestImages.h"
#include "imaging/cpu/LUT3D_Component.h"
#include "support/FileOpenCounter.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace LUTLoader;

namespace {

luttest::Rgb contrast(float r, float g, float b)
{
    const auto s = [](float v) { return 0.5f + 0.9f * (v - 0.5f) * (1.0f + 0.2f * std::fabs(v - 0.5f)); };
    return {s(r), s(g) * 0.95f, s(b)};
}

class LUTLoader3DTest : public ::testing::Test
{
protected:
    // Points of the table that differ from the expected RGB lattice by more than the tolerance, or, for an
    // RGBA table, whose alpha is not 1.
    static int mismatches(const boost::shared_ptr<void>& table, const std::vector<float>& expected, bool rgba,
                          float tolerance = 0.0f)
    {
        const float* t = static_cast<const float*>(table.get());
        const std::size_t stride = rgba ? 4 : 3;
        int bad = 0;
        for (std::size_t p = 0; p < expected.size() / 3; ++p) {
            bool same = !rgba || t[p * stride + 3] == 1.0f;
            for (std::size_t c = 0; c < 3; ++c)
                same = same && std::fabs(t[p * stride + c] - expected[p * 3 + c]) <= tolerance;
            bad += same ? 0 : 1;
        }
        return bad;
    }
    // Pushes every 3D entry out of the table cache.
    void dropEntries()
    {
        for (int i = 0; i < 12; ++i)
            context.demosaicCache->get("filler " + std::to_string(i), 2, false);
    }

    ZarnImageProcessing::Context context{2};
    luttest::LutFiles files;
};

// A lattice file reads the same under a process locale with a decimal comma.
TEST_F(LUTLoader3DTest, LatticesReadTheSameUnderACommaDecimalLocale)
{
    const std::optional<std::locale> comma = luttest::commaDecimalLocale();
    if (!comma)
        GTEST_SKIP() << "no comma-decimal locale is installed";
    const std::string path = files.write("grade.cube", luttest::cube3D(9, luttest::warmGrade));
    const std::vector<float> expected = luttest::applyFiles({path}, luttest::latticeGrid(17));
    boost::shared_ptr<void> table;
    {
        luttest::GlobalLocale const scoped(*comma);
        table = load3DLUT(&context, path, 17, false);
    }
    ASSERT_TRUE(table);
    EXPECT_EQ(mismatches(table, expected, false, 1e-6f), 0);
}

TEST_F(LUTLoader3DTest, LatticesEqualTheLibraryAtEveryGridPoint)
{
    const std::string path = files.write("grade.cube", luttest::cube3D(9, luttest::warmGrade));
    for (unsigned long edge : {2ul, 17ul, 33ul, 65ul}) {
        const std::vector<float> expected = luttest::applyFiles({path}, luttest::latticeGrid(edge));
        for (bool rgba : {false, true}) {
            boost::shared_ptr<void> table = load3DLUT(&context, path, edge, rgba);
            ASSERT_TRUE(table) << edge;
            EXPECT_EQ(mismatches(table, expected, rgba), 0) << "edge " << edge << (rgba ? " RGBA" : " RGB");
            EXPECT_EQ(load3DLUT(&context, path, edge, rgba), table) << edge;
        }
        EXPECT_NE(load3DLUT(&context, path, edge, true), load3DLUT(&context, path, edge, false));
    }
    EXPECT_NE(load3DLUT(&context, path, 17, false), load3DLUT(&context, path, 33, false));
}

TEST_F(LUTLoader3DTest, RefusedRequestsGiveNoTable)
{
    LogCapture log;
    const std::string path = files.write("grade.cube", luttest::cube3D(5, luttest::warmGrade));
    EXPECT_FALSE(load3DLUT(&context, path, 1, false));
    EXPECT_FALSE(load3DLUT(&context, path, 257, true));
    EXPECT_TRUE(load3DLUT(&context, path, 256, false));
    EXPECT_FALSE(load3DLUT(&context, files.path("missing.cube"), 17, false));
    EXPECT_FALSE(load3DLUT(&context, files.folder(), 17, false));
    EXPECT_FALSE(load3DLUT(&context, files.write("junk.cube", "LUT_3D_SIZE 2\n0 0\n"), 17, false));
    // A missing file is not said on every frame that asks for it; a folder and a damaged file are.
    EXPECT_EQ(log.count("Error loading LUT: "), 2);
}

// The library takes a byte-order mark for part of the first keyword and refuses the file: the user is told
// of the mark, not of a size line the file holds.
TEST_F(LUTLoader3DTest, ACubeWithAByteOrderMarkIsRefusedForTheMark)
{
    LogCapture log;
    const std::string marked =
        files.write("marked.cube", "\xEF\xBB\xBF" + luttest::cube3D(2, luttest::warmGrade));
    EXPECT_FALSE(load3DLUT(&context, marked, 2, false));
    EXPECT_EQ(describe3DCubeProblem(marked), "it starts with a byte-order mark, which a 3D LUT file may not "
                                             "hold: save it as plain text without one");
    EXPECT_EQ(log.count("' is refused: it starts with a byte-order mark"), 1);
    // A damaged file with a mark is told its damage.
    EXPECT_EQ(describe3DCubeProblem(files.write("junk.cube", "\xEF\xBB\xBFLUT_3D_SIZE 2\n0 0\n")),
              "line 2 holds only 2 numbers where an entry's three numbers belong");
}

// Found by the LUT fuzz target: the library loops for ever on a metadata block that never ends, in a file of
// any name. Such a file is refused before the library sees it; one whose block ends still loads.
TEST_F(LUTLoader3DTest, MetadataBlockWithoutEndIsRefusedBeforeTheLibraryReadsIt)
{
    const std::string lattice =
        "\n2\n0 1\n0 1\n2\n0 1\n0 1\n2\n0 1\n0 1\n\n2 2 2\n0 0.0 0\n1 0.0 0\n0 0.5 0\n"
        "1 0.5 0\n0 0.0 1\n1 0.0 1\n0 0.5 1\n1 0.5 1\n";
    const std::string found = "CSPLUTV100\n3D\n\nBEGIN METADATA\nramp\nEND MEYADATA\n" + lattice;
    struct Case
    {
        const char* name;
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {"found.csp", found, false},
        {"found.cube", found, false},
        {"lower.csp", "csplutv100\n3D\n\n  begin metadata\nramp\n" + lattice, false},
        {"closed.csp", "CSPLUTV100\n3D\n\nBEGIN METADATA\nramp\n  end metadata\n" + lattice, true},
    };
    LogCapture log;
    for (const Case& c : cases) {
        const std::string path = files.write(c.name, c.text);
        EXPECT_EQ(static_cast<bool>(load3DLUT(&context, path, 2, false)), c.loads) << c.name;
        EXPECT_EQ(static_cast<bool>(combineLUTs(&context, {{path, "", 0}}, false)), c.loads) << c.name;
    }
    // Said once for each refused file: the chain asks again of a file already refused.
    EXPECT_EQ(log.count("it opens a BEGIN METADATA block that no END METADATA line closes"), 3);
}

// A file too large for any 3D LUT is refused by its size unopened, one with a line longer than any LUT's is
// read no further than that line, and one the library fails on is read once: each is then answered unread,
// at every edge, for the chain, and from another context, until the file changes. The large files are
// sparse: "LUT_3D_SIZE 2" and then a line of zero bytes.
TEST_F(LUTLoader3DTest, RefusedFilesAreReadAtMostOnceWhileUnchanged)
{
    const std::string good = luttest::cube3D(2, luttest::warmGrade);
    const std::string goodCsp = "CSPLUTV100\n3D\n\n2\n0 1\n0 1\n2\n0 1\n0 1\n2\n0 1\n0 1\n\n2 2 2\n0 0.0 0\n"
                                "1 0.0 0\n0 0.5 0\n1 0.5 0\n0 0.0 1\n1 0.0 1\n0 0.5 1\n1 0.5 1\n";
    const std::string title4097 = "TITLE \"" + std::string(4089, 'a') + "\"\n" + good;
    struct Case
    {
        const char* name;
        std::string text;
        unsigned long long sparseSize; // 0: the text as it stands
        std::string fault;
        int opens; // by the first request; -1: as often as the library tries its formats on it
        std::string mended;
    };
    const Case cases[] = {
        {"huge.cube", "LUT_3D_SIZE 2\n", 300ull * 1024 * 1024,
         "the file is 300.0 MB; files over 64.0 MB are not read", 0, good},
        {"longline.cube", "LUT_3D_SIZE 2\n", 2ull * 1024 * 1024,
         "line 2 is longer than 4 KB, longer than any line of a LUT file", 1, good},
        {"title.cube", title4097, 0, "line 1 is longer than 4 KB, longer than any line of a LUT file", 1,
         good},
        {"longline.csp", "CSPLUTV100\n3D\n", 2ull * 1024 * 1024,
         "line 3 is longer than 4 KB, longer than any line of a LUT file", 1, goodCsp},
        {"junk.cube", "LUT_3D_SIZE 2\n0 0\n", 0,
         "line 2 holds only 2 numbers where an entry's three numbers belong", -1, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::string path = files.write(c.name, c.text);
        if (c.sparseSize)
            std::filesystem::resize_file(path, c.sparseSize);
        pellix::test::FileOpenCounter counter(path);
        ASSERT_TRUE(counter.watching());
        const long long before = pellix::test::bytesReadByProcess();
        std::string fault;
        EXPECT_FALSE(load3DLUT(&context, path, 17, false, &fault));
        EXPECT_EQ(fault, c.fault);
        const int opens = counter.opens();
        if (c.opens >= 0) {
            EXPECT_EQ(opens, c.opens);
        }
        // Nothing near the long line is held or read.
        EXPECT_LT(pellix::test::bytesReadByProcess() - before, 256 * 1024);
        ZarnImageProcessing::Context other{2};
        for (int frame = 0; frame < 20; ++frame) {
            EXPECT_FALSE(
                load3DLUT(frame % 2 ? &context : &other, path, frame % 3 ? 17 : 33, frame % 4 == 0, &fault));
            EXPECT_EQ(fault, c.fault);
        }
        const std::string good2 = files.write("good2.cube", good);
        EXPECT_FALSE(combineLUTs(&context, {{good2, "", 0}, {path, "", 0}}, false));
        EXPECT_EQ(counter.opens(), opens);
        EXPECT_EQ(log.count(c.fault), 1) << "the refusal is said once";
        // Mended, the file is read again.
        files.write(c.name, c.mended);
        EXPECT_TRUE(load3DLUT(&context, path, 17, false));
    }
    // A line of exactly the limit is a line like any other.
    const std::string title4096 = "TITLE \"" + std::string(4088, 'a') + "\"\n" + good;
    EXPECT_TRUE(load3DLUT(&context, files.write("title4096.cube", title4096), 17, false));
}

// A cube of edge 2 whose numbers all take eight characters, so that a revision keeps its size: red scaled.
std::string fixedWidthCube(const char* red)
{
    std::string text = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                text += std::string(r ? red : "0.000000") + (g ? " 1.000000" : " 0.000000") +
                        (b ? " 1.000000\n" : " 0.000000\n");
    return text;
}

// A table stands while its file is unchanged. A file revised in place (even with its size and modification
// time put back) or replaced by another moved over its name is read again, while a graph that holds the old
// table keeps it; a file moved away keeps the table read last, so that the later frames of a render have the
// look its first frames had.
TEST_F(LUTLoader3DTest, ARevisedFileIsReadAgainAndOneMovedAwayKeepsTheTableReadLast)
{
    const std::string path = files.write("grade.cube", fixedWidthCube("0.500000"));
    const std::vector<float> grid = luttest::latticeGrid(17);
    const std::vector<float> half = luttest::applyFiles({path}, grid);
    const boost::shared_ptr<void> first = load3DLUT(&context, path, 17, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(load3DLUT(&context, path, 17, false), first);

    const auto written = std::filesystem::last_write_time(path);
    files.write("grade.cube", fixedWidthCube("0.250000"));
    std::filesystem::last_write_time(path, written);
    const std::vector<float> quarter = luttest::applyFiles({path}, grid);
    const boost::shared_ptr<void> revised = load3DLUT(&context, path, 17, false);
    ASSERT_TRUE(revised);
    EXPECT_EQ(mismatches(revised, quarter, false), 0);
    EXPECT_EQ(mismatches(first, half, false), 0) << "a graph's table changed under it";

    const std::string other = files.write("other.cube", luttest::cube3D(9, contrast));
    const std::vector<float> contrasted = luttest::applyFiles({other}, grid);
    std::filesystem::rename(other, path);
    const boost::shared_ptr<void> replaced = load3DLUT(&context, path, 17, false);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(mismatches(replaced, contrasted, false), 0);

    std::filesystem::rename(path, files.path("moved.cube"));
    std::string fault;
    EXPECT_EQ(load3DLUT(&context, path, 17, false, &fault), replaced);
    EXPECT_EQ(fault, "");
    // A file that was never read and is not there gives nothing.
    EXPECT_FALSE(load3DLUT(&context, path, 33, false, &fault));
    EXPECT_EQ(fault, "the file does not exist");
}

TEST_F(LUTLoader3DTest, ComponentFedTheTableMatchesTheLibrary)
{
    const std::string path = files.write("grade.cube", luttest::cube3D(17, luttest::warmGrade));
    auto component = boost::make_shared<ZarnImageProcessing::LUT3D_Component>(&context);
    component->setup(load3DLUT(&context, path, 17, false), 17);
    std::vector<unsigned short> samples;
    std::vector<float> normalised;
    for (int i = 0; i < 64 * 64 * 3; ++i) {
        const auto code = static_cast<unsigned short>((i * 40503u) % 65536u);
        samples.push_back(code);
        normalised.push_back(code / 65535.0f);
    }
    // The component interpolates trilinearly, so it is measured against the library's linear mode.
    const std::vector<float> expected = luttest::applyFiles({path}, normalised, luttest::OCIO::INTERP_LINEAR);
    auto out = gradingtest::run(*component,
                                gradingtest::image(ZarnImageProcessing::PixelType_RB6I, 64, 64, samples));
    ASSERT_TRUE(out);
    const std::vector<unsigned short> got = gradingtest::samplesOf<unsigned short>(*out);
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<int>(std::clamp(expected[i], 0.0f, 1.0f) * 65535.0f) -
                                         static_cast<int>(got[i])));
    EXPECT_LE(worst, 1);
}

class LUTChainTest : public LUTLoader3DTest
{
protected:
    LUTChainTest() { environment.set("TMPDIR", QByteArray::fromStdString(bakeFolder.folder())); }

    bool bakeFolderIsEmpty() const
    {
        return QDir(QString::fromStdString(bakeFolder.folder()))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
            .isEmpty();
    }

    luttest::LutFiles bakeFolder;
    ScopedEnvironment environment;
};

TEST_F(LUTChainTest, TwoCubesBakeOnceIntoOneLattice)
{
    LogCapture log;
    const std::string a = files.write("a.cube", luttest::cube3D(17, luttest::warmGrade));
    const std::string b = files.write("b.cube", luttest::cube3D(9, contrast));
    const std::vector<LUTListElement> chain = {{a, "", 0}, {b, "", 0}};
    const std::vector<float> expected = luttest::applyFiles({a, b}, luttest::latticeGrid(32));
    for (bool rgba : {false, true}) {
        boost::shared_ptr<void> table = combineLUTs(&context, chain, rgba);
        ASSERT_TRUE(table);
        EXPECT_EQ(mismatches(table, expected, rgba, 1.0f / 4095), 0) << rgba;
        EXPECT_EQ(combineLUTs(&context, chain, rgba), table);
        EXPECT_TRUE(bakeFolderIsEmpty());
    }
    EXPECT_EQ(log.count("Baking LUT chain '" + a + b + "'"), 2);
    // A member revised: the chain is baked again with what it now holds; moved away, the chain keeps it.
    files.write("b.cube", luttest::cube3D(9, luttest::warmGrade));
    const std::vector<float> revised = luttest::applyFiles({a, b}, luttest::latticeGrid(32));
    const boost::shared_ptr<void> rebaked = combineLUTs(&context, chain, false);
    ASSERT_TRUE(rebaked);
    EXPECT_EQ(mismatches(rebaked, revised, false, 1.0f / 4095), 0);
    EXPECT_EQ(log.count("Baking LUT chain"), 3);
    std::filesystem::rename(b, files.path("moved.cube"));
    EXPECT_EQ(combineLUTs(&context, chain, false), rebaked);
    EXPECT_EQ(log.count("Baking LUT chain"), 3);
}

TEST_F(LUTChainTest, CdlMemberAppliesItsCorrection)
{
    const std::string a = files.write("a.cube", luttest::cube3D(17, luttest::warmGrade));
    const std::string cdl = files.write(
        "look.cdl", "<ColorDecisionList><ColorDecision><ColorCorrection id=\"warm\"><SOPNode>"
                    "<Slope>0.8 0.9 1.1</Slope><Offset>0.02 0 -0.01</Offset><Power>1 1.2 0.9</Power>"
                    "</SOPNode></ColorCorrection></ColorDecision></ColorDecisionList>");
    boost::shared_ptr<void> table = combineLUTs(&context, {{cdl, "warm", 1}, {a, "", 0}, {a, "", 7}}, false);
    ASSERT_TRUE(table);
    luttest::OCIO::ClearAllCaches();
    auto group = luttest::OCIO::GroupTransform::Create();
    group->appendTransform(luttest::OCIO::CDLTransform::CreateFromFile(cdl.c_str(), "warm"));
    auto file = luttest::OCIO::FileTransform::Create();
    file->setSrc(a.c_str());
    group->appendTransform(file);
    std::vector<float> expected = luttest::latticeGrid(32);
    luttest::OCIO::PackedImageDesc image(expected.data(), 32 * 32 * 32, 1, 3);
    luttest::OCIO::Config::Create()->getProcessor(group)->getDefaultCPUProcessor()->apply(image);
    EXPECT_EQ(mismatches(table, expected, false, 1.0f / 4095), 0);
    EXPECT_TRUE(bakeFolderIsEmpty());
}

TEST_F(LUTChainTest, MissingMemberGivesNoTableAndIsTriedAgain)
{
    LogCapture log;
    const std::string a = files.write("a.cube", luttest::cube3D(9, luttest::warmGrade));
    const std::string b = files.path("b.cube");
    const std::vector<LUTListElement> chain = {{a, "", 0}, {b, "", 0}};
    // Not said on every frame: the graph builder leaves a member that is not there out of its chain.
    EXPECT_FALSE(combineLUTs(&context, chain, false));
    EXPECT_FALSE(combineLUTs(&context, chain, false));
    EXPECT_EQ(log.count("Error combinding CDLs and/or LUTs: "), 0);
    files.write("b.cube", luttest::cube3D(9, contrast));
    EXPECT_TRUE(combineLUTs(&context, chain, false));
    EXPECT_EQ(log.count("Error combinding CDLs and/or LUTs: "), 0);
    EXPECT_TRUE(bakeFolderIsEmpty());
}

TEST_F(LUTChainTest, MemberTheLibraryCannotReadGivesNoTable)
{
    LogCapture log;
    const std::string a = files.write("a.cube", luttest::cube3D(9, luttest::warmGrade));
    const std::string junk = files.write("junk.cube", "LUT_3D_SIZE 2\n0 0\n");
    EXPECT_FALSE(combineLUTs(&context, {{a, "", 0}, {junk, "", 0}}, true));
    EXPECT_EQ(log.count("Error combinding CDLs and/or LUTs: "), 1);
    EXPECT_FALSE(combineLUTs(&context, {{a, "", 5}}, true));
    EXPECT_TRUE(bakeFolderIsEmpty());
}

// Identity tables as the library's formats write them; `bad`, when given, stands for every red entry above
// one half.
std::string spi3d(int m, const char* bad = nullptr)
{
    std::ostringstream text;
    text << "SPILUT 1.0\n3 3\n" << m << " " << m << " " << m << "\n";
    for (int r = 0; r < m; ++r)
        for (int g = 0; g < m; ++g)
            for (int b = 0; b < m; ++b) {
                const float s = 1.0f / float(m - 1);
                text << r << " " << g << " " << b << " ";
                if (bad && r * s > 0.5f)
                    text << bad;
                else
                    text << r * s;
                text << " " << g * s << " " << b * s << "\n";
            }
    return text.str();
}

std::string csp(int m, const char* prelut, const char* bad = nullptr)
{
    std::ostringstream text;
    text << "CSPLUTV100\n3D\n\n";
    for (int c = 0; c < 3; ++c)
        text << "2\n" << prelut << "\n0 1\n";
    text << "\n" << m << " " << m << " " << m << "\n";
    for (int b = 0; b < m; ++b)
        for (int g = 0; g < m; ++g)
            for (int r = 0; r < m; ++r) {
                const float s = 1.0f / float(m - 1);
                if (bad && r * s > 0.5f)
                    text << bad;
                else
                    text << r * s;
                text << " " << g * s << " " << b * s << "\n";
            }
    return text.str();
}

std::string spi1d(const char* from, const char* bad = nullptr)
{
    std::ostringstream text;
    text << "Version 1\nFrom " << from << "\nLength 17\nComponents 1\n{\n";
    for (int i = 0; i < 17; ++i) {
        if (bad && i > 8)
            text << bad << "\n";
        else
            text << i / 16.0f << "\n";
    }
    return text.str() + "}\n";
}

// A CLF matrix, with a red offset when one is given.
std::string clfMatrix(const char* first, const char* offset = nullptr)
{
    const std::string off = offset ? std::string(" ") + offset : std::string();
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProcessList id=\"a\" compCLFversion=\"3\">\n"
               "<Matrix inBitDepth=\"32f\" outBitDepth=\"32f\">\n<Array dim=\"3 ") +
           (offset ? "4" : "3") + "\">\n" + first + " 0 0" + off + "\n0 0.9 0" + (offset ? " 0" : "") +
           "\n0 0.1 1" + (offset ? " 0" : "") + "\n</Array>\n</Matrix>\n</ProcessList>\n";
}

// The library keeps a NaN or infinite value of any format it reads as it stands and renders it as 0 or the
// largest float, and a domain of no width as black: each is refused by name on every road a 3D LUT takes
// (the render's check, the table cache of the viewer and the window, a chain, a render's held tables); the
// same files without the fault load as the library applies them.
TEST_F(LUTChainTest, NonFiniteValuesAreRefusedInEveryFormatTheLibraryReads)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* reason; // empty: it loads
    };
    const Case cases[] = {
        {"identity.spi3d", spi3d(17), ""},
        {"nan.spi3d", spi3d(17, "nan"), "its 3D table holds a NaN at the red, green, blue point 9 0 0"},
        {"inf.spi3d", spi3d(17, "inf"),
         "its 3D table holds an infinite number at the red, green, blue point 9 0 0"},
        {"identity.csp", csp(17, "0 1"), ""},
        {"nan.csp", csp(17, "0 1", "nan"), "its 3D table holds a NaN"},
        {"flat.csp", csp(17, "0.5 0.5"), "its input domain has no width"},
        {"identity.spi1d", spi1d("0 1"), ""},
        {"nan.spi1d", spi1d("0 1", "nan"), "its 1D table holds a NaN at entry 10 of 17"},
        {"flat.spi1d", spi1d("0.5 0.5"), "its input domain has no width"},
        {"matrix.clf", clfMatrix("0.8"), ""},
        {"nan.clf", clfMatrix("nan"), "its matrix holds a NaN"},
        {"inf.clf", clfMatrix("0.8", "inf"), "its matrix's offset holds an infinite number"},
    };
    LogCapture log;
    const std::string good = files.write("good.cube", luttest::cube3D(9, luttest::warmGrade));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files.write(c.name, c.text);
        const bool loads = std::string(c.reason).empty();
        const std::string said = describe3DLUTProblem(path, 17);
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(said.empty(), loads) << said;
        std::string fault;
        dropEntries();
        const boost::shared_ptr<void> table = load3DLUT(&context, path, 17, false, &fault);
        EXPECT_EQ(bool(table), loads);
        EXPECT_EQ(fault, said);
        EXPECT_EQ(bool(combineLUTs(&context, {{good, "", 0}, {path, "", 0}}, false)), loads);
        TableHold hold(&context);
        EXPECT_EQ(hold.check3DLUT(path, 33), said);
        EXPECT_EQ(bool(hold.load3DLUT(path, 33, true)), loads);
        if (loads) {
            ASSERT_TRUE(table);
            EXPECT_EQ(mismatches(table, luttest::applyFiles({path}, luttest::latticeGrid(17)), false, 1e-6f),
                      0);
        } else {
            EXPECT_EQ(log.count("'" + path + "' is refused: " + said), 1) << "said once while unchanged";
        }
    }
}

// A document of an XML format whose elements nest past what any LUT holds, or which declares entities, is
// refused for that before the library reads it (which would warn on every level), by the 3D reading and
// by a chain's CDL member alike.
TEST_F(LUTChainTest, DeepOrEntityLadenXmlIsRefusedBeforeTheLibraryReadsIt)
{
    std::string deep = "<?xml version=\"1.0\"?>\n<ProcessList id=\"a\" compCLFversion=\"3\">";
    for (int i = 0; i < 20000; ++i)
        deep += "<Description>";
    const std::string entities = "<?xml version=\"1.0\"?>\n<!DOCTYPE p [<!ENTITY a \"aaaaaaaa\"><!ENTITY b "
                                 "\"&a;&a;&a;&a;&a;&a;\">]>\n<ProcessList id=\"a\" compCLFversion=\"3\">"
                                 "<Description>&b;&b;</Description>" +
                                 clfMatrix("0.8").substr(clfMatrix("0.8").find("<Matrix"));
    struct Case
    {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"deep.clf", deep, "its XML is not read: elements nest deeper than 256 levels"},
        {"entities.clf", entities, "its XML is not read: entity declarations are not read"},
        {"deep.ctf", deep, "its XML is not read: elements nest deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::string path = files.write(c.name, c.text);
        EXPECT_EQ(describe3DLUTProblem(path, 17), c.reason);
        std::string fault;
        EXPECT_FALSE(load3DLUT(&context, path, 17, false, &fault));
        EXPECT_EQ(fault, c.reason);
        EXPECT_EQ(log.count("' is refused: " + std::string(c.reason)), 1);
    }
    std::string deepCdl = "<ColorDecisionList><ColorDecision><ColorCorrection id=\"warm\">";
    for (int i = 0; i < 20000; ++i)
        deepCdl += "<Description>";
    LogCapture log;
    const std::string cdl = files.write("deep.cdl", deepCdl);
    EXPECT_FALSE(combineLUTs(&context, {{cdl, "warm", 1}}, false));
    EXPECT_EQ(
        log.count("'" + cdl + "' is refused: its XML is not read: elements nest deeper than 256 levels"), 1);
}

} // namespace
