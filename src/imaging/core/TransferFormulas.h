#pragma once

#include <cmath>

// The transfer-curve formulas shared with the OpenCL twin, as C++ (see TransferFormulas.inc).
namespace colorspace::formulas {

// The powers and logarithms in double precision rounded to float: the correctly rounded single-precision
// result but for a vanishing few, so that the device, which does the same, computes the same codes.
inline float tcPow(float x, float y)
{
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}
inline float tcLog(float x)
{
    return static_cast<float>(std::log(static_cast<double>(x)));
}
inline float tcLog10(float x)
{
    return static_cast<float>(std::log10(static_cast<double>(x)));
}
inline float tcSqrt(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}
inline float tcTrunc(float x)
{
    return std::trunc(x);
}
using std::fabs;

#define PELLIX_FORMULA inline
#define PELLIX_TRANSFER_FORMULAS(...) __VA_ARGS__
#include "imaging/core/TransferFormulas.inc"
#undef PELLIX_TRANSFER_FORMULAS
#undef PELLIX_FORMULA

} // namespace colorspace::formulas

namespace colorspace {

// The same formulas as OpenCL C text, each function declared static, after the device's forms of the
// powers and logarithms.
const char* transferFormulaText();

} // namespace colorspace
