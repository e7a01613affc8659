/*
 * Carries grading values between a look and the decoder's settings block, and translates the
 * enumerations on the way. Sparse enumerations go through tables of number pairs, dense ones
 * through a range check that returns the number itself; both log an unknown number and replace it
 * by a fallback. setClipLookSettings() and setIps() are the two directions of the whole copy:
 * floats run through one shared table, the remaining fields are written out in each. A value
 * copied in only one of them does not survive a round trip. Nothing here keeps state between
 * calls.
 */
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
// The native numbers have gaps: 7, 10 and 14 stand in no pair, so they count as unknown when read
// from a block. Within either column each number occurs once, which lets the same table serve both
// directions.
Pair const ColorSpacePairs[] = {{0, 0},     {1, 1},     {2, 2},     {3, 3},    {4, 4},    {5, 5},
                                {101, 6},   {102, 8},   {103, 9},   {104, 11}, {105, 12}, {106, 13},
                                {1003, 15}, {1001, 16}, {1004, 17}, {1005, 18}};
Pair const FlashingPixelPairs[] = {{0, K7QSDK::FlashingPixelAdjustOff},
                                   {1, K7QSDK::FlashingPixelAdjustMild},
                                   {2, K7QSDK::FlashingPixelAdjustMedium},
                                   {3, K7QSDK::FlashingPixelAdjustStrong}};

// Searches from the front and stops at the first hit. With GammaCurvePairs, 108 to native gives 9,
// and 9 from native gives 108. A miss needs an empty result, as 0 is a valid answer of its own.
template <std::size_t N>
std::optional<std::int32_t> mapped(Pair const (&pairs)[N], std::int32_t value, bool toNative)
{
    for (Pair const& pair : pairs) {
        if ((toNative ? pair.first : pair.second) == value)
            return toNative ? pair.second : pair.first;
    }
    return std::nullopt;
}

// Returns the fallback so that a failed lookup can log and answer in one expression. The message
// has to contain one %d, which receives the rejected value.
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
    // The internal gamma value 109 has no pair, for example, so toImageGammaCurve() logs it and
    // returns 0.
    return result ? *result : logged(message, value, fallback);
}

// The identity over first … last; the check is unsigned, so a negative value is outside.
std::int32_t throughRange(std::int32_t value, std::uint32_t first, std::uint32_t last, char const* message,
                          std::int32_t fallback)
{
    // -1 turns into 4294967295 here and fails the upper limit.
    std::uint32_t const u = std::uint32_t(value);
    return u >= first && u <= last ? value : logged(message, value, fallback);
}

// Reads raw bytes instead of the typed field. A C++ bool holding a byte other than 0 or 1 has no
// defined value when read, while the same byte read as uint8_t can be compared with 0: a stored 2
// becomes true. T must be trivially copyable and must fit between offset and the end of the block.
template <typename T> T fieldAt(K7QSDK::ImageProcessingSettings const& block, std::size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<char const*>(&block) + offset, sizeof value);
    return value;
}

// The float controls and their fields in the settings block, read and written alike in both directions.
struct FloatField
{
    // Points to the accessor, not to a property, so one table serves different looks:
    // (l.*f.property)() calls it on the look at hand.
    ClipLookSettings::FloatProperty& (ClipLookSettings::*property)();
    float K7QSDK::ImageProcessingSettings::*field;
};

