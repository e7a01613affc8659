#include "imaging/core/TransferCurves.h"

#include "imaging/core/TransferFormulas.h"

#include <algorithm>
#include <cmath>

namespace colorspace {

using pixel::ColorSpaceGamma;

namespace {

namespace f = formulas;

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

bool isPlainSource(ColorSpaceGamma source)
{
    return source == ColorSpaceGamma::LINEAR || source == ColorSpaceGamma::GAMMA22 ||
           source == ColorSpaceGamma::GAMMA26 || source == ColorSpaceGamma::REC709 ||
           source == ColorSpaceGamma::SRGB;
}

GammaConversion step(float (*decode)(float), const char* decodeName, float (*target)(float),
                     const char* targetName)
{
    return {true, decode, target, decodeName, targetName};
}

#define PELLIX_STEP(DECODE, TARGET) step(&f::DECODE, #DECODE, &f::TARGET, #TARGET)

// A plain source decoded to linear light or to the display signal, by its name.
GammaConversion fromPlainSource(ColorSpaceGamma source, bool linearLight, float (*target)(float),
                                const char* targetName)
{
    switch (source) {
    case ColorSpaceGamma::LINEAR:
        return linearLight ? step(&f::tcLinearFromLINEAR, "tcLinearFromLINEAR", target, targetName)
                           : step(&f::tcDisplayFromLINEAR, "tcDisplayFromLINEAR", target, targetName);
    case ColorSpaceGamma::GAMMA22:
        return linearLight ? step(&f::tcLinearFromGAMMA22, "tcLinearFromGAMMA22", target, targetName)
                           : step(&f::tcDisplayFromGAMMA22, "tcDisplayFromGAMMA22", target, targetName);
    case ColorSpaceGamma::GAMMA26:
        return linearLight ? step(&f::tcLinearFromGAMMA26, "tcLinearFromGAMMA26", target, targetName)
                           : step(&f::tcDisplayFromGAMMA26, "tcDisplayFromGAMMA26", target, targetName);
    case ColorSpaceGamma::SRGB:
        return linearLight ? step(&f::tcLinearFromSRGB, "tcLinearFromSRGB", target, targetName)
                           : step(&f::tcDisplayFromSRGB, "tcDisplayFromSRGB", target, targetName);
    default:
        return linearLight ? step(&f::tcLinearFromREC709, "tcLinearFromREC709", target, targetName)
                           : step(&f::tcDisplayFromREC709, "tcDisplayFromREC709", target, targetName);
    }
}

#define PELLIX_TARGET(NAME) &f::tcTo##NAME, "tcTo" #NAME

} // namespace

GammaConversion gammaConversion(ColorSpaceGamma source, ColorSpaceGamma destination)
{
    using G = ColorSpaceGamma;
    if (!isPlainSource(source)) {
        // A log or wide-gamut source converts to itself as the identity; the log curve also back to linear
        // light, through its display signal.
        if (source == destination && (destination == G::ZARNGAMUT || destination == G::ZARNLOG))
            return {true};
        if (source == G::ZARNLOG && destination == G::LINEAR)
            return PELLIX_STEP(tcLinearFromZARNLOG, tcToLINEAR);
        return {};
    }
    switch (destination) {
    case G::LINEAR:
        return source == G::LINEAR ? GammaConversion{true}
                                   : fromPlainSource(source, true, PELLIX_TARGET(LINEAR));
    case G::GAMMA22:
        // The power-law pairs are single powers of the code.
        if (source == G::GAMMA22)
            return {true};
        if (source == G::LINEAR)
            return PELLIX_STEP(tcDisplayFromLINEAR, tcToLINEAR);
        if (source == G::GAMMA26)
            return PELLIX_STEP(tcDisplayFromGAMMA26, tcToLINEAR);
        if (source == G::SRGB)
            return PELLIX_STEP(tcLinearFromSRGB, tcToGAMMA22);
        return PELLIX_STEP(tcLinearFromREC709, tcToGAMMA22);
    case G::GAMMA26:
        return source == G::GAMMA26 ? GammaConversion{true}
                                    : fromPlainSource(source, true, PELLIX_TARGET(GAMMA26));
    case G::REC709:
        return source == G::REC709 ? GammaConversion{true}
                                   : fromPlainSource(source, true, PELLIX_TARGET(REC709));
    case G::SRGB:
        return source == G::SRGB ? GammaConversion{true} : fromPlainSource(source, true, PELLIX_TARGET(SRGB));
    case G::ZARNGAMUT:
        return fromPlainSource(source, true, PELLIX_TARGET(ZARNGAMUT));
    case G::ZARNLOG:
        return fromPlainSource(source, false, PELLIX_TARGET(ZARNLOG));
    case G::HALFLOG:
        return fromPlainSource(source, false, PELLIX_TARGET(HALFLOG));
    case G::LIMITED_CONTRAST:
        return fromPlainSource(source, false, PELLIX_TARGET(LIMITED_CONTRAST));
    case G::LIMITED_CONTRAST3:
        return fromPlainSource(source, false, PELLIX_TARGET(LIMITED_CONTRAST3));
    case G::LIMITED_CONTRAST4:
        return fromPlainSource(source, false, PELLIX_TARGET(LIMITED_CONTRAST4));
    case G::LIMITED_CONTRAST5:
        return fromPlainSource(source, false, PELLIX_TARGET(LIMITED_CONTRAST5));
    case G::LIMITED_CONTRAST6:
        return fromPlainSource(source, false, PELLIX_TARGET(LIMITED_CONTRAST6));
    case G::BUMP:
        return fromPlainSource(source, false, PELLIX_TARGET(BUMP));
    default:
        return {};
    }
}

#undef PELLIX_TARGET
#undef PELLIX_STEP

namespace {

void generateConversion(std::uint16_t* table, int count, const GammaConversion& conversion)
{
    if (conversion.identity()) {
        LINEAR_LUT(table, count);
        return;
    }
    const auto decode = conversion.decode;
    const auto target = conversion.target;
    generate(table, count, [decode, target](float x) { return target(decode(x)); });
}

void generateConversion(std::uint16_t* table, int count, ColorSpaceGamma source, ColorSpaceGamma destination)
{
    generateConversion(table, count, gammaConversion(source, destination));
}

} // namespace

bool carriesFloatSamples(ColorSpaceGamma gamma)
{
    return gamma == ColorSpaceGamma::LINEAR || gamma == ColorSpaceGamma::GAMMA22 ||
           gamma == ColorSpaceGamma::GAMMA26 || gamma == ColorSpaceGamma::REC709 ||
           gamma == ColorSpaceGamma::SRGB;
}

float lightOfCode(ColorSpaceGamma gamma, float code)
{
    const float v = std::fabs(code);
    float light = v;
    switch (gamma) {
    case ColorSpaceGamma::GAMMA22:
        light = std::pow(v, 2.2f);
        break;
    case ColorSpaceGamma::GAMMA26:
        light = std::pow(v, 2.6f);
        break;
    case ColorSpaceGamma::REC709:
        light = v < 0.081f ? v / 4.5f : std::pow((v + 0.099f) / 1.099f, 1.0f / 0.45f);
        break;
    case ColorSpaceGamma::SRGB:
        light = v > 0.04045f ? std::pow((v + 0.055f) / 1.055f, 2.4f) : v / 12.92f;
        break;
    default:
        break;
    }
    return std::copysign(light, code);
}

float codeOfLight(ColorSpaceGamma gamma, float light)
{
    const float x = std::fabs(light);
    float code = x;
    switch (gamma) {
    case ColorSpaceGamma::GAMMA22:
        code = std::pow(x, 1.0f / 2.2f);
        break;
    case ColorSpaceGamma::GAMMA26:
        code = std::pow(x, 1.0f / 2.6f);
        break;
    case ColorSpaceGamma::REC709:
        code = x < 0.018f ? 4.5f * x : 1.099f * std::pow(x, 0.45f) - 0.099f;
        break;
    case ColorSpaceGamma::SRGB:
        code = x > 0.0031308f ? 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f : 12.92f * x;
        break;
    default:
        break;
    }
    return std::copysign(code, light);
}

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
    generate(table, count, [power](float x) { return f::tcClamp01(f::tcPow(x, power)); });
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
    generate(table, count, &f::tcLinearFromZARNLOG);
}

