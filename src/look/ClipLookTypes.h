/*
 * Fixes the numbers of the enumerations that look properties hold and that the display texts are
 * looked up by. The enumerations are unscoped with a signed 32-bit base, so they convert to int
 * without a cast and can carry numbers that have no enumerator. The tables in
 * ClipLookTypeConversions repeat these numbers or rely on their order, so a change here needs a
 * matching one there.
 */
#pragma once

#include <cstdint>

// The look's own enumerations, with fixed numbers. The raw decoder's settings block has its own numbering;
// only the raw-clip look conversions translate between the two.
namespace ClipLookTypes {

// The numbering jumps from 5 to 100 and from 106 to 1000, so it cannot serve as an array index.
enum ColorSpaceType : std::int32_t
{
    ColorSpaceCameraRGB = 0,
    ColorSpaceRec709 = 1,
    ColorSpaceZarnSpace = 2,
    ColorSpaceZarnColor = 3,
    ColorSpaceSRGB = 4,
    ColorSpaceAdobe1998 = 5,
    ColorSpaceNoMatrix = 100,
    ColorSpaceZarnColor2 = 101,
    ColorSpaceZarnColor3 = 102,
    ColorSpaceBrontalColor = 103,
    ColorSpaceZarnColor4 = 104,
    ColorSpaceBrontalColor2 = 105,
    ColorSpaceRec2020 = 106,
    // An ordinary value with its own text, not what an unknown number turns into.
    ColorSpaceUndefined = 1000,
    ColorSpaceDCIP3 = 1001,
    ColorSpaceXYZ = 1002,
    ColorSpaceZarnWideGamutRGB = 1003,
    ColorSpaceProPhoto = 1004,
    ColorSpaceDCIP3D65 = 1005,
};

// 1003 is GammaLog here but ColorSpaceZarnWideGamutRGB above; once converted to int, the two can
// no longer be told apart.
enum GammaCurveType : std::int32_t
{
    GammaLinear = 0,
    GammaRec709 = 1,
    GammaZarnSpace = 2,
    GammaZarnLog = 3,
    GammaPDLog685 = 4,
    GammaPDLog985 = 5,
    GammaCustom = 6,
    GammaZarnGamma = 7,
    GammaSRGB = 8,
    GammaPassThroughLut = 101,
    GammaZarnLogFilm = 108,
    GammaZarnGamma2 = 110,
    GammaZarnGamma3 = 111,
    GammaZarnGamma4 = 112,
    GammaUndefined = 1000,
    Gamma2_2 = 1001,
    Gamma2_6 = 1002,
    GammaLog = 1003,
    GammaHDR2084 = 1004,
    GammaBT1886 = 1005,
    GammaLogM4R = 1006,
    GammaLogM4P = 1007,
    GammaHybridLogGamma = 1008,
};

enum DetailType : std::int32_t
{
    DetailLow = 0,
    DetailMedium = 1,
    DetailHigh = 2,
};

enum OLPFCompensationType : std::int32_t
{
    OLPFCompensationOff = 0,
    OLPFCompensationLow = 1,
    OLPFCompensationMedium = 2,
    OLPFCompensationHigh = 3,
};

// Must run from 0 without gaps, because the value indexes DenoiseTexts.
enum DenoiseType : std::int32_t
{
    DenoiseOff = 0,
    DenoiseMinimum = 1,
    DenoiseMilder = 2,
    DenoiseMild = 3,
    DenoiseMedium = 4,
    DenoiseStrong = 5,
    DenoiseMaximum = 6,
};

enum RollOffType : std::int32_t
{
    RollOffNone = 0,
    RollOffHard = 1,
    RollOffMedium = 2,
    RollOffSoft = 3,
    RollOffVerySoft = 4,
};

// "None" is 3 here but 0 in RollOffType, so zero does not mean "off" throughout.
enum ToneMapType : std::int32_t
{
    ToneMapLowContrast = 0,
    ToneMapMediumContrast = 1,
    ToneMapHighContrast = 2,
    ToneMapNone = 3,
};

enum FlashingPixelAdjustmentType : std::int32_t
{
    FlashingPixelAdjustmentOff = 0,
    FlashingPixelAdjustmentMild = 1,
    FlashingPixelAdjustmentMedium = 2,
    FlashingPixelAdjustmentStrong = 3,
};

// Generations of the colour science: 1 and 2 legacy, 3 QLM2.
enum ColorVersionType : std::int32_t
{
    ColorVersionLegacy1 = 1,
    ColorVersionLegacy2 = 2,
    ColorVersionQlm2 = 3,
};

enum CurveType : std::int32_t
{
    CurveLuma = 0,
    CurveRed = 1,
    CurveGreen = 2,
    CurveBlue = 3,
};

// A curve: five control points x0, y0 … x4, y4, each in 0 … 1.
constexpr int CurveValueCount = 10;
// Point i sits at indexes 2i and 2i + 1, so point 3 is entries 6 and 7: (0.75, 0.75). Every y
// equals its x, hence the identity.
inline constexpr float IdentityCurve[CurveValueCount] = {0.0f, 0.0f,  0.25f, 0.25f, 0.5f,
                                                         0.5f, 0.75f, 0.75f, 1.0f,  1.0f};

} // namespace ClipLookTypes
