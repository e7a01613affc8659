/*
 * Composes the OpenCL C text of kernels that exist in one version per sample type. addPerType puts
 * the shared store helpers first, then the macros of one sample type, then the kernel name and the
 * body, so a body can use SAMPLE, LOAD and STORE without knowing the type. The helpers and macros
 * have to come before the body, which is read from top to bottom.
 */
#include "imaging/opencl/kernels/KernelTexts.h"

namespace OpenCL::kernels {

// truncate_clamped and half_positive write the lower test as !(v > limit) because an ordered
// comparison with a NaN is false, which sends a NaN to the lower limit. With limits 0 and 255,
// 254.9 becomes 254 and 300 becomes 255.
const char* commonPrelude()
{
    return R"CL(
#pragma OPENCL FP_CONTRACT OFF
// The store rules of the CPU components: integers clamped to the full scale and truncated toward zero,
// not a number to 0; halves clamped by the rule each component names.
inline float truncate_clamped(float v, float lo, float hi)
{
    if (v > hi)
        return hi;
    if (!(v > lo))
        return lo;
    return trunc(v);
}
inline float half_positive(float v, float hi)
{
    if (v > hi)
        return hi;
    if (!(v > 0.0f))
        return 0.0f;
    return v;
}
inline float half_symmetric(float v)
{
    if (v > 65504.0f)
        return 65504.0f;
    if (v < -65504.0f)
        return -65504.0f;
    return v;
}
inline float half_nan_high(float v)
{
    if (v > 65504.0f || isnan(v))
        return 65504.0f;
    if (v < 0.0f)
        return 0.0f;
    return v;
}
)CL";
}

// The order is part of the contract, since addPerType matches given names to types by position.
// Bytes are stored blue first (R_INDEX 2), the two wider types red first.
const std::vector<SampleType>& sampleTypes()
{
    // NORMAL_SCALE is what the CPU grading components divide samples by: half samples are used as they are.
    static const std::vector<SampleType> types = {
        {"unsigned_char", R"CL(
#define SAMPLE uchar
#define IS_HALF 0
#define FULL_SCALE 255.0f
#define NORMAL_SCALE 255.0f
#define LOAD(p, i) convert_float((p)[i])
#define STORE(p, i, v) ((p)[i] = convert_uchar_sat(v))
#define R_INDEX 2
#define G_INDEX 1
#define B_INDEX 0
)CL"},
        {"unsigned_short", R"CL(
#define SAMPLE ushort
#define IS_HALF 0
#define FULL_SCALE 65535.0f
#define NORMAL_SCALE 65535.0f
#define LOAD(p, i) convert_float((p)[i])
#define STORE(p, i, v) ((p)[i] = convert_ushort_sat(v))
#define R_INDEX 0
#define G_INDEX 1
#define B_INDEX 2
)CL"},
        {"half", R"CL(
#define SAMPLE half
#define IS_HALF 1
#define FULL_SCALE 65504.0f
#define NORMAL_SCALE 1.0f
#define LOAD(p, i) vload_half((i), (p))
#define STORE(p, i, v) vstore_half_rte((v), (i), (p))
#define R_INDEX 0
#define G_INDEX 1
#define B_INDEX 2
)CL"},
    };
    return types;
}

// Appends to `out` and keeps what it holds. A non-empty `names` needs one entry per sample type,
// and `base` then has no effect.
void addPerType(std::vector<BuiltinSource>& out, const std::string& base, const char* body,
                const std::vector<std::string>& names)
{
    for (std::size_t k = 0; k < sampleTypes().size(); ++k) {
        const SampleType& type = sampleTypes()[k];
        const std::string name = names.empty() ? base + "_" + type.suffix : names[k];
        out.push_back({name, std::string(commonPrelude()) + type.prelude + "#define KERNEL_NAME " + name +
                                 "\n" + body});
    }
}

} // namespace OpenCL::kernels