bool getGammaConversionLUT(std::uint16_t* table, ColorSpaceGamma source, ColorSpaceGamma destination,
                           int bits)
{
    if (bits < 0 || bits > 16)
        return false;
    const GammaConversion conversion = gammaConversion(source, destination);
    if (!conversion.supported)
        return false;
    generateConversion(table, 1 << bits, conversion);
    return true;
}

float VQgammaFunction709(float x)
{
    return f::tcEncode709(x);
}

float VQgammaFunctionInverse709(float v)
{
    return f::tcDecode709(v);
}

float VQgammaFunctionZarnLog(float x, int flag, float b)
{
    const float c = flag != 0 ? 1.0f : 0.0f;
    return (b / 2.3025851f) * std::log((std::pow(10.0f, 1.0f / b) - 1.0f) * x + c);
}

float VQgammaFunctionInverseZarnLog(float y, int flag, float b)
{
    const float c = flag != 0 ? 1.0f : 0.0f;
    return f::tcSign(y) * (std::pow(10.0f, std::fabs(y) / b) - c) / (std::pow(10.0f, 1.0f / b) - 1.0f);
}

float VQgammaFunctionLinearToZarnLog(float x)
{
    return f::tcLinearToZarnLog(x);
}

float VQgammaFunctionZarnLogToLinear(float y)
{
    return f::tcZarnLogToLinear(y);
}

float VQgammaFunction709ToZarnLog(float v)
{
    return f::tcLinearToZarnLog(f::tcDecode709(v));
}

float VQgammaFunctionZarnLogTo709(float y)
{
    return f::tcEncode709(f::tcZarnLogToLinear(y));
}

float VQgammaFunction709ToHalfLog(float v)
{
    return f::tc709ToHalfLog(v);
}

float VQgammaFunctionHalfLogTo709(float y)
{
    return f::tcHalfLogTo709(y);
}

float gammaFunctionLogG_ZARNGamut1(float u)
{
    return f::tcLogGZarnGamut(u);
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
