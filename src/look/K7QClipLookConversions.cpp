#include "look/K7QClipLookConversions.h"

#include "core/Logger.h"
#include "decode/sdk/LutFunctions.h"
#include "look/ClipLookSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

using namespace ClipLookTypes;

namespace {

using Pair = std::pair<std::int32_t, std::int32_t>;

// Internal and native values of the two sparse maps.
Pair const GammaCurvePairs[] = {{0, 0},     {1, 1},     {2, 2},     {3, 3},     {4, 4},
                                {5, 5},     {6, 6},     {7, 7},     {8, 8},     {108, 9},
                                {110, 10},  {111, 11},  {112, 12},  {1004, 14}, {1005, 15},
                                {1006, 16}, {1007, 18}, {1008, 19}, {1001, 20}, {1002, 21}};
Pair const ColorSpacePairs[] = {{0, 0},     {1, 1},     {2, 2},     {3, 3},    {4, 4},    {5, 5},
                                {101, 6},   {102, 8},   {103, 9},   {104, 11}, {105, 12}, {106, 13},
                                {1003, 15}, {1001, 16}, {1004, 17}, {1005, 18}};
Pair const FlashingPixelPairs[] = {{0, K7QSDK::FlashingPixelAdjustOff},
                                   {1, K7QSDK::FlashingPixelAdjustMild},
                                   {2, K7QSDK::FlashingPixelAdjustMedium},
                                   {3, K7QSDK::FlashingPixelAdjustStrong}};

template <std::size_t N>
std::optional<std::int32_t> mapped(Pair const (&pairs)[N], std::int32_t value, bool toNative)
{
    for (Pair const& pair : pairs) {
        if ((toNative ? pair.first : pair.second) == value)
            return toNative ? pair.second : pair.first;
    }
    return std::nullopt;
}

std::int32_t logged(char const* message, std::int32_t value, std::int32_t fallback)
{
    Logger::Instance().log(Logger::LevelSevere, message, int(value));
    return fallback;
}

template <std::size_t N>
std::int32_t throughMap(Pair const (&pairs)[N], std::int32_t value, bool toNative, char const* message,
                        std::int32_t fallback)
{
    std::optional<std::int32_t> const result = mapped(pairs, value, toNative);
    return result ? *result : logged(message, value, fallback);
}

// The identity over first … last; the check is unsigned, so a negative value is outside.
std::int32_t throughRange(std::int32_t value, std::uint32_t first, std::uint32_t last, char const* message,
                          std::int32_t fallback)
{
    std::uint32_t const u = std::uint32_t(value);
    return u >= first && u <= last ? value : logged(message, value, fallback);
}

template <typename T> T fieldAt(K7QSDK::ImageProcessingSettings const& block, std::size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<char const*>(&block) + offset, sizeof value);
    return value;
}

} // namespace

K7QSDK::ImageGammaCurve K7QClipLookConversions::toImageGammaCurve(GammaCurveType value)
{
    return K7QSDK::ImageGammaCurve(
        throughMap(GammaCurvePairs, value, true, "Unknown internal gamma curve type %d", 0));
}

GammaCurveType K7QClipLookConversions::fromImageGammaCurve(K7QSDK::ImageGammaCurve value, int)
{
    return GammaCurveType(throughMap(GammaCurvePairs, value, false, "Unknown K7QSDK gamma curve type %d", 0));
}

K7QSDK::ImageColorSpace K7QClipLookConversions::toImageColorSpace(ColorSpaceType value)
{
    return K7QSDK::ImageColorSpace(
        throughMap(ColorSpacePairs, value, true, "Unknown internal color space type %d", 0));
}

ColorSpaceType K7QClipLookConversions::fromImageColorSpace(K7QSDK::ImageColorSpace value, int)
{
    return ColorSpaceType(throughMap(ColorSpacePairs, value, false, "Unknown K7QSDK color space type %d", 0));
}

K7QSDK::ImageDetail K7QClipLookConversions::toImageDetail(DetailType value)
{
    return K7QSDK::ImageDetail(throughRange(value, 0, 2, "Unknown internal detail type %d", 0));
}

DetailType K7QClipLookConversions::fromImageDetail(K7QSDK::ImageDetail value)
{
    return DetailType(throughRange(value, 0, 2, "Unknown K7QSDK detail type %d", 0));
}

K7QSDK::ImageOLPFCompensation K7QClipLookConversions::toImageOLPFCompensation(OLPFCompensationType value)
{
    return K7QSDK::ImageOLPFCompensation(throughRange(value, 0, 3, "Unknown internal OLPF type %d", 0));
}

OLPFCompensationType K7QClipLookConversions::fromImageOLPFCompensation(K7QSDK::ImageOLPFCompensation value)
{
    return OLPFCompensationType(throughRange(value, 0, 3, "Unknown K7QSDK OLPF type %d", 0));
}

K7QSDK::ImageDenoise K7QClipLookConversions::toImageDenoise(DenoiseType value)
{
    return K7QSDK::ImageDenoise(throughRange(value, 0, 6, "Unknown internal denoise type %d", 0));
}

