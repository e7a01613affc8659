#include "decode/sdk/k7qsdk_abi.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace K7QSDK;

namespace {

const float Identity[10] = K7QSDK_IDENTITY_CURVE;

TEST(ImageProcessingSettingsTest, DefaultsAndHeader)
{
    const ImageProcessingSettings s;
    EXPECT_EQ(sizeof s, 400u);
    EXPECT_EQ(s.version, 4u);
    EXPECT_EQ(s.size, 392u);
    EXPECT_EQ(s.Kelvin, 5600.0f);
    EXPECT_EQ(s.Tint, 0.0f);
    EXPECT_EQ(s.ISO, 320u);
    EXPECT_EQ(s.GammaCurve, 15);
    EXPECT_EQ(s.ColorSpace, 1);
    EXPECT_EQ(s.ColorVersion, 3);
    EXPECT_EQ(s.PDLogBlackPoint, 95u);
    EXPECT_EQ(s.PDLogWhitePoint, 685u);
    EXPECT_FLOAT_EQ(s.PDLogGamma, 0.6f);
    EXPECT_EQ(s.GainR, 1.0f);
    EXPECT_EQ(s.GainB, 1.0f);
    EXPECT_EQ(s.HdrPeakNits, 10000u);
    EXPECT_TRUE(s.CdlEnabled);
    EXPECT_FALSE(s.BypassOutputTransform);
    EXPECT_EQ(s.Detail, DetailHigh);
    EXPECT_EQ(s.ImagePipelineMode, 1);
    EXPECT_EQ(s.OutputToneMap, ToneMapMediumContrast);
    EXPECT_EQ(s.HighlightRollOff, RollOffSoft);
    EXPECT_EQ(s.Creative3DLut, nullptr);
    EXPECT_EQ(std::memcmp(s.UserCurve, Identity, sizeof Identity), 0);
    EXPECT_EQ(std::memcmp(s.CurveB, Identity, sizeof Identity), 0);
}

// Whole records go into cache keys: two default records must be equal byte for byte, padding included.
TEST(ImageProcessingSettingsTest, EveryByteIsDefined)
{
    alignas(ImageProcessingSettings) unsigned char a[400], b[400];
    std::memset(a, 0xAB, sizeof a);
    std::memset(b, 0xCD, sizeof b);
    new (a) ImageProcessingSettings();
    new (b) ImageProcessingSettings();
    EXPECT_EQ(std::memcmp(a, b, 400), 0);
    EXPECT_EQ(a[9], 0);   // after RestrictColorRange
    EXPECT_EQ(a[145], 0); // after BEB
    EXPECT_EQ(a[399], 0); // after BypassOutputTransform
}

TEST(ImageProcessingSettingsTest, DefaultsSurviveTheBoundsCheck)
{
    ImageProcessingSettings s;
    const ImageProcessingSettings defaults;
    s.CheckBounds();
    EXPECT_EQ(std::memcmp(&s, &defaults, sizeof s), 0);
}

struct BoundsCase
{
    const char* name;
    std::function<void(ImageProcessingSettings&)> set;
    std::function<bool(const ImageProcessingSettings&)> expect;
};

class CheckBoundsTest : public ::testing::TestWithParam<BoundsCase>
{
};

TEST_P(CheckBoundsTest, Clamps)
{
    ImageProcessingSettings s;
    GetParam().set(s);
    s.CheckBounds();
    EXPECT_TRUE(GetParam().expect(s));
}

bool isIdentity(const float (&curve)[10])
{
    return std::memcmp(curve, Identity, sizeof Identity) == 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckBoundsTest,
    ::testing::Values(
        BoundsCase{"KelvinLow", [](auto& s) { s.Kelvin = 1000; }, [](auto& s) { return s.Kelvin == 1700; }},
        BoundsCase{"KelvinHigh", [](auto& s) { s.Kelvin = 200000; },
                   [](auto& s) { return s.Kelvin == 100000; }},
        BoundsCase{"TintLow", [](auto& s) { s.Tint = -150; }, [](auto& s) { return s.Tint == -100; }},
        BoundsCase{"NotANumberStays", [](auto& s) { s.Saturation = NAN; },
                   [](auto& s) { return std::isnan(s.Saturation); }},
        BoundsCase{"BlackPoint", [](auto& s) { s.PDLogBlackPoint = 600; },
                   [](auto& s) { return s.PDLogBlackPoint == 511; }},
        BoundsCase{"WhitePoint", [](auto& s) { s.PDLogWhitePoint = 100; },
                   [](auto& s) { return s.PDLogWhitePoint == 512; }},
        BoundsCase{"PeakNits", [](auto& s) { s.HdrPeakNits = 50; },
                   [](auto& s) { return s.HdrPeakNits == 100; }},
        BoundsCase{"LggGain", [](auto& s) { s.LGGainG = 3; }, [](auto& s) { return s.LGGainG == 2; }},
        BoundsCase{"CdlPower", [](auto& s) { s.PowerB = -1; }, [](auto& s) { return s.PowerB == 0; }},
        BoundsCase{"IsoTieGoesLow", [](auto& s) { s.ISO = 65; }, [](auto& s) { return s.ISO == 50; }},
        BoundsCase{"IsoNearest", [](auto& s) { s.ISO = 72; }, [](auto& s) { return s.ISO == 80; }},
        BoundsCase{"IsoTieHigh", [](auto& s) { s.ISO = 9600; }, [](auto& s) { return s.ISO == 6400; }},
        BoundsCase{"IsoAboveList", [](auto& s) { s.ISO = 100000; }, [](auto& s) { return s.ISO == 12800; }},
        BoundsCase{"IsoListed", [](auto& s) { s.ISO = 800; }, [](auto& s) { return s.ISO == 800; }},
        BoundsCase{"CurveNotIncreasing",
                   [](auto& s) {
                       const float c[10] = {0, 0, 0.5f, 0.5f, 1.2f, 0.6f, 1.5f, 0.7f, 1, 1};
                       std::memcpy(s.CurveG, c, sizeof c);
                   },
                   [](auto& s) { return isIdentity(s.CurveG); }},
        BoundsCase{"CurveIncreasingStays",
                   [](auto& s) {
                       const float c[10] = {0, 0, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 1.4f, 0.4f, 1};
                       std::memcpy(s.UserCurve, c, sizeof c);
                   },
                   [](auto& s) {
                       return s.UserCurve[2] == 0.1f && s.UserCurve[7] == 1.0f && s.UserCurve[8] == 0.4f;
                   }}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST(HdrProcessingSettingsTest, DefaultsAndBias)
{
    HdrProcessingSettings h;
    EXPECT_EQ(sizeof h, 16u);
    EXPECT_EQ(h.version, 1u);
    EXPECT_EQ(h.BlendAlgorithm, 0x48445253u);
    h.Bias = 3;
    h.CheckBounds();
    EXPECT_EQ(h.Bias, 1.0f);
    h.Bias = -3;
    h.CheckBounds();
    EXPECT_EQ(h.Bias, -1.0f);
}

TEST(RecordsTest, HeadersAndInitialValues)
{
    const Marker marker;
    EXPECT_EQ(marker.size, 32u);
    EXPECT_EQ(marker.type, -1);
    EXPECT_EQ(marker.frame, 0u);
    const VideoDecodeJob job;
    EXPECT_EQ(job.version, 2u);
    EXPECT_EQ(job.size, 72u);
    EXPECT_EQ(job.mode, 0u);
    EXPECT_EQ(job.outputBuffer, nullptr);
    const AsyncDecompressJob async;
    EXPECT_EQ(async.size, 88u);
    EXPECT_FALSE(async.abort);
    EXPECT_EQ(sizeof(PixelLocation), 8u);
    EXPECT_EQ(sizeof(ClipMatchSettings), 24u);
    EXPECT_EQ(sizeof(ClipMatchData), 16u);
    EXPECT_EQ(sizeof(IMUSample), 32u);
    EXPECT_EQ(EXT_OCLAPI_1_1().size, 360u);
    EXPECT_EQ(EXT_OCLAPI_1_1().version, 3u);
    EXPECT_EQ(EXT_METAL_API().size, 40u);
    EXPECT_EQ(DebayerOpenCLJob().size, 72u);
    EXPECT_EQ(DebayerMetalJob().size, 96u);
    EXPECT_EQ(DebayerMetalJob().version, 2u);
    EXPECT_EQ(ModeDFRP, 0x44465250u);
    EXPECT_EQ(PixelRB6I, 0x52423649u);
}

} // namespace