// One row per float, used for reading and for writing. The rows all have the same types, so a row
// that pairs the wrong accessor and field still compiles, and the value lands in the wrong
// control. Names differ in places, as with SaturationCDL and CdlSaturation.
FloatField const FloatFields[] = {
    {&ClipLookSettings::Kelvin, &K7QSDK::ImageProcessingSettings::Kelvin},
    {&ClipLookSettings::Tint, &K7QSDK::ImageProcessingSettings::Tint},
    {&ClipLookSettings::ExposureCompensation, &K7QSDK::ImageProcessingSettings::ExposureCompensation},
    {&ClipLookSettings::GainRed, &K7QSDK::ImageProcessingSettings::GainR},
    {&ClipLookSettings::GainGreen, &K7QSDK::ImageProcessingSettings::GainG},
    {&ClipLookSettings::GainBlue, &K7QSDK::ImageProcessingSettings::GainB},
    {&ClipLookSettings::Saturation, &K7QSDK::ImageProcessingSettings::Saturation},
    {&ClipLookSettings::Contrast, &K7QSDK::ImageProcessingSettings::Contrast},
    {&ClipLookSettings::Brightness, &K7QSDK::ImageProcessingSettings::Brightness},
    {&ClipLookSettings::HLQ, &K7QSDK::ImageProcessingSettings::HLQ},
    {&ClipLookSettings::Shadow, &K7QSDK::ImageProcessingSettings::Shadow},
    {&ClipLookSettings::Quarn, &K7QSDK::ImageProcessingSettings::Quarn},
    {&ClipLookSettings::LiftRed, &K7QSDK::ImageProcessingSettings::LiftR},
    {&ClipLookSettings::LiftGreen, &K7QSDK::ImageProcessingSettings::LiftG},
    {&ClipLookSettings::LiftBlue, &K7QSDK::ImageProcessingSettings::LiftB},
    {&ClipLookSettings::GammaRed, &K7QSDK::ImageProcessingSettings::GammaR},
    {&ClipLookSettings::GammaGreen, &K7QSDK::ImageProcessingSettings::GammaG},
    {&ClipLookSettings::GammaBlue, &K7QSDK::ImageProcessingSettings::GammaB},
    {&ClipLookSettings::LGGainRed, &K7QSDK::ImageProcessingSettings::LGGainR},
    {&ClipLookSettings::LGGainGreen, &K7QSDK::ImageProcessingSettings::LGGainG},
    {&ClipLookSettings::LGGainBlue, &K7QSDK::ImageProcessingSettings::LGGainB},
    {&ClipLookSettings::PDLogGamma, &K7QSDK::ImageProcessingSettings::PDLogGamma},
    {&ClipLookSettings::ExposureAdjust, &K7QSDK::ImageProcessingSettings::ExposureAdjust},
    {&ClipLookSettings::SlopeRed, &K7QSDK::ImageProcessingSettings::SlopeR},
    {&ClipLookSettings::SlopeGreen, &K7QSDK::ImageProcessingSettings::SlopeG},
    {&ClipLookSettings::SlopeBlue, &K7QSDK::ImageProcessingSettings::SlopeB},
    {&ClipLookSettings::OffsetRed, &K7QSDK::ImageProcessingSettings::OffsetR},
    {&ClipLookSettings::OffsetGreen, &K7QSDK::ImageProcessingSettings::OffsetG},
    {&ClipLookSettings::OffsetBlue, &K7QSDK::ImageProcessingSettings::OffsetB},
    {&ClipLookSettings::PowerRed, &K7QSDK::ImageProcessingSettings::PowerR},
    {&ClipLookSettings::PowerGreen, &K7QSDK::ImageProcessingSettings::PowerG},
    {&ClipLookSettings::PowerBlue, &K7QSDK::ImageProcessingSettings::PowerB},
    {&ClipLookSettings::SaturationCDL, &K7QSDK::ImageProcessingSettings::CdlSaturation},
};

} // namespace

K7QSDK::ImageGammaCurve K7QClipLookConversions::toImageGammaCurve(GammaCurveType value)
{
    return K7QSDK::ImageGammaCurve(
        throughMap(GammaCurvePairs, value, true, "Unknown internal gamma curve type %d", 0));
}

// The unused second parameter is part of the signature K7QClipLookSettings needs: it hands this
// function to its gamma curve properties together with a colour version getter.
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

// Answers without a fallback, so the caller can tell an unsupported output from colour space 0.
// -15 is caught before the lookup because the table has no such number; 101 gives native 6, and 9
// gives an empty result.
std::optional<K7QSDK::ImageColorSpace> K7QClipLookConversions::outputColorSpace(std::int32_t value)
{
    // The output transform's ACES AP0 has no look value of its own.
    if (value == -15)
        return K7QSDK::ColorSpaceACESAP0;
    std::optional<std::int32_t> const native = mapped(ColorSpacePairs, value, true);
    return native ? std::optional<K7QSDK::ImageColorSpace>(K7QSDK::ImageColorSpace(*native)) : std::nullopt;
}

std::optional<K7QSDK::ImageGammaCurve> K7QClipLookConversions::outputGammaCurve(std::int32_t value)
{
    std::optional<std::int32_t> const native = mapped(GammaCurvePairs, value, true);
    return native ? std::optional<K7QSDK::ImageGammaCurve>(K7QSDK::ImageGammaCurve(*native)) : std::nullopt;
}

K7QSDK::ImageDetail K7QClipLookConversions::toImageDetail(DetailType value)
{
    // Both sides number these values alike, so only the range is checked; 3 is logged and becomes
    // 0.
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
    // The fallback is 3 because 0 would itself be out of range: a 0 is logged and becomes version
    // 3.
    return K7QSDK::ColorVersion(throughRange(value, 1, 3, "Unknown internal color version type %d", 3));
}

