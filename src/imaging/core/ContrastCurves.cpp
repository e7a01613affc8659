/*
 * Evaluates contrast curves and their inverses on single floats. The numbered forward curves,
 * lowContrast and bump delegate to the shared formulas, while their inverses, apart from
 * lowContrastInverse, are computed here in two branches. A constant changed in a shared formula
 * therefore needs a matching change here.
 */
#include "imaging/core/ContrastCurves.h"

#include "imaging/core/TransferFormulas.h"

#include <algorithm>
#include <cmath>

namespace colorspace {

namespace {

// The hyperbola of reformedGamma with its stored constants; c == 1 leaves the multiplication out.
struct Reformed
{
    float c;
    float e;

    // Maps 0 to 0 and 1 to 1, because e * (1 + e) * c is 1.
    float forward(float x) const
    {
        const float denominator = c == 1.0f ? (1.0f - x + e) : (1.0f - x + e) * c;
        return 1.0f / denominator - e;
    }
    float inverse(float y) const
    {
        const float denominator = c == 1.0f ? (y + e) : (y + e) * c;
        return 1.0f + e - 1.0f / denominator;
    }
};

// For a gamma g, c = 2g - 2 and e = (sqrt(1 + 4 / c) - 1) / 2: 1.2 gives 0.4 and 1.1583.
constexpr Reformed kGamma12{0.4000001f, 1.1583122f};
constexpr Reformed kGamma11{0.20000005f, 1.7912877f};
constexpr Reformed kGamma15{1.0f, 0.618034f};

float powerAboutPivot(float d, float exponent)
{
    return formulas::tcPowerAboutPivot(d, exponent);
}

} // namespace

float lowContrast(float d)
{
    return formulas::tcLowContrast(d);
}

float lowContrastInverse(float d)
{
    return powerAboutPivot(d, 0.8f);
}

float bump(float d)
{
    return formulas::tcBump(d);
}

float bumpInverse(float d)
{
    const float t = 2.0f * d;
    if (d > 0.5f)
        return 0.5f + 0.5f * std::pow(t - 1.0f, 0.8f);
    // Below t = 0.05 the square becomes a straight line: d = 0.01 gives 0.5 * 0.02 * 0.05 =
    // 0.0005.
    return 0.5f * t * std::max(t, 0.05f);
}

// Maps 0 to 0, b to 0.5 and 1 to 1. b must not be 0.5, where c is 0 and the quotient 0 / 0.
float gammaLikeLog(float x, float b)
{
    const float c = 1.0f - 2.0f * b;
    return std::log(1.0f + x * c / (b * b)) / (2.0f * std::log(1.0f + c / b));
}

float gammaLikeLogInv(float y, float b)
{
    const float c = 1.0f - 2.0f * b;
    return (std::pow(1.0f + c / b, 2.0f * y) - 1.0f) / (c / (b * b));
}

float lowContrast3(float d)
{
    return formulas::tcLowContrast3(d);
}

float lowContrastInverse3(float d)
{
    const float t = 2.0f * d;
    if (d > 0.5f)
        return 0.5f * (1.0f + (std::pow(0.21951222f, 2.0f * (t - 1.0f)) - 1.0f) / -0.95181435f);
    // This is gammaLikeLogInv for b = 0.18 with its constants worked out: 0.82 / 0.18 = 4.5556.
    // The branch above uses b = 0.82.
    return 0.5f * (std::pow(4.5555553f, 2.0f * t) - 1.0f) / 19.753086f;
}

float reformedGamma(float x, float g)
{
    // A gamma of 1 would make c zero and divide by it.
    if (g <= 1.0f)
        return x;
    const float c = 2.0f * g - 2.0f;
    const float e = (std::sqrt(1.0f + 4.0f / c) - 1.0f) / 2.0f;
    return 1.0f / ((1.0f - x + e) * c) - e;
}

float reformedGammaInverse(float y, float g)
{
    if (g <= 1.0f)
        return y;
    const float c = 2.0f * g - 2.0f;
    const float e = (std::sqrt(1.0f + 4.0f / c) - 1.0f) / 2.0f;
    return 1.0f + e - 1.0f / ((y + e) * c);
}

float lowContrast4(float d)
{
    return formulas::tcLowContrast4(d);
}

float lowContrastInverse4(float d)
{
    const float t = 2.0f * d;
    if (d > 0.5f)
        return 0.5f + 0.5f * kGamma12.inverse(t - 1.0f);
    return 0.5f * kGamma12.forward(t);
}

float lowContrast5(float d)
{
    return formulas::tcLowContrast5(d);
}

float lowContrastInverse5(float d)
{
    // The branches join at input 0.6, where both give 0.5.
    if (d > 0.6f)
        return 0.5f + 0.5f * kGamma11.inverse((d - 0.6f) / 0.39999998f);
    return 0.5f * kGamma15.forward(d / 0.6f);
}

float lowContrast6(float d)
{
    return formulas::tcLowContrast6(d);
}

float lowContrastInverse6(float d)
{
    const float t = 2.0f * d;
    if (d > 0.5f)
        return 0.5f + 0.5f * kGamma12.inverse(t - 1.0f);
    return 0.5f * kGamma15.forward(t);
}

float modifiedDeGammaGeneral(float x, float p, float k)
{
    if (x > k)
        return std::pow(x, p);
    // The factor makes the line meet the power at x = k, where both give k^p;
    // modifiedReGammaGeneral splits at that value.
    return std::pow(k, p - 1.0f) * x;
}

float modifiedReGammaGeneral(float y, float p, float k)
{
    if (y > std::pow(k, p))
        return std::pow(y, 1.0f / p);
    return std::pow(k, 1.0f - p) * y;
}

} // namespace colorspace
