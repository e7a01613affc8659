#include "imaging/cpu/StillImageFile.h"

#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace ZarnImageProcessing;

TEST(StillImageFileTest, OnlyAbsoluteRegularStillsReachTheLibraryWithTheirCoder)
{
    pellix::test::TempDir dir;
    pellix::test::writeStill(dir.file("a_0001.tif"), 4, 2, 0);
    pellix::test::writeStill(dir.file("a_0001.dpx"), 4, 2, 0);
    std::ofstream(dir.file("fake.png")) << "x";
    std::filesystem::create_directory(dir.file("folder.tif"));
    std::filesystem::copy_file(dir.file("a_0001.dpx"), dir.file("UPPER.DPX"));

    EXPECT_EQ(StillImageFile::readName(dir.file("a_0001.tif")), "TIFF:" + dir.file("a_0001.tif"));
    EXPECT_EQ(StillImageFile::readName(dir.file("UPPER.DPX")), "DPX:" + dir.file("UPPER.DPX"));
    for (std::string const& refused :
         {std::string("a_0001.tif"), std::string("|touch " + dir.file("pwned") + ".tif"),
          dir.file("fake.png"), dir.file("folder.tif"), dir.file("missing.tif"),
          "dpx:" + dir.file("a_0001.dpx"), std::string("/") + std::string(5000, 'a') + ".tif"}) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(StillImageFile::readName(refused).empty());
        StillImageFile file;
        EXPECT_FALSE(file.read(refused));
        EXPECT_FALSE(file.reason().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));

    // A DPX file named .tif is read by the TIFF coder, which refuses it.
    std::filesystem::copy_file(dir.file("a_0001.dpx"), dir.file("disguised.tif"));
    StillImageFile disguised;
    EXPECT_FALSE(disguised.read(dir.file("disguised.tif")));
}

TEST(StillImageFileTest, DpxHeaderGivesRateAndTimeCode)
{
    pellix::test::TempDir dir;
    pellix::test::writeStill(dir.file("s_0001.dpx"), 8, 4, 0,
                             {{"DPX:mp.frame.rate", "25"}, {"DPX:tv.time.code", "01:00:00:00"}});
    StillImageFile file;
    ASSERT_TRUE(file.read(dir.file("s_0001.dpx"))) << file.reason() << " " << file.description();
    EXPECT_EQ(file.columns(), 8ul);
    EXPECT_EQ(file.rows(), 4ul);
    StillSequenceFrameRate const rate = dpxFrameRate(file.attribute("DPX:mp.frame.rate"));
    EXPECT_EQ(rate.numerator, 25025u);
    EXPECT_EQ(rate.denominator, 1001u);
    EXPECT_EQ(rate.rate, 25.0);
    EXPECT_EQ(file.attribute("DPX:tv.time.code"), "01:00:00:00");
    EXPECT_TRUE(file.attribute("DPX:not.there").empty());
}

// An RGBA TIFF of associated alpha, as a compositing package writes one by default: the frame is its colour
// samples as stored, its picture over black. It was divided by its alpha, its colour doubled and clipped at
// white.
TEST(StillImageFileTest, AnRgbaTiffOfAssociatedAlphaGivesItsStoredColourSamples)
{
    pellix::test::TempDir dir;
    std::string const path = dir.file("associated.tif");
    std::string const command =
        "oiiotool --pattern constant:color=0.1,0.3,0.6,0.5 8x4 4 -d uint16 -o '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    StillImageFile file;
    ASSERT_TRUE(file.read(path)) << file.reason() << " " << file.description();
    std::vector<std::uint16_t> samples(8 * 4 * 3);
    ASSERT_TRUE(file.dispatch(8, 4, "RGB", true, samples.data(), samples.size() * 2));
    for (std::size_t i = 0; i < samples.size(); i += 3) {
        EXPECT_NEAR(samples[i], 0.1 * 65535, 1) << i;
        EXPECT_NEAR(samples[i + 1], 0.3 * 65535, 1) << i;
        EXPECT_NEAR(samples[i + 2], 0.6 * 65535, 1) << i;
    }
}