ColorVersionType K7QClipLookConversions::fromColorVersion(K7QSDK::ColorVersion value)
{
    return ColorVersionType(throughRange(value, 1, 3, "Unknown K7QSDK color version type %d", 3));
}

K7QSDK::RollOff K7QClipLookConversions::toRollOff(RollOffType value)
{
    // Lets 4 through, although both look classes give their roll-off property a maximum of 3.
    return K7QSDK::RollOff(throughRange(value, 0, 4, "Unknown internal roll off type %d", 0));
}

RollOffType K7QClipLookConversions::fromRollOff(K7QSDK::RollOff value)
{
    return RollOffType(throughRange(value, 0, 4, "Unknown K7QSDK roll off type %d", 0));
}

K7QSDK::ToneMap K7QClipLookConversions::toToneMap(ToneMapType value)
{
    // Unlike the roll-off, an unknown value becomes 3 here, not 0; both ends of the range are
    // valid tone maps.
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

// Several old curves share one successor, six of them GammaBT1886, so the step cannot be undone.
// Curves without a case come back unchanged. The overload for the library's own curve type, in the
// header, converts nothing, so the look's type has to be passed for a change to happen.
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

// Writes through the property setters, so whatever a setter does beyond storing happens here too.
// A null look is skipped without a log entry.
void K7QClipLookConversions::setClipLookSettings(boost::shared_ptr<ClipLookSettings> const& look,
                                                 K7QSDK::ImageProcessingSettings const& block)
{
    if (!look)
        return;
    ClipLookSettings& l = *look;
    K7QSDK::ImageProcessingSettings const& b = block;
    for (FloatField const& f : FloatFields)
        (l.*f.property)().set(b.*f.field);
    l.ISO().set(b.ISO);
    int const version = b.ColorVersion;
    l.GammaCurve().set(fromImageGammaCurve(b.GammaCurve, version));
    l.ColorSpace().set(fromImageColorSpace(b.ColorSpace, version));
    l.PDLogBlackPoint().set(b.PDLogBlackPoint);
    l.PDLogWhitePoint().set(b.PDLogWhitePoint);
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
    l.RollOff().set(fromRollOff(b.HighlightRollOff));
    l.OutputToneMap().set(fromToneMap(b.OutputToneMap));
    l.FlashingPixelAdjustment().set(fromFlashingPixelAdjust(b.FlashingPixelAdjust));
    // Hands over the handle only; look and block then name the same table.
    l.CreativeLUT().set(b.Creative3DLut);
    l.EnableCreativeLUT().set(
        fieldAt<std::uint8_t>(b, offsetof(K7QSDK::ImageProcessingSettings, Creative3DLutEnabled)) != 0);
    // The path crosses the library boundary as UTF-8 both ways.
    char const* path = b.Creative3DLut ? K7QSDK::Get3DLutPath(b.Creative3DLut) : nullptr;
    // For a K7QClipLookSettings with a clip, setting the path loads the file and replaces the
    // handle set above with the one the load returns. Without a clip that setter does nothing and
    // the handle stays. A null handle or an unnamed table gives an empty path.
    l.CreativeLutPath().set(path ? QString::fromUtf8(path) : QString());
    l.CdlEnabled().set(fieldAt<std::uint8_t>(b, offsetof(K7QSDK::ImageProcessingSettings, CdlEnabled)) != 0);
}

// Overwrites the listed fields and keeps the rest, so the block must already hold defined values
// elsewhere. There is no path to write: the block has only the handle, and the library knows the
// path by it.
void K7QClipLookConversions::setIps(K7QSDK::ImageProcessingSettings& block,
                                    boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!look)
        return;
    ClipLookSettings& l = *look;
    K7QSDK::ImageProcessingSettings& b = block;
    for (FloatField const& f : FloatFields)
        b.*f.field = (l.*f.property)().get();
    b.ISO = l.ISO().get();
    b.GammaCurve = toImageGammaCurve(l.GammaCurve().get());
    b.ColorSpace = toImageColorSpace(l.ColorSpace().get());
    b.PDLogBlackPoint = l.PDLogBlackPoint().get();
    b.PDLogWhitePoint = l.PDLogWhitePoint().get();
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
    b.HighlightRollOff = toRollOff(l.RollOff().get());
    b.OutputToneMap = toToneMap(l.OutputToneMap().get());
    b.FlashingPixelAdjust = toFlashingPixelAdjust(l.FlashingPixelAdjustment().get());
    // The block borrows the look's handle; nothing is loaded here.
    b.Creative3DLut = l.CreativeLUT().get();
    b.Creative3DLutEnabled = l.EnableCreativeLUT().get();
    b.CdlEnabled = l.CdlEnabled().get();
}