DenoiseType K7QClipLookConversions::fromImageDenoise(K7QSDK::ImageDenoise value)
{
    return DenoiseType(throughRange(value, 0, 6, "Unknown K7QSDK denoise type %d", 0));
}

K7QSDK::ColorVersion K7QClipLookConversions::toColorVersion(ColorVersionType value)
{
    return K7QSDK::ColorVersion(throughRange(value, 1, 3, "Unknown internal color version type %d", 3));
}

ColorVersionType K7QClipLookConversions::fromColorVersion(K7QSDK::ColorVersion value)
{
    return ColorVersionType(throughRange(value, 1, 3, "Unknown K7QSDK color version type %d", 3));
}

K7QSDK::RollOff K7QClipLookConversions::toRollOff(RollOffType value)
{
    return K7QSDK::RollOff(throughRange(value, 0, 4, "Unknown internal roll off type %d", 0));
}

RollOffType K7QClipLookConversions::fromRollOff(K7QSDK::RollOff value)
{
    return RollOffType(throughRange(value, 0, 4, "Unknown K7QSDK roll off type %d", 0));
}

K7QSDK::ToneMap K7QClipLookConversions::toToneMap(ToneMapType value)
{
    return K7QSDK::ToneMap(throughRange(value, 0, 3, "Unknown internal tonemap type %d", 3));
}

ToneMapType K7QClipLookConversions::fromToneMap(K7QSDK::ToneMap value)
{
    return ToneMapType(throughRange(value, 0, 3, "Unknown K7QSDK tonemap type %d", 3));
}

K7QSDK::FlashingPixelAdjust K7QClipLookConversions::toFlashingPixelAdjust(FlashingPixelAdjustmentType value)
{
    return K7QSDK::FlashingPixelAdjust(
        throughMap(FlashingPixelPairs, value, true, "Unknown internal flashingpixeladjustment type %d", 0));
}

FlashingPixelAdjustmentType K7QClipLookConversions::fromFlashingPixelAdjust(K7QSDK::FlashingPixelAdjust value)
{
    return FlashingPixelAdjustmentType(
        throughMap(FlashingPixelPairs, value, false, "Unknown K7QSDK FlashingPixelAdjust type %d", 0));
}

GammaCurveType K7QClipLookConversions::convertQlm1GammaCurveTypeToQlm2(GammaCurveType value)
{
    switch (value) {
    case GammaRec709:
    case GammaZarnSpace:
    case GammaZarnGamma:
    case GammaZarnGamma2:
    case GammaZarnGamma3:
    case GammaZarnGamma4:
        return GammaBT1886;
    case GammaZarnLog:
        return GammaLogM4P;
    case GammaPDLog685:
    case GammaPDLog985:
    case GammaCustom:
        return GammaZarnLogFilm;
    default:
        return value;
    }
}

void K7QClipLookConversions::setClipLookSettings(boost::shared_ptr<ClipLookSettings> const& look,
                                                 K7QSDK::ImageProcessingSettings const& block)
{
    if (!look)
        return;
    ClipLookSettings& l = *look;
    K7QSDK::ImageProcessingSettings const& b = block;
    l.Kelvin().set(b.Kelvin);
    l.Tint().set(b.Tint);
    l.ExposureCompensation().set(b.ExposureCompensation);
    l.GainRed().set(b.GainR);
    l.GainGreen().set(b.GainG);
    l.GainBlue().set(b.GainB);
    l.Saturation().set(b.Saturation);
    l.Contrast().set(b.Contrast);
    l.Brightness().set(b.Brightness);
    l.HLQ().set(b.HLQ);
    l.Shadow().set(b.Shadow);
    l.Quarn().set(b.Quarn);
    l.LiftRed().set(b.LiftR);
    l.LiftGreen().set(b.LiftG);
    l.LiftBlue().set(b.LiftB);
    l.GammaRed().set(b.GammaR);
    l.GammaGreen().set(b.GammaG);
    l.GammaBlue().set(b.GammaB);
    l.LGGainRed().set(b.LGGainR);
    l.LGGainGreen().set(b.LGGainG);
    l.LGGainBlue().set(b.LGGainB);
    l.ISO().set(b.ISO);
    int const version = b.ColorVersion;
    l.GammaCurve().set(fromImageGammaCurve(b.GammaCurve, version));
    l.ColorSpace().set(fromImageColorSpace(b.ColorSpace, version));
    l.PDLogBlackPoint().set(b.PDLogBlackPoint);
    l.PDLogWhitePoint().set(b.PDLogWhitePoint);
    l.PDLogGamma().set(b.PDLogGamma);
    for (int i = 0; i < CurveValueCount; ++i) {
        l.LumaCurve().set(i, b.UserCurve[i]);
        l.RedCurve().set(i, b.CurveR[i]);
        l.GreenCurve().set(i, b.CurveG[i]);
        l.BlueCurve().set(i, b.CurveB[i]);
    }
    l.Detail().set(fromImageDetail(b.Detail));
    l.OLPFCompensation().set(fromImageOLPFCompensation(b.OLPFCompensation));
    l.Denoise().set(fromImageDenoise(b.Denoise));
    l.BEB().set(fieldAt<std::uint8_t>(b, offsetof(K7QSDK::ImageProcessingSettings, BEB)) != 0);
    l.ColorVersion().set(fromColorVersion(b.ColorVersion));
    l.ExposureAdjust().set(b.ExposureAdjust);
    l.RollOff().set(fromRollOff(b.HighlightRollOff));
    l.OutputToneMap().set(fromToneMap(b.OutputToneMap));
    l.FlashingPixelAdjustment().set(fromFlashingPixelAdjust(b.FlashingPixelAdjust));
    l.SlopeRed().set(b.SlopeR);
    l.SlopeGreen().set(b.SlopeG);
    l.SlopeBlue().set(b.SlopeB);
    l.OffsetRed().set(b.OffsetR);
    l.OffsetGreen().set(b.OffsetG);
    l.OffsetBlue().set(b.OffsetB);
    l.PowerRed().set(b.PowerR);
    l.PowerGreen().set(b.PowerG);
    l.PowerBlue().set(b.PowerB);
    l.SaturationCDL().set(b.CdlSaturation);
    l.CreativeLUT().set(b.Creative3DLut);
    l.EnableCreativeLUT().set(
        fieldAt<std::uint8_t>(b, offsetof(K7QSDK::ImageProcessingSettings, Creative3DLutEnabled)) != 0);
    // The path crosses the library boundary as UTF-8 both ways.
    char const* path = b.Creative3DLut ? K7QSDK::Get3DLutPath(b.Creative3DLut) : nullptr;
    l.CreativeLutPath().set(path ? QString::fromUtf8(path) : QString());
    l.CdlEnabled().set(fieldAt<std::uint8_t>(b, offsetof(K7QSDK::ImageProcessingSettings, CdlEnabled)) != 0);
}

