/*
 * Supplies OpenCL C texts for colour grading and for blending two exposures, expanded per sample
 * type into a list of sources. In each kernel one work item handles one pixel of an interleaved
 * buffer and returns at once when it lies past the frame, so the range may be larger than the
 * image. SAMPLE, LOAD, STORE and the other macros must be defined ahead of the bodies, and IS_HALF
 * selects how results are limited and stored.
 */
#include "imaging/opencl/kernels/KernelTexts.h"

namespace OpenCL::kernels {

namespace {

// Same order of operations as formulas::alchemyMidpoint and alchemySample. Samples are normalised as the
// CPU component does (halves used as they are), and the result bounds are the arguments.
const char* alchemy = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* in, global SAMPLE* out, int width, int height, int channels,
                        float minimum, float maximum, float amount)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = ((size_t)y * width + x) * channels;
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = LOAD(in, i + k) / NORMAL_SCALE;
    const float sum = (c[0] + c[1]) + c[2];
    const float m = amount >= 0.0f ? (sum + sum) / 3.0f : (sum + sum) / -3.0f + 2.0f;
    for (int k = 0; k < 3; ++k) {
        const float a = (c[k] + m) - c[k] * m;
        const float gain = amount >= 0.0f ? a * amount + (1.0f - amount) : (1.0f + amount) - a * amount;
        const float r = gain * c[k];
#if IS_HALF
        STORE(out, i + k, clamp(r, minimum, maximum));
#else
        STORE(out, i + k, truncate_clamped(r * NORMAL_SCALE, minimum, maximum));
#endif
    }
    for (int k = 3; k < channels; ++k)
        STORE(out, i + k, LOAD(in, i + k));
}
)CL";

// Slope, offset and power of the flagged channels; the intermediate goes back to the sample type at the
// nearest value so that unflagged channels pass exactly.
const char* cdlSop = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* in, global SAMPLE* out, int width, int height,
                        global const float* sop, global const int* flags, float maximum)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = ((size_t)y * width + x) * 3;
    const int at[3] = {R_INDEX, G_INDEX, B_INDEX};
    for (int c = 0; c < 3; ++c) {
        float v = LOAD(in, i + at[c]) / maximum;
        if (flags[c]) {
            float t = v * sop[c] + sop[3 + c];
            if (t > 1.0f)
                t = 1.0f;
            else if (t < 0.0f)
                t = 0.0f;
            v = pow(t, sop[6 + c]);
        }
#if IS_HALF
        STORE(out, i + at[c], v * maximum);
#else
        STORE(out, i + at[c], rint(v * maximum));
#endif
    }
}
)CL";

// Each channel moves towards or away from the luma: saturation 0 gives grey, 1 keeps the colour.
// The weights add up to 1, so a grey pixel keeps its value at any saturation, apart from rounding.
// Pure red at saturation 0.5 has luma 0.2126 and gives red 0.7874 * 0.5 + 0.2126 = 0.6063 and
// green 0.1063, or 154.6 and 27.1 at a maximum of 255 before storing.
const char* cdlSat = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* in, global SAMPLE* out, int width, int height, float saturation,
                        float maximum)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = ((size_t)y * width + x) * 3;
    const int at[3] = {R_INDEX, G_INDEX, B_INDEX};
    float v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = LOAD(in, i + at[c]) / maximum;
    const float luma = (0.2126f * v[0] + 0.7152f * v[1]) + 0.0722f * v[2];
    for (int c = 0; c < 3; ++c) {
        const float o = ((v[c] - luma) * saturation + luma) * maximum;
#if IS_HALF
        STORE(out, i + at[c], half_positive(o, maximum));
#else
        STORE(out, i + at[c], truncate_clamped(o, 0.0f, maximum));
#endif
    }
}
)CL";

// As the CPU levels component: every channel goes through v / scale and back, the selected ones through
// the mapping; half samples are used unscaled.
const char* levels = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* in, global SAMPLE* out, int width, int height, int channels,
                        int levelsType, float maximum, float inBlack, float inWhite, float inGamma,
                        float outBlack, float outWhite)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = ((size_t)y * width + x) * channels;
    int mapped = 0;
    if (levelsType == 1)
        mapped = R_INDEX;
    else if (levelsType == 2)
        mapped = 1;
    else if (levelsType == 4)
        mapped = B_INDEX;
    const bool all = levelsType == 7;
    for (int c = 0; c < channels; ++c) {
        float v = LOAD(in, i + c) / NORMAL_SCALE;
        if (all || c == mapped) {
            float t = fmax(0.0f, v - inBlack) / (inWhite - inBlack);
            t = fmin(1.0f, t);
            t = pow(t, inGamma);
            const float u = t * (outWhite - outBlack) + outBlack;
            v = u > 1.0f ? 1.0f : fmax(0.0f, u);
        }
#if IS_HALF
        STORE(out, i + c, half_nan_high(v));
#else
        STORE(out, i + c, truncate_clamped(v * NORMAL_SCALE, 0.0f, NORMAL_SCALE));
#endif
    }
}
)CL";

// The dual-exposure blend; the second exposure's term first, as the CPU twin sums.
const char* hdrBlend = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* a, global const SAMPLE* b, global SAMPLE* out, int width,
                        int height, float bias)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = ((size_t)y * width + x) * 3;
    const float wa = 0.5f + 0.5f * bias;
    const float wb = 0.5f - 0.5f * bias;
    for (int c = 0; c < 3; ++c) {
#if IS_HALF
        float v = LOAD(b, i + c) * wb + LOAD(a, i + c) * wa;
        if (v > 65504.0f)
            v = 65504.0f;
        else if (!(v >= 0.0f))
            v = 0.0f;
        STORE(out, i + c, v);
#else
        const float v = (LOAD(b, i + c) / FULL_SCALE * wb + LOAD(a, i + c) / FULL_SCALE * wa) * FULL_SCALE;
        STORE(out, i + c, truncate_clamped(v, 0.0f, FULL_SCALE));
#endif
    }
}
)CL";

} // namespace

// Makes a fresh list on each call; componentKernelSources keeps the result. In the exposure blend
// the weights add up to 1: bias 0 takes half of each, 1 only the first and -1 only the second. For
// halves, the test !(v >= 0) also turns NaN into 0.
std::vector<BuiltinSource> gradingKernels()
{
    std::vector<BuiltinSource> out;
    // With amount 1, a pixel of three 0.8 samples has sum 2.4, m = 4.8 / 3 = 1.6 and a = 2.4 -
    // 1.28 = 1.12, and ends at 0.896; amount 0 makes the gain 1.
    addPerType(out, "alchemy_kernel", alchemy);
    // The sop buffer holds three slopes, three offsets, then three powers. A sample of 0.5 with
    // slope 1.2, offset 0.1 and power 2 gives t = 0.7 and then 0.49. The clamp comes before pow
    // because a negative base with a fractional power gives NaN.
    addPerType(out, "cdl_sop_kernel", cdlSop);
    addPerType(out, "cdl_sat_kernel", cdlSat);
    // inWhite must differ from inBlack, as their difference is a divisor. With 0.1 and 0.9 for
    // black and white, a sample of 0.5 gives t = 0.5, and inGamma 2, used directly as the
    // exponent, makes it 0.25. Type 7 maps all channels, a fourth one included.
    addPerType(out, "levels_kernel", levels);
    // The blend kernels are named after their pixel types.
    addPerType(out, "", hdrBlend, {"hdr_simpleBlend_BGR8", "hdr_simpleBlend_RGB16", "hdr_simpleBlend_half"});
    return out;
}

} // namespace OpenCL::kernels
