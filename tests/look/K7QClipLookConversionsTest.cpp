/*
 * Checks the translation between a look and the processing settings block of K7QSDK, which number
 * the same choices differently. Enumerations are tested on pairs of numbers in both directions.
 * The ordinary conversions log a message and return a fallback for a value they do not know, while
 * the output conversions return an empty optional and leave the reaction to the caller. The block
 * tests send a filled block into a look and back and compare raw bytes, which works only if each
 * enumeration in it has a mapping both ways.
 */
#include "look/K7QClipLookConversions.h"

#include "core/CapturedLog.h"
#include "look/K7QClipLookSettings.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using C = K7QClipLookConversions;
using namespace ClipLookTypes;

TEST(K7QClipLookConversionsTest, GammaAndColourSpaceMapsBothWays)
{
    // Each pair holds the look's number first and the native one second. Low numbers such as 8
    // agree on both sides, later ones do not: 108 is native 9 and 1008 is native 19.
    std::pair<int, int> const gamma[] = {{0, 0},     {8, 8},     {108, 9},   {110, 10},  {111, 11},
                                         {112, 12},  {1004, 14}, {1005, 15}, {1006, 16}, {1007, 18},
                                         {1008, 19}, {1001, 20}, {1002, 21}};
    for (auto [internal, native] : gamma) {
        EXPECT_EQ(int(C::toImageGammaCurve(GammaCurveType(internal))), native) << internal;
        // The -1 occurs nowhere in the table, so a missing mapping shows up as a failed comparison
        // with both numbers.
        EXPECT_EQ(int(C::outputGammaCurve(internal).value_or(K7QSDK::ImageGammaCurve(-1))), native)
            << internal;
        // The version must make no difference to the curves listed here.
        for (int version : {1, 2, 3})
            EXPECT_EQ(int(C::fromImageGammaCurve(K7QSDK::ImageGammaCurve(native), version)), internal)
                << native;
    }
    std::pair<int, int> const colour[] = {{0, 0},     {5, 5},     {101, 6},   {102, 8},
                                          {103, 9},   {104, 11},  {105, 12},  {106, 13},
                                          {1003, 15}, {1001, 16}, {1004, 17}, {1005, 18}};
    for (auto [internal, native] : colour) {
        EXPECT_EQ(int(C::toImageColorSpace(ColorSpaceType(internal))), native) << internal;
        EXPECT_EQ(int(C::fromImageColorSpace(K7QSDK::ImageColorSpace(native), 3)), internal) << native;
        EXPECT_EQ(int(C::outputColorSpace(internal).value_or(K7QSDK::ImageColorSpace(-1))), native)
            << internal;
    }
    // A render's output: the transform's ACES AP0 is the development's; XYZ and an unknown curve have none,
    // which the render says, not the log.
    CapturedLog const log;
    EXPECT_EQ(C::outputColorSpace(-15), K7QSDK::ColorSpaceACESAP0);
    EXPECT_FALSE(C::outputColorSpace(1002));
    EXPECT_FALSE(C::outputGammaCurve(1003));
    // The messages expected by the fallback test all begin with this word, so one search covers
    // them.
    EXPECT_FALSE(log.contains("Unknown"));
}