void K7QClipLookConversions::setIps(K7QSDK::ImageProcessingSettings& block,
                                    boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!look)
        return;
    ClipLookSettings& l = *look;
    K7QSDK::ImageProcessingSettings& b = block;
    b.Kelvin = l.Kelvin().get();
    b.Tint = l.Tint().get();
    b.ExposureCompensation = l.ExposureCompensation().get();
    b.GainR = l.GainRed().get();
    b.GainG = l.GainGreen().get();
    b.GainB = l.GainBlue().get();
    b.Saturation = l.Saturation().get();
    b.Contrast = l.Contrast().get();
    b.Brightness = l.Brightness().get();
    b.HLQ = l.HLQ().get();
    b.Shadow = l.Shadow().get();
    b.Quarn = l.Quarn().get();
    b.LiftR = l.LiftRed().get();
    b.LiftG = l.LiftGreen().get();
    b.LiftB = l.LiftBlue().get();
    b.GammaR = l.GammaRed().get();
    b.GammaG = l.GammaGreen().get();
    b.GammaB = l.GammaBlue().get();
    b.LGGainR = l.LGGainRed().get();
    b.LGGainG = l.LGGainGreen().get();
    b.LGGainB = l.LGGainBlue().get();
    b.ISO = l.ISO().get();
    b.GammaCurve = toImageGammaCurve(l.GammaCurve().get());
    b.ColorSpace = toImageColorSpace(l.ColorSpace().get());
    b.PDLogBlackPoint = l.PDLogBlackPoint().get();
    b.PDLogWhitePoint = l.PDLogWhitePoint().get();
    b.PDLogGamma = l.PDLogGamma().get();
    for (int i = 0; i < CurveValueCount; ++i) {
        b.UserCurve[i] = l.LumaCurve().get(i);
        b.CurveR[i] = l.RedCurve().get(i);
        b.CurveG[i] = l.GreenCurve().get(i);
        b.CurveB[i] = l.BlueCurve().get(i);
    }
    b.Detail = toImageDetail(l.Detail().get());
    b.OLPFCompensation = toImageOLPFCompensation(l.OLPFCompensation().get());
    b.Denoise = toImageDenoise(l.Denoise().get());
    b.BEB = l.BEB().get();
    b.ColorVersion = toColorVersion(l.ColorVersion().get());
    b.ExposureAdjust = l.ExposureAdjust().get();
    b.HighlightRollOff = toRollOff(l.RollOff().get());
    b.OutputToneMap = toToneMap(l.OutputToneMap().get());
    b.FlashingPixelAdjust = toFlashingPixelAdjust(l.FlashingPixelAdjustment().get());
    b.SlopeR = l.SlopeRed().get();
    b.SlopeG = l.SlopeGreen().get();
    b.SlopeB = l.SlopeBlue().get();
    b.OffsetR = l.OffsetRed().get();
    b.OffsetG = l.OffsetGreen().get();
    b.OffsetB = l.OffsetBlue().get();
    b.PowerR = l.PowerRed().get();
    b.PowerG = l.PowerGreen().get();
    b.PowerB = l.PowerBlue().get();
    b.CdlSaturation = l.SaturationCDL().get();
    b.Creative3DLut = l.CreativeLUT().get();
    b.Creative3DLutEnabled = l.EnableCreativeLUT().get();
    b.CdlEnabled = l.CdlEnabled().get();
}
