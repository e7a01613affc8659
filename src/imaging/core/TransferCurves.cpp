#include "imaging/core/TransferCurves.h"

#include "imaging/core/ContrastCurves.h"

#include <algorithm>
#include <cmath>

namespace colorspace {

using pixel::ColorSpaceGamma;

namespace {

using Curve = float (*)(float);

constexpr float kOneOver22 = 0.45454544f;
constexpr float kGamma26Over22 = 1.1818181f;

float clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Entry i = truncate(clamp(f(i / (N - 1)) * (N - 1))); a NaN stores 0.
template <typename F> void generate(std::uint16_t* table, int count, F f)
{
    if (count <= 0)
        return;
    const float last = static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(i) / last;
        const float q = f(x) * last;
        if (!(q > 0.0f))
            table[i] = 0; // also NaN
        else
            table[i] = static_cast<std::uint16_t>(q >= last ? last : q);
    }
}

// Sources decoded to linear light, for the targets taken from linear light.
float linearFromLinear(float x)
{
    return x;
}
float linearFromGamma22(float x)
{
    return clamp01(std::pow(x, 2.2f));
}
float linearFromGamma26(float x)
{
    return clamp01(std::pow(x, 2.6f));
}

// Sources brought to a gamma-2.2 display signal, for the display-referred targets.
float displayFromLinear(float x)
{
    return clamp01(std::pow(x, kOneOver22));
}
float displayFromGamma22(float x)
{
    return x;
}
float displayFromGamma26(float x)
{
    return clamp01(std::pow(x, kGamma26Over22));
}

float toGamma22(float v)
{
    return std::pow(v, kOneOver22);
}

float zarnGamutEncode(float v)
{
    const float u = v * 2.193048f - 0.570182f;
    return (gammaFunctionLogG_ZARNGamut1(u) + 0.18888423f) / 1.1888843f;
}

float zarnLogFromDisplay(float d)
{
    return clamp01(VQgammaFunction709ToZarnLog(d));
}

bool takesLinearLight(ColorSpaceGamma destination)
{
    return destination == ColorSpaceGamma::LINEAR || destination == ColorSpaceGamma::GAMMA22 ||
           destination == ColorSpaceGamma::REC709 || destination == ColorSpaceGamma::ZARNGAMUT;
}

Curve sourceDecoder(ColorSpaceGamma source, bool linearLight)
{
    switch (source) {
    case ColorSpaceGamma::LINEAR:
        return linearLight ? &linearFromLinear : &displayFromLinear;
    case ColorSpaceGamma::GAMMA22:
        return linearLight ? &linearFromGamma22 : &displayFromGamma22;
    case ColorSpaceGamma::GAMMA26:
        return linearLight ? &linearFromGamma26 : &displayFromGamma26;
    case ColorSpaceGamma::REC709:
        return linearLight ? &VQgammaFunctionInverse709 : &displayFromGamma22;
    default:
        return nullptr;
    }
}

Curve targetCurve(ColorSpaceGamma destination)
{
    switch (destination) {
    case ColorSpaceGamma::LINEAR:
        return &linearFromLinear;
    case ColorSpaceGamma::GAMMA22:
        return &toGamma22;
    case ColorSpaceGamma::REC709:
        return &VQgammaFunction709;
    case ColorSpaceGamma::ZARNGAMUT:
        return &zarnGamutEncode;
    case ColorSpaceGamma::ZARNLOG:
        return &zarnLogFromDisplay;
    case ColorSpaceGamma::HALFLOG:
        return &VQgammaFunction709ToHalfLog;
    case ColorSpaceGamma::LIMITED_CONTRAST:
        return &lowContrast;
    case ColorSpaceGamma::LIMITED_CONTRAST3:
        return &lowContrast3;
    case ColorSpaceGamma::LIMITED_CONTRAST4:
        return &lowContrast4;
    case ColorSpaceGamma::LIMITED_CONTRAST5:
        return &lowContrast5;
    case ColorSpaceGamma::LIMITED_CONTRAST6:
        return &lowContrast6;
    case ColorSpaceGamma::BUMP:
        return &bump;
    default:
        return nullptr;
    }
}

// The composition rule shared by every named generator: decode the source, apply the target.
void generateConversion(std::uint16_t* table, int count, ColorSpaceGamma source, ColorSpaceGamma destination)
{
    const Curve decode = sourceDecoder(source, takesLinearLight(destination));
    const Curve target = targetCurve(destination);
    generate(table, count, [decode, target](float x) { return target(decode(x)); });
}

bool isPlainSource(ColorSpaceGamma source)
{
    return source == ColorSpaceGamma::LINEAR || source == ColorSpaceGamma::GAMMA22 ||
           source == ColorSpaceGamma::GAMMA26 || source == ColorSpaceGamma::REC709;
}

float signOf(float y)
{
    return y < 0.0f ? -1.0f : 1.0f;
}

} // namespace

