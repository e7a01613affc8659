#include "imaging/core/TransferFormulas.h"

#include <string>

namespace colorspace {

namespace {

// As the C++ forms: double precision rounded to float where the device has it. Contraction stays off so
// that products and sums round as on the CPU.
const char* const kDevicePrimitives = R"CL(
#pragma OPENCL FP_CONTRACT OFF
#ifdef cl_khr_fp64
#pragma OPENCL EXTENSION cl_khr_fp64 : enable
static float tcPow(float x, float y) { return (float)pow((double)x, (double)y); }
static float tcLog(float x) { return (float)log((double)x); }
static float tcLog10(float x) { return (float)log10((double)x); }
static float tcSqrt(float x) { return (float)sqrt((double)x); }
#else
static float tcPow(float x, float y) { return pow(x, y); }
static float tcLog(float x) { return log(x); }
static float tcLog10(float x) { return log10(x); }
static float tcSqrt(float x) { return sqrt(x); }
#endif
static float tcTrunc(float x) { return trunc(x); }
#define PELLIX_FORMULA static
)CL";

} // namespace

const char* transferFormulaText()
{
#define PELLIX_TRANSFER_FORMULAS(...) #__VA_ARGS__ "\n"
    static const std::string text = std::string(kDevicePrimitives) +
#include "imaging/core/TransferFormulas.inc"
        ;
#undef PELLIX_TRANSFER_FORMULAS
    return text.c_str();
}

} // namespace colorspace