// Signed-integer TIFFs as a compositing package writes them are refused by name, header read or whole: the
// library reads their samples as unsigned, a frame at half its brightness; unsigned ones read.
TEST(StillImageFileTest, ASignedIntegerTiffIsRefusedByName)
{
    pellix::test::TempDir dir;
    for (char const* type : {"int16", "int32", "int8", "uint16", "uint8"}) {
        SCOPED_TRACE(type);
        std::string const path = dir.file(std::string(type) + ".tif");
        std::string const command = std::string("oiiotool --pattern constant:color=0.25,0.5,0.75 8x4 3 -d ") +
                                    type + " -o '" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        bool const signedSamples = type[0] == 'i';
        for (bool header : {true, false}) {
            StillImageFile file;
            EXPECT_EQ(header ? file.readHeader(path) : file.read(path), !signedSamples)
                << file.reason() << " " << file.description();
            if (signedSamples) {
                EXPECT_EQ(file.reason(), "Unsupported TIFF");
                EXPECT_EQ(file.description(), "its samples are signed integers, which are not read");
            }
        }
    }
}

// Floating-point TIFFs as a compositing package writes them (32-bit and half floats, in strips and in
// tiles, interleaved and in planes, RGB and grey): the float samples are the file's own, scene light above 1
// and values below 0 included; an integer TIFF gives its samples over 0 to 1. The library's own reading
// stops a float file's samples at 0 and 1.
TEST(StillImageFileTest, FloatSamplesOfAFloatTiffAreTheFilesOwn)
{
    pellix::test::TempDir dir;
    struct Case
    {
        char const* name;
        char const* options;
        char const* colour;
        int channels;
        float expected[3];
    } const cases[] = {
        {"float.tif", "-d float", "4,8,-0.5", 3, {4.0f, 8.0f, -0.5f}},
        {"half.tif", "-d half --attrib tiff:half 1", "4,8,-0.5", 3, {4.0f, 8.0f, -0.5f}},
        {"tiled.tif", "-d float --tile 16 16", "2.5,0.25,-0.125", 3, {2.5f, 0.25f, -0.125f}},
        {"planes.tif", "-d float --planarconfig separate", "3,0.5,1.5", 3, {3.0f, 0.5f, 1.5f}},
        {"grey.tif", "-d float", "6", 1, {6.0f, 6.0f, 6.0f}},
        {"rgba.tif", "-d float", "1.5,0.5,0.25,1", 4, {1.5f, 0.5f, 0.25f}},
        {"integer.tif", "-d uint16", "0.25,0.5,0.75", 3, {0.25f, 0.5f, 0.75f}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = dir.file(c.name);
        std::string const command = std::string("oiiotool --pattern constant:color=") + c.colour + " 40x20 " +
                                    std::to_string(c.channels) + " " + c.options + " -o '" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        StillImageFile file;
        ASSERT_TRUE(file.read(path)) << file.reason() << " " << file.description();
        std::vector<float> samples(40 * 20 * 3, -99.0f);
        ASSERT_TRUE(file.dispatchFloat(40, 20, samples.data(), samples.size()))
            << file.reason() << " " << file.description();
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_NEAR(samples[i], c.expected[i % 3], 1e-4) << i;
    }
}

TEST(StillImageFileTest, DpxFrameRateRange)
{
    struct Row
    {
        char const* text;
        std::uint64_t numerator;
    };
    Row const rows[] = {{"24", 24024},  {"23.976", 24000}, {"1", 1001},     {"1000", 1001000}, {"", 24000},
                        {"0", 24000},   {"0.5", 24000},    {"-25", 24000},  {"1000.5", 24000}, {"nan", 24000},
                        {"inf", 24000}, {"abc", 24000},    {"1e300", 24000}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        StillSequenceFrameRate const rate = dpxFrameRate(row.text);
        EXPECT_EQ(rate.numerator, row.numerator);
        EXPECT_EQ(rate.denominator, 1001u);
        EXPECT_TRUE(std::isfinite(rate.rate));
    }
}