TEST(K7QClipLookConversionsTest, UnmappedValuesAreLoggedAndFallBack)
{
    // Must be in place before the array below, because the conversions run, and log, while that
    // array is being initialised.
    CapturedLog const log;
    struct Case
    {
        int result, fallback;
        char const* message;
    };
    // Colour version and tone map fall back to 3, the others to 0. The message gives the rejected
    // number and names the side it came from, internal or K7QSDK.
    Case const cases[] = {
        {int(C::toImageGammaCurve(GammaCurveType(1003))), 0, "Unknown internal gamma curve type 1003"},
        {int(C::fromImageGammaCurve(K7QSDK::ImageGammaCurve(13), 3)), 0,
         "Unknown K7QSDK gamma curve type 13"},
        {int(C::fromImageGammaCurve(K7QSDK::ImageGammaCurve(17), 3)), 0,
         "Unknown K7QSDK gamma curve type 17"},
        {int(C::fromImageColorSpace(K7QSDK::ImageColorSpace(7), 3)), 0, "Unknown K7QSDK color space type 7"},
        {int(C::toImageColorSpace(ColorSpaceType(1002))), 0, "Unknown internal color space type 1002"},
        {int(C::toColorVersion(ColorVersionType(0))), 3, "Unknown internal color version type 0"},
        {int(C::toColorVersion(ColorVersionType(4))), 3, "Unknown internal color version type 4"},
        {int(C::fromColorVersion(K7QSDK::ColorVersion(9))), 3, "Unknown K7QSDK color version type 9"},
        {int(C::toToneMap(ToneMapType(4))), 3, "Unknown internal tonemap type 4"},
        {int(C::fromToneMap(K7QSDK::ToneMap(-1))), 3, "Unknown K7QSDK tonemap type -1"},
        {int(C::toRollOff(RollOffType(5))), 0, "Unknown internal roll off type 5"},
        {int(C::toImageDetail(DetailType(3))), 0, "Unknown internal detail type 3"},
        {int(C::fromImageOLPFCompensation(K7QSDK::ImageOLPFCompensation(4))), 0,
         "Unknown K7QSDK OLPF type 4"},
        {int(C::toImageDenoise(DenoiseType(-2))), 0, "Unknown internal denoise type -2"},
        {int(C::fromFlashingPixelAdjust(K7QSDK::FlashingPixelAdjust(1))), 0,
         "Unknown K7QSDK FlashingPixelAdjust type 1"},
        {int(C::toFlashingPixelAdjust(FlashingPixelAdjustmentType(4))), 0,
         "Unknown internal flashingpixeladjustment type 4"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.result, c.fallback) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
}

TEST(K7QClipLookConversionsTest, RangeMapsAndFourCharacterCodes)
{
    EXPECT_EQ(int(C::toRollOff(RollOffType(4))), 4);
    EXPECT_EQ(int(C::fromToneMap(K7QSDK::ToneMap(3))), 3);
    // The native values are wide codes and not small indices, so a cast would not do; look values
    // 1, 2 and 3 each need an entry of their own.
    EXPECT_EQ(int(C::toFlashingPixelAdjust(FlashingPixelAdjustmentType(2))), 0x46504D4D);
    EXPECT_EQ(int(C::toFlashingPixelAdjust(FlashingPixelAdjustmentType(1))), 0x46504D44);
    EXPECT_EQ(int(C::fromFlashingPixelAdjust(K7QSDK::FlashingPixelAdjust(0x46505347))), 3);
    EXPECT_EQ(int(C::convertQlm1GammaCurveTypeToQlm2(GammaCurveType(110))), 1005);
    // Look values are renumbered here: 3 becomes 1007 and 5 becomes 108, while 1004 and 0 pass
    // unchanged.
    EXPECT_EQ(int(C::convertQlm1GammaCurveTypeToQlm2(GammaCurveType(3))), 1007);
    EXPECT_EQ(int(C::convertQlm1GammaCurveTypeToQlm2(GammaCurveType(5))), 108);
    EXPECT_EQ(int(C::convertQlm1GammaCurveTypeToQlm2(GammaCurveType(1004))), 1004);
    EXPECT_EQ(int(C::convertQlm1GammaCurveTypeToQlm2(GammaCurveType(0))), 0);
    // The argument type selects the overload. The same number 3 given as a native curve stays 3,
    // whereas as a look value it became 1007 above.
    EXPECT_EQ(int(C::convertQlm1GammaCurveTypeToQlm2(K7QSDK::ImageGammaCurve(3))), 3);
    EXPECT_EQ(int(C::ConvertQlm1ColorSpaceToQlm2(ColorSpaceType(101))), 101);
}

// A block whose every covered field differs from the defaults, with all enumerations in their maps.
K7QSDK::ImageProcessingSettings gradedBlock()
{
    K7QSDK::ImageProcessingSettings b;
    // 392 is an offset in bytes, hence the cast. The block has to be at least 400 bytes long for
    // this write to stay inside it.
    std::memset(reinterpret_cast<char*>(&b) + 392, 0, 8);
    b.Kelvin = 3200;
    b.Tint = 5;
    b.ExposureCompensation = 1.5f;
    b.GainR = 1.1f;
    b.GainG = 1.2f;
    b.GainB = 1.3f;
    b.Saturation = 1.4f;
    b.Contrast = 0.2f;
    b.Brightness = -1;
    b.HLQ = 0.5f;
    b.ISO = 1600;
    // A native number: 18 is the look's 1007, and the colour space 15 below is its 1003. A number
    // without a mapping would fall back and break the round trip.
    b.GammaCurve = K7QSDK::ImageGammaCurve(18);
    b.ColorSpace = K7QSDK::ImageColorSpace(15);
    b.PDLogBlackPoint = 100;
    b.PDLogWhitePoint = 700;
    b.PDLogGamma = 0.7f;
    for (int i = 0; i < 10; ++i) {
        // Each curve has its own slope, so swapped curves would be noticed: at index 5 they hold
        // 0.05, 0.10, 0.15 and 0.20.
        b.UserCurve[i] = 0.01f * i;
        b.CurveR[i] = 0.02f * i;
        b.CurveG[i] = 0.03f * i;
        b.CurveB[i] = 0.04f * i;
    }
    b.Detail = K7QSDK::ImageDetail(1);
    b.OLPFCompensation = K7QSDK::ImageOLPFCompensation(2);
    b.Denoise = K7QSDK::ImageDenoise(3);
    b.BEB = true;
    b.FlashingPixelAdjust = K7QSDK::FlashingPixelAdjustMedium;
    b.Shadow = 0.3f;
    b.Quarn = 2;
    // From here on one channel per group is changed, a different one each time, so a mix-up of
    // channels would show.
    b.LiftR = 0.1f;
    b.GammaG = 1.5f;
    b.LGGainB = 1.8f;
    b.ExposureAdjust = -2;
    b.CdlSaturation = 0.8f;
    b.SlopeR = 1.2f;
    b.OffsetG = -0.1f;
    b.PowerB = 1.7f;
    b.CdlEnabled = false;
    b.Creative3DLutEnabled = true;
    b.OutputToneMap = K7QSDK::ToneMap(2);
    b.HighlightRollOff = K7QSDK::RollOff(1);
    b.ColorVersion = K7QSDK::ColorVersion(2);
    return b;
}

TEST(K7QClipLookConversionsTest, ABlockRoundTripKeepsTheCoveredFields)
{
    K7QSDK::ImageProcessingSettings const source = gradedBlock();
    auto const look = boost::make_shared<K7QClipLookSettings>(nullptr);
    // Set beforehand so that the check after the conversion can tell an untouched property from
    // one overwritten by the block.
    look->RestrictColorRange().set(true);
    C::setClipLookSettings(look, source);
    EXPECT_TRUE(look->RestrictColorRange().get()) << "left alone";
    EXPECT_EQ(look->GammaCurve().get(), GammaLogM4P);
    EXPECT_EQ(look->ColorVersion().get(), ColorVersionLegacy2);

    K7QSDK::ImageProcessingSettings target;
    std::memset(reinterpret_cast<char*>(&target) + 392, 0, 8);
    // These four fields are given recognisable values first, because setIps has to leave them to
    // whoever fills in the output side of the block.
    target.RestrictColorRange = true;
    target.BypassOutputTransform = true;
    target.ImagePipelineMode = 0;
    target.HdrPeakNits = 400;
    C::setIps(target, look);
    EXPECT_TRUE(target.RestrictColorRange);
    EXPECT_TRUE(target.BypassOutputTransform);
    EXPECT_EQ(target.ImagePipelineMode, 0);
    EXPECT_EQ(target.HdrPeakNits, 400u);
    // Everything between the leading words and the pipeline mode, and the CDL and LUT fields after it.
    EXPECT_EQ(std::memcmp(reinterpret_cast<char const*>(&target) + 12,
                          reinterpret_cast<char const*>(&source) + 12, 316 - 12),
              0);
    // Comparing bytes demands that floats come back bit for bit, so a conversion that recomputed a
    // value would fail here. The offsets depend on the block's layout and have to follow if fields
    // are added or moved: the first range covers bytes 12 to 315, this one 320 to 387.
    EXPECT_EQ(std::memcmp(reinterpret_cast<char const*>(&target) + 320,
                          reinterpret_cast<char const*>(&source) + 320, 388 - 320),
              0);
}

TEST(K7QClipLookConversionsTest, NullLooksAreIgnored)
{
    K7QSDK::ImageProcessingSettings block;
    // Copied before the calls, as the reference for the byte comparison.
    K7QSDK::ImageProcessingSettings const before = block;
    C::setIps(block, nullptr);
    C::setClipLookSettings(nullptr, block);
    EXPECT_EQ(std::memcmp(&block, &before, 392), 0);
}

} // namespace