void LINEAR_LUT(std::uint16_t* table, int count)
{
    for (int i = 0; i < count; ++i)
        table[i] = static_cast<std::uint16_t>(i);
}

void GAMMA_LUT(std::uint16_t* table, float power, int count)
{
    if (power == 1.0f) {
        LINEAR_LUT(table, count);
        return;
    }
    generate(table, count, [power](float x) { return clamp01(std::pow(x, power)); });
}

#define PELLIX_GAMMA_GENERATOR(SOURCE, TARGET, TARGET_ENUM)                                                  \
    void SOURCE##To##TARGET##_LUT(std::uint16_t* table, int count)                                           \
    {                                                                                                        \
        generateConversion(table, count, ColorSpaceGamma::SOURCE, ColorSpaceGamma::TARGET_ENUM);             \
    }

#define PELLIX_GAMMA_GENERATORS_FROM_ALL(TARGET, TARGET_ENUM)                                                \
    PELLIX_GAMMA_GENERATOR(LINEAR, TARGET, TARGET_ENUM)                                                      \
    PELLIX_GAMMA_GENERATOR(GAMMA22, TARGET, TARGET_ENUM)                                                     \
    PELLIX_GAMMA_GENERATOR(GAMMA26, TARGET, TARGET_ENUM)                                                     \
    PELLIX_GAMMA_GENERATOR(REC709, TARGET, TARGET_ENUM)

PELLIX_GAMMA_GENERATOR(REC709, LINEAR, LINEAR)
PELLIX_GAMMA_GENERATOR(REC709, GAMMA22, GAMMA22)
PELLIX_GAMMA_GENERATOR(LINEAR, REC709, REC709)
PELLIX_GAMMA_GENERATOR(GAMMA22, REC709, REC709)
PELLIX_GAMMA_GENERATOR(GAMMA26, REC709, REC709)
PELLIX_GAMMA_GENERATORS_FROM_ALL(ZARNLOG, ZARNLOG)
PELLIX_GAMMA_GENERATORS_FROM_ALL(ZARNGAMUT, ZARNGAMUT)
PELLIX_GAMMA_GENERATORS_FROM_ALL(HALFLOG, HALFLOG)
PELLIX_GAMMA_GENERATORS_FROM_ALL(LIMITEDCONTRAST, LIMITED_CONTRAST)
PELLIX_GAMMA_GENERATORS_FROM_ALL(LIMITEDCONTRAST3, LIMITED_CONTRAST3)
PELLIX_GAMMA_GENERATORS_FROM_ALL(LIMITEDCONTRAST4, LIMITED_CONTRAST4)
PELLIX_GAMMA_GENERATORS_FROM_ALL(LIMITEDCONTRAST5, LIMITED_CONTRAST5)
PELLIX_GAMMA_GENERATORS_FROM_ALL(LIMITEDCONTRAST6, LIMITED_CONTRAST6)
PELLIX_GAMMA_GENERATORS_FROM_ALL(BUMP, BUMP)

#undef PELLIX_GAMMA_GENERATORS_FROM_ALL
#undef PELLIX_GAMMA_GENERATOR

void ZARNLOGToLINEAR_LUT(std::uint16_t* table, int count)
{
    generate(table, count, [](float x) {
        return clamp01(std::pow(clamp01(VQgammaFunction709(VQgammaFunctionZarnLogToLinear(x))), 2.2f));
    });
}

