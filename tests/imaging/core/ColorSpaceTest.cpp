/*
 * Checks the colour-space helpers: packing a conversion into one integer, turning names and labels
 * into enum values, the transfer and YCbCr or LAB maths, and channel order by pixel type. The
 * maths works in place on three floats, so the tests keep a second array to compare with. The
 * logging test puts a sink of its own into the shared Logger and takes it out before reading what
 * it caught.
 */
#include "imaging/core/ColorSpace.h"
#include "core/LogSink.h"
#include "core/Logger.h"
#include "imaging/core/PixelType.h"

#include <Imath/half.h>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <mutex>

using namespace pixel;

TEST(ColorSpaceTest, ConversionCodePacksFourBytes)
{
    const ColorSpace src{ColorSpaceGamut::ZARNGAMUT, ColorSpaceGamma::ZARNLOG};
    const ColorSpace dst{ColorSpaceGamut::REC709, ColorSpaceGamma::REC709};
    const std::uint32_t code = colorSpaceConversionCode(src, dst);
    // The four enum values fill one byte each from the lowest up, giving 0x05040907; a value above
    // 255 would spill into its neighbour.
    EXPECT_EQ(code, 7u | (9u << 8) | (4u << 16) | (5u << 24));
    EXPECT_EQ(getSrcColorSpace(code), src);
    EXPECT_EQ(getDstColorSpace(code), dst);
    // Equal spaces give 0 instead of their packed values, so 0 stands for no conversion and cannot
    // be unpacked to the space it came from.
    EXPECT_EQ(colorSpaceConversionCode(src, src), 0u);
}

TEST(ColorSpaceTest, NamesAndLabels)
{
    EXPECT_EQ((ColorSpace{ColorSpaceGamut::SRGB, ColorSpaceGamma::SRGB}.name()), "gmtSRGB_gamSRGB");
    // A part that is NONE drops out together with its separator.
    EXPECT_EQ((ColorSpace{ColorSpaceGamut::NONE, ColorSpaceGamma::REC709}.name()), "gamREC709");
    EXPECT_EQ(ColorSpace{}.name(), "");
    EXPECT_EQ(gamut_enum("DCI-P3"), ColorSpaceGamut::DCI_P3);
    EXPECT_EQ(gamma_enum("LIMITED_CONTRAST6"), ColorSpaceGamma::LIMITED_CONTRAST6);
    EXPECT_EQ(gamma_enum("linear"), ColorSpaceGamma::NONE);
    EXPECT_EQ(getGamma("sRGB"), ColorSpaceGamma::SRGB);
    EXPECT_EQ(getGamma("Gamma 2.2"), ColorSpaceGamma::GAMMA22);
    EXPECT_EQ(getGamut("sRGB"), ColorSpaceGamut::SRGB);
    // Labels are matched by case, and one that is not known gives NONE, not an error.
    EXPECT_EQ(getGamut("srgb"), ColorSpaceGamut::NONE);
    EXPECT_EQ(getGamut("P3"), ColorSpaceGamut::DCI_P3);
    EXPECT_EQ(getGamma("ZarnLog"), ColorSpaceGamma::ZARNLOG);
}

namespace {
struct CapturingSink : LogSink
{
    void log(int, const char* line, const char*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The text is copied, so it can still be read after the call that logged it has returned.
        lines.emplace_back(line);
    }
    void flush() override {}
    std::mutex mutex;
    std::vector<std::string> lines;
};
} // namespace

TEST(ColorSpaceTest, NullNamesAreRefusedAndLogged)
{
    auto sink = boost::make_shared<CapturingSink>();
    Logger::Instance().addSink(sink);
    EXPECT_EQ(gamut_enum(nullptr), ColorSpaceGamut::NONE);
    EXPECT_EQ(gamma_enum(nullptr), ColorSpaceGamma::NONE);
    // This removes every sink of the shared Logger, not just this one. With it gone, the lines can
    // be read without the lock.
    Logger::Instance().removeAllSinks();
    ASSERT_EQ(sink->lines.size(), 2u);
    EXPECT_NE(sink->lines[0].find("gamut_enum"), std::string::npos);
    EXPECT_NE(sink->lines[1].find("null colour-space name"), std::string::npos);
}

TEST(ColorSpaceTest, TransferSegmentsAndYCbCr)
{
    // Both inputs sit exactly on the threshold of their curve, where the linear segment still
    // applies.
    EXPECT_FLOAT_EQ(SRGBToLinearChannel(0.04045f), 0.04045f / 12.92f);
    EXPECT_FLOAT_EQ(LinearToSRGBChannel(0.0031308f), 12.92f * 0.0031308f);
    float white[3] = {1, 1, 1};
    SRGBToYCbCr(white);
    EXPECT_NEAR(white[0], 1.0f, 1e-5);
    // Neutral chroma is stored as 0.5, not 0.
    EXPECT_NEAR(white[1], 0.5f, 1e-5);
    EXPECT_NEAR(white[2], 0.5f, 1e-5);
    float rgb[3] = {0.2f, 0.5f, 0.8f};
    float lab[3] = {0.2f, 0.5f, 0.8f};
    SRGBToLAB(lab);
    LABToSRGB(lab);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(lab[c], rgb[c], 2e-3);
    // The same colour as below with its channels reversed, so both functions must give equal
    // results.
    float bgr[3] = {0.8f, 0.5f, 0.2f};
    SBGRToYCbCr(bgr);
    float same[3] = {0.2f, 0.5f, 0.8f};
    SRGBToYCbCr(same);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(bgr[c], same[c]);
}

TEST(ColorSpaceTest, ChannelOrderAndTypeNames)
{
    int r, g, b, a;
    setPixelIndexes(ZarnImageProcessing::PixelType_BRA8, r, g, b, a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{2, 1, 0, 3}));
    setPixelIndexes(ZarnImageProcessing::PixelType_RB6I, r, g, b, a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_STREQ(type_name<unsigned short>(), "unsigned short");
    EXPECT_STREQ(type_suffix<unsigned char>(), "unsigned_char");
    EXPECT_STREQ(type_name<Imath::half>(), "half");
}
