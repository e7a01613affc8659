// .cube LUT files: reading, writing, lookups and the handle registry.
#include "k7q/CubeLut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

struct LutFolder
{
    fs::path path;
    LutFolder()
    {
        char tmpl[] = "/tmp/k7qlut-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~LutFolder() { fs::remove_all(path); }
};

} // namespace

TEST(CubeLutTest, WriteThenReadGivesTheSameTable)
{
    LutFolder dir;
    k7q::CubeLut lut(5, "warm");
    lut.at(4, 0, 0) = {0.9f, 0.1f, 0.05f};
    lut.at(1, 2, 3) = {0.3f, 0.4f, 0.6f};
    std::string error;
    ASSERT_TRUE(lut.save((dir.path / "a.cube").string(), error)) << error;
    EXPECT_FALSE(fs::exists(dir.path / "a.cube.part"));
    auto back = k7q::CubeLut::load((dir.path / "a.cube").string(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->edge(), 5);
    EXPECT_EQ(back->title(), "warm");
    for (int b = 0; b < 5; ++b)
        for (int g = 0; g < 5; ++g)
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(back->at(r, g, b)[c], lut.at(r, g, b)[c], 1e-6);
}

// Under a process locale with a decimal comma (as a user's environment sets it) the file is written with
// points and read back the same.
TEST(CubeLutTest, NumbersKeepTheirPointUnderACommaLocale)
{
    std::locale comma;
    try {
        comma = std::locale("de_DE.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no comma-decimal locale is installed";
    }
    LutFolder dir;
    k7q::CubeLut lut(2, "warm");
    lut.at(1, 0, 0) = {0.9f, 0.125f, 0.05f};
    std::string error;
    std::string text;
    std::shared_ptr<k7q::CubeLut> back;
    {
        std::locale const previous = std::locale::global(comma);
        const bool saved = lut.save((dir.path / "a.cube").string(), error);
        back = k7q::CubeLut::load((dir.path / "a.cube").string(), error);
        std::locale::global(previous);
        ASSERT_TRUE(saved) << error;
    }
    std::ifstream in(dir.path / "a.cube");
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    EXPECT_NE(text.find("0.9000000 0.1250000 0.0500000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DOMAIN_MAX 1 1 1\n"), std::string::npos) << text;
    ASSERT_TRUE(back) << error;
    EXPECT_NEAR(back->at(1, 0, 0)[1], 0.125f, 1e-7);
}

// Data lines as other programs write them: signs, exponents, bare points, tabs, carriage returns and
// words after the three numbers; each reads as the number it spells.
TEST(CubeLutTest, DataLinesInTheFormsOtherProgramsWrite)
{
    std::string error;
    auto lut = k7q::CubeLut::parse("# from a grading tool\r\nTITLE \"mixed\"\r\nLUT_3D_SIZE 2\r\n"
                                   "0 0 0\r\n"
                                   "+1.0 -0.0 .5\r\n"
                                   "\t0.000000e+00\t1E0\t2.5e-1\r\n"
                                   "1 1 0 # no blue\r\n"
                                   "  0.125   0.25 0.375  \r\n"
                                   "1.0 0.0 1.0\r\n"
                                   "0 1 1\r\n"
                                   "1 1 1\r\n",
                                   error);
    ASSERT_TRUE(lut) << error;
    const k7q::Vec3 want[] = {{0, 0, 0},  {1, 0, 0.5f},           {0, 1, 0.25f}, {1, 1, 0},
                              {0.125f, 0.25f, 0.375f}, {1, 0, 1}, {0, 1, 1},     {1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(lut->at(i & 1, (i >> 1) & 1, i >> 2)[c], want[i][c]) << i << " " << c;

    const std::string table =
        "LUT_3D_SIZE 2\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n1 1 0\r\n0 0 1\r\n1 0 1\r\n0 1 1\r\n1 1 1\r\n";
    for (const std::string lead : {"", "# made elsewhere\r\n", "TITLE \"t\"\r\n"})
        EXPECT_TRUE(k7q::CubeLut::parse("\xEF\xBB\xBF" + lead + table, error))
            << "after a byte order mark: " << error;

    for (const char* bad : {"1,0,0", "1 0", "1 0 x", "1 0x0 0", "0 nan 0", "1e99 0 0", "- 0 0", "++1 0 0"}) {
        const std::string text =
            std::string("LUT_3D_SIZE 2\n") + bad + "\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n";
        EXPECT_FALSE(k7q::CubeLut::parse(text, error)) << bad;
        EXPECT_EQ(error, "bad data on line 2") << bad;
    }
}

TEST(CubeLutTest, IdentityLookupsAndDomain)
{
    std::string error;
    auto lut = k7q::CubeLut::parse("LUT_3D_SIZE 2\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n"
                                   "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n",
                                   error);
    ASSERT_TRUE(lut) << error;
    const k7q::Vec3 v = lut->sample({1.0f, 0.5f, 3.0f});
    EXPECT_NEAR(v[0], 0.5f, 1e-6);
    EXPECT_NEAR(v[1], 0.25f, 1e-6);
    EXPECT_NEAR(v[2], 1.0f, 1e-6); // clamped to the domain
}

// A range given once for all channels, as some programs write it, is the domain of the table.
TEST(CubeLutTest, AnInputRangeIsTheDomainOfEveryChannel)
{
    std::string error;
    auto lut = k7q::CubeLut::parse("LUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0 2\n"
                                   "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n",
                                   error);
    ASSERT_TRUE(lut) << error;
    EXPECT_EQ(lut->domainMin(), (k7q::Vec3{0, 0, 0}));
    EXPECT_EQ(lut->domainMax(), (k7q::Vec3{2, 2, 2}));
    const k7q::Vec3 v = lut->sample({1.0f, 0.5f, 2.0f});
    EXPECT_NEAR(v[0], 0.5f, 1e-6);
    EXPECT_NEAR(v[1], 0.25f, 1e-6);
    EXPECT_NEAR(v[2], 1.0f, 1e-6);
    EXPECT_FALSE(k7q::CubeLut::parse("LUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0\n", error));
    EXPECT_EQ(error, "bad LUT_3D_INPUT_RANGE on line 2");
}

TEST(CubeLutTest, MalformedFilesAreRefusedWithAReason)
{
    const std::string cases[] = {
        "",                                                   // no size
        "LUT_3D_SIZE 1\n0 0 0\n",                             // too small
        "LUT_3D_SIZE 100000\n",                               // too large
        "LUT_1D_SIZE 4\n0 0 0\n",                             // 1D
        "LUT_3D_SIZE 2\n0 0 0\n",                             // too few entries
        "LUT_3D_SIZE 2\n" + std::string(9, '\n') + "x y z\n", // not numbers
        "0 0 0\nLUT_3D_SIZE 2\n",                             // data before size
        "LUT_3D_SIZE 2\nDOMAIN_MIN 1 1 1\nDOMAIN_MAX 1 1 1\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 "
        "0\n0 0 0\n",
        "LUT_3D_SIZE 2\nBOGUS 1\n",
    };
    for (const std::string& text : cases) {
        std::string error;
        EXPECT_FALSE(k7q::CubeLut::parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    auto many = k7q::CubeLut::parse("LUT_3D_SIZE 2\n" + std::string(9, ' ') + std::string(9 * 6, '0'), error);
    EXPECT_FALSE(many);
}

// A second line of megabytes, as a broken export leaves it (sparse here: zero bytes), is refused at that
// line, without the file being read to its end; a title of exactly the limit is a line like any other.
TEST(CubeLutTest, ALineLongerThanAnyCubesIsRefusedThere)
{
    LutFolder dir;
    const std::string path = (dir.path / "long.cube").string();
    std::ofstream(path) << "LUT_3D_SIZE 2\n";
    fs::resize_file(path, 64ull * 1024 * 1024);
    std::string error;
    EXPECT_FALSE(k7q::CubeLut::load(path, error));
    EXPECT_EQ(error, "line 2 is longer than 4 KB, longer than any line of a cube");

    const std::string titled = (dir.path / "titled.cube").string();
    std::ofstream(titled) << "TITLE \"" << std::string(4088, 'a') << "\"\nLUT_3D_SIZE 2\n"
                          << "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    auto const lut = k7q::CubeLut::load(titled, error);
    ASSERT_TRUE(lut) << error;
    EXPECT_EQ(lut->title(), std::string(4088, 'a'));
}

TEST(CubeLutTest, RegistryInternsByPathAndModificationTime)
{
    LutFolder dir;
    const std::string path = (dir.path / "l.cube").string();
    std::string error;
    ASSERT_TRUE(k7q::CubeLut(3).save(path, error));
    k7q::LutRegistry registry;
    const k7q::CubeLut* a = registry.load(path, error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(registry.load(path, error), a);
    EXPECT_TRUE(registry.contains(a));
    // A changed file is a new LUT; the old handle stays valid for whoever still holds it.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    const k7q::CubeLut* b = registry.load(path, error);
    EXPECT_NE(a, b);
    EXPECT_TRUE(registry.contains(a));
    EXPECT_EQ(a->edge(), 3);
    EXPECT_FALSE(registry.load((dir.path / "missing.cube").string(), error));
    registry.clear();
    EXPECT_FALSE(registry.contains(b));
}