bool getGammaConversionLUT(std::uint16_t* table, ColorSpaceGamma source, ColorSpaceGamma destination,
                           int bits)
{
    if (bits < 0 || bits > 16)
        return false;
    const int count = 1 << bits;

    if (!isPlainSource(source)) {
        // A log or wide-gamut source converts only to itself, as the identity.
        if (source == destination &&
            (destination == ColorSpaceGamma::ZARNGAMUT || destination == ColorSpaceGamma::ZARNLOG)) {
            LINEAR_LUT(table, count);
            return true;
        }
        return false;
    }

    switch (destination) {
    case ColorSpaceGamma::LINEAR:
        if (source == ColorSpaceGamma::LINEAR)
            LINEAR_LUT(table, count);
        else if (source == ColorSpaceGamma::GAMMA22)
            GAMMA_LUT(table, 2.2f, count);
        else if (source == ColorSpaceGamma::GAMMA26)
            GAMMA_LUT(table, 2.6f, count);
        else
            REC709ToLINEAR_LUT(table, count);
        return true;
    case ColorSpaceGamma::GAMMA22:
        if (source == ColorSpaceGamma::LINEAR)
            GAMMA_LUT(table, kOneOver22, count);
        else if (source == ColorSpaceGamma::GAMMA22)
            LINEAR_LUT(table, count);
        else if (source == ColorSpaceGamma::GAMMA26)
            GAMMA_LUT(table, kGamma26Over22, count);
        else
            REC709ToGAMMA22_LUT(table, count);
        return true;
    case ColorSpaceGamma::REC709:
        if (source == ColorSpaceGamma::REC709)
            LINEAR_LUT(table, count);
        else
            generateConversion(table, count, source, destination);
        return true;
    case ColorSpaceGamma::ZARNGAMUT:
    case ColorSpaceGamma::ZARNLOG:
    case ColorSpaceGamma::HALFLOG:
    case ColorSpaceGamma::LIMITED_CONTRAST:
    case ColorSpaceGamma::LIMITED_CONTRAST3:
    case ColorSpaceGamma::LIMITED_CONTRAST4:
    case ColorSpaceGamma::LIMITED_CONTRAST5:
    case ColorSpaceGamma::LIMITED_CONTRAST6:
    case ColorSpaceGamma::BUMP:
        generateConversion(table, count, source, destination);
        return true;
    default:
        return false;
    }
}

float VQgammaFunction709(float x)
{
    if (x > 1.0f)
        return 1.0f;
    if (x == 0.0f)
        return 0.0f;
    if (x < 0.018f)
        return 4.5f * x;
    return 1.099f * std::pow(x, 0.45f) - 0.099f;
}

float VQgammaFunctionInverse709(float v)
{
    if (v > 1.0f)
        return 1.0f;
    if (v == 0.0f)
        return 0.0f;
    if (v < 0.081f)
        return v / 4.5f;
    return std::pow((v + 0.099f) / 1.099f, 2.2222223f);
}

float VQgammaFunctionZarnLog(float x, int flag, float b)
{
    const float c = flag != 0 ? 1.0f : 0.0f;
    return (b / 2.3025851f) * std::log((std::pow(10.0f, 1.0f / b) - 1.0f) * x + c);
}

float VQgammaFunctionInverseZarnLog(float y, int flag, float b)
{
    const float c = flag != 0 ? 1.0f : 0.0f;
    return signOf(y) * (std::pow(10.0f, std::fabs(y) / b) - c) / (std::pow(10.0f, 1.0f / b) - 1.0f);
}

namespace {

// 10^(1/b) - 1 of the two log curves, computed once in single precision.
float zarnLogK()
{
    static const float k = std::pow(10.0f, 2.0f) - 1.0f;
    return k;
}

float halfLogK()
{
    static const float k = std::pow(10.0f, 1.4285715f) - 1.0f;
    return k;
}

} // namespace

float VQgammaFunctionLinearToZarnLog(float x)
{
    return 0.21714723f * std::log(zarnLogK() * x + 1.0f);
}

float VQgammaFunctionZarnLogToLinear(float y)
{
    return signOf(y) * (std::pow(10.0f, 2.0f * std::fabs(y)) - 1.0f) / zarnLogK();
}

float VQgammaFunction709ToZarnLog(float v)
{
    return VQgammaFunctionLinearToZarnLog(VQgammaFunctionInverse709(v));
}

float VQgammaFunctionZarnLogTo709(float y)
{
    return VQgammaFunction709(VQgammaFunctionZarnLogToLinear(y));
}

float VQgammaFunction709ToHalfLog(float v)
{
    return 0.30400613f * std::log(halfLogK() * VQgammaFunctionInverse709(v) + 1.0f);
}

float VQgammaFunctionHalfLogTo709(float y)
{
    return VQgammaFunction709(signOf(y) * (std::pow(10.0f, std::fabs(y) / 0.7f) - 1.0f) / halfLogK());
}

float gammaFunctionLogG_ZARNGamut1(float u)
{
    const float w = u < 0.0f ? -0.25f : 1.0f;
    return w * std::log10(38.977345f * std::fabs(u) + 1.0f) / 1.807907f;
}

float ZARNGamut1_negExtent()
{
    return -0.570182f;
}
float ZARNGamut1_posExtent()
{
    return 1.622866f;
}
float ZARNGamut1_negOutput()
{
    return -0.18888423f;
}
float ZARNGamut1_posOutput()
{
    return 1.0f;
}
float ZARNGamut1_InputRange()
{
    return 2.193048f;
}
float ZARNGamut1_OutputRange()
{
    return 1.1888843f;
}

} // namespace colorspace
