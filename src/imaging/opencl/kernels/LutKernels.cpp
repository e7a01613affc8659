/*
 * Supplies the kernels that send three-channel pixels through lookup tables, either one curve per
 * channel or one RGB lattice. Both divide a sample by maxValue, limit the resulting table
 * position, interpolate linearly, multiply by maxValue again and store by the clamping rule of the
 * sample type. The R_INDEX, G_INDEX and B_INDEX macros pair each stored sample with its curve or
 * lattice axis, and the output keeps the channel order of the input.
 */
#include "imaging/opencl/kernels/KernelTexts.h"

namespace OpenCL::kernels {

namespace {

// formulas::lut1DPosition and lut1DValue: positions below 0 or not a number read the first entry, those
// beyond the table the last.
const char* lut1d = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* in, global SAMPLE* out, global const float* tableR,
                        global const float* tableG, global const float* tableB, int width, int height,
                        int entries, float maxValue)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = ((size_t)y * width + x) * 3;
    const int at[3] = {R_INDEX, G_INDEX, B_INDEX};
    global const float* tables[3] = {tableR, tableG, tableB};
    for (int c = 0; c < 3; ++c) {
        global const float* curve = tables[c];
        const float v = LOAD(in, i + at[c]) / maxValue;
        float p = v * (float)entries;
        if (!(p >= 0.0f))
            p = 0.0f;
        p = fmin(p, (float)entries);
        const int k = (int)floor(p);
        const float o = k < entries - 1 ? curve[k] + (curve[k + 1] - curve[k]) * (p - (float)k) : curve[entries - 1];
        const float s = o * maxValue;
#if IS_HALF
        STORE(out, i + at[c], half_positive(s, maxValue));
#else
        STORE(out, i + at[c], truncate_clamped(s, 0.0f, maxValue));
#endif
    }
}
)CL";

// formulas::latticeAxis and lut3DValue on a lattice image of R, G, B, A texels, R fastest.
const char* lut3d = R"CL(
typedef struct
{
    int lower, upper;
    float fraction;
} Axis;

inline Axis lattice_axis(float v, int edge)
{
    const int last = edge - 1;
    float p = v * (float)last;
    if (!(p >= 0.0f))
        p = 0.0f;
    else if (p > (float)last)
        p = (float)last;
    Axis a;
    a.lower = (int)floor(p);
    a.upper = min(a.lower + 1, last);
    a.fraction = p - (float)a.lower;
    return a;
}

kernel void KERNEL_NAME(global const SAMPLE* in, global SAMPLE* out, read_only image3d_t lattice, int edge,
                        int width, int height, float maxValue)
{
    const sampler_t nearest = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = ((size_t)y * width + x) * 3;
    const Axis r = lattice_axis(LOAD(in, i + R_INDEX) / maxValue, edge);
    const Axis g = lattice_axis(LOAD(in, i + G_INDEX) / maxValue, edge);
    const Axis b = lattice_axis(LOAD(in, i + B_INDEX) / maxValue, edge);
    const float fr = r.fraction, fg = g.fraction, fb = b.fraction;
    const float w000 = (1.0f - fr) * (1.0f - fg) * (1.0f - fb);
    const float w100 = fr * (1.0f - fg) * (1.0f - fb);
    const float w010 = (1.0f - fr) * fg * (1.0f - fb);
    const float w001 = (1.0f - fr) * (1.0f - fg) * fb;
    const float w101 = fr * (1.0f - fg) * fb;
    const float w011 = (1.0f - fr) * fg * fb;
    const float w110 = fr * fg * (1.0f - fb);
    const float w111 = fr * fg * fb;
    float4 v = read_imagef(lattice, nearest, (int4)(r.lower, g.lower, b.lower, 0)) * w000;
    v += read_imagef(lattice, nearest, (int4)(r.upper, g.lower, b.lower, 0)) * w100;
    v += read_imagef(lattice, nearest, (int4)(r.lower, g.upper, b.lower, 0)) * w010;
    v += read_imagef(lattice, nearest, (int4)(r.lower, g.lower, b.upper, 0)) * w001;
    v += read_imagef(lattice, nearest, (int4)(r.upper, g.lower, b.upper, 0)) * w101;
    v += read_imagef(lattice, nearest, (int4)(r.lower, g.upper, b.upper, 0)) * w011;
    v += read_imagef(lattice, nearest, (int4)(r.upper, g.upper, b.lower, 0)) * w110;
    v += read_imagef(lattice, nearest, (int4)(r.upper, g.upper, b.upper, 0)) * w111;
    const float o[3] = {v.x * maxValue, v.y * maxValue, v.z * maxValue};
    const int at[3] = {R_INDEX, G_INDEX, B_INDEX};
    for (int c = 0; c < 3; ++c) {
#if IS_HALF
        STORE(out, i + at[c], half_positive(o[c], maxValue));
#else
        STORE(out, i + at[c], truncate_clamped(o[c], 0.0f, maxValue));
#endif
    }
}
)CL";

} // namespace

std::vector<BuiltinSource> lutKernels()
{
    std::vector<BuiltinSource> out;
    // The position is the normalised sample times `entries`, not `entries` - 1. With 4 entries,
    // 0.6 gives p = 2.4 and reads curve[2] plus 0.4 of the step to curve[3], while everything from
    // 0.75 up reads curve[3]. The test k < entries - 1 also keeps curve[k + 1] inside the table.
    addPerType(out, "lut1d_kernel", lut1d);
    // The names are spelled out because the half one does not follow the pattern of the other two;
    // they must stay in the order of sampleTypes(), or a name would get the text of another type.
    // Positions here scale by edge - 1: with edge 33, 0.5 gives lattice point 16 and fraction 0,
    // and 1.0 gives point 32, where `upper` is held at 32 too. The sampler fetches exact texels,
    // so the blend of the eight corners is done in the kernel's own float arithmetic.
    addPerType(out, "", lut3d, {"lut3d_unsigned_char", "lut3d_unsigned_short", "lut3d_kernel_half"});
    return out;
}

} // namespace OpenCL::kernels
