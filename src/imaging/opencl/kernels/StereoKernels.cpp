/*
 * Generates the OpenCL C programs that combine a left-eye and a right-eye frame of three
 * interleaved channels into one output frame, as an anaglyph, a difference, a mix or a spatial
 * layout. Each compositor is written once against macros such as LOAD, STORE and COPY, and
 * stereoKernels() joins it with the definitions for each sample type. A work item handles one
 * pixel of an eye and returns if it lies outside the frame. The argument lists differ: some
 * kernels end at height, others add lower and upper limits or an eyeOrder, so the caller has to
 * set arguments to suit the kernel.
 */
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include <string>

namespace OpenCL::kernels {

namespace {

// One sample type the compositors are generated for. A new type needs a definition of every macro
// that the prelude and the bodies use.
struct StereoSample
{
    // Appended to the compositor's base name as it stands, underscore included, to form the kernel
    // name.
    const char* suffix;
    // Macro text placed ahead of everything else. The half version of COPY goes through vload_half
    // and vstore_half_rte because plain access to half values needs an optional OpenCL extension.
    const char* definitions;
};

// LOAD gives the raw sample, NORM the sample on the CPU twin's normalised scale; STORE_INT truncates.
const StereoSample stereoSamples[] = {
    {"_BGR8", R"CL(
#define ELEMENT uchar
#define IS_HALF 0
#define SCALE 255.0f
#define R_INDEX 2
#define G_INDEX 1
#define B_INDEX 0
#define LOAD(p, i) convert_float((p)[i])
#define STORE(p, i, v) ((p)[i] = (uchar)(v))
#define COPY(o, oi, p, pi) ((o)[oi] = (p)[pi])
)CL"},
    {"_RGB16", R"CL(
#define ELEMENT ushort
#define IS_HALF 0
#define SCALE 65535.0f
#define R_INDEX 0
#define G_INDEX 1
#define B_INDEX 2
#define LOAD(p, i) convert_float((p)[i])
#define STORE(p, i, v) ((p)[i] = (ushort)(v))
#define COPY(o, oi, p, pi) ((o)[oi] = (p)[pi])
)CL"},
    {"_half", R"CL(
#define ELEMENT half
#define IS_HALF 1
#define SCALE 1.0f
#define R_INDEX 0
#define G_INDEX 1
#define B_INDEX 2
#define LOAD(p, i) vload_half((i), (p))
#define STORE(p, i, v) vstore_half_rte((v), (i), (p))
#define COPY(o, oi, p, pi) vstore_half_rte(vload_half((pi), (p)), (oi), (o))
)CL"},
};

// Shared by all the bodies and dependent on the sample macros, IS_HALF and SCALE above all. The
// limits are in sample units, not normalised ones: for 8 bits with limits 16 and 235, 1.0 scales
// to 255 and gives 235, 0.05 scales to 12.75 and gives 16, and 0.5 scales to 127.5 and is cut to
// 127. Contraction is off so that multiply and add are rounded separately, in the bracketed order.
const char* prelude = R"CL(
#pragma OPENCL FP_CONTRACT OFF
inline float stereo_luma(float r, float g, float b)
{
    return (0.299f * r + 0.587f * g) + 0.114f * b;
}
// A normalised value back to the sample range, limited to [lower, upper].
inline float stereo_range(float v, float lower, float upper)
{
#if IS_HALF
    return clamp(v, lower, upper);
#else
    const float scaled = v * SCALE;
    return scaled > upper ? upper : (scaled <= lower ? lower : trunc(scaled));
#endif
}
#define PIXEL_INDEX const int x = get_global_id(0), y = get_global_id(1); \
    if (x >= width || y >= height) return; \
    const size_t i = ((size_t)y * width + x) * 3;
)CL";

// Copies samples unchanged, so it takes no limits. The index macros keep the red of the left eye
// in the red slot whether the frame is stored as RGB or BGR.
const char* redCyan = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height)
{
    PIXEL_INDEX
    COPY(out, i + R_INDEX, left, i + R_INDEX);
    COPY(out, i + G_INDEX, right, i + G_INDEX);
    COPY(out, i + B_INDEX, right, i + B_INDEX);
}
)CL";

// The left eye's green and blue make the red; the right eye gives green and blue.
const char* optimized = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height, float lower, float upper)
{
    PIXEL_INDEX
    const float s = 0.45f * LOAD(left, i + G_INDEX) + 1.05f * LOAD(left, i + B_INDEX);
#if IS_HALF
    STORE(out, i + R_INDEX, clamp(s, lower, upper));
#else
    STORE(out, i + R_INDEX, clamp(s, lower, upper));
#endif
    COPY(out, i + G_INDEX, right, i + G_INDEX);
    COPY(out, i + B_INDEX, right, i + B_INDEX);
}
)CL";

// Red is the luma of the left eye; green and blue come from the right eye but still pass through
// the range limits. A left pixel of R 200, G 100, B 50 in 8 bits gives 59.8 + 58.7 + 5.7 = 124.2,
// stored as 124 if the limits allow it.
const char* halfColor = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height, float lower, float upper)
{
    PIXEL_INDEX
    const float red = stereo_luma(LOAD(left, i + R_INDEX) / SCALE, LOAD(left, i + G_INDEX) / SCALE,
                                  LOAD(left, i + B_INDEX) / SCALE);
    STORE(out, i + R_INDEX, stereo_range(red, lower, upper));
    STORE(out, i + G_INDEX, stereo_range(LOAD(right, i + G_INDEX) / SCALE, lower, upper));
    STORE(out, i + B_INDEX, stereo_range(LOAD(right, i + B_INDEX) / SCALE, lower, upper));
}
)CL";

// Each eye is reduced to its luma, the left going to red and the right to blue. The power of about
// 2/3 lifts the mid-tones: a luma of 0.125 becomes 0.25, which is 63 in 8 bits. Green carries no
// picture, yet it goes through stereo_range so that it ends at the lower limit when that is above
// zero.
const char* trueAnaglyph = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height, float lower, float upper)
{
    PIXEL_INDEX
    const float red = pow(stereo_luma(LOAD(left, i + R_INDEX) / SCALE, LOAD(left, i + G_INDEX) / SCALE,
                                      LOAD(left, i + B_INDEX) / SCALE), 0.6666667f);
    const float blue = pow(stereo_luma(LOAD(right, i + R_INDEX) / SCALE, LOAD(right, i + G_INDEX) / SCALE,
                                       LOAD(right, i + B_INDEX) / SCALE), 0.6666667f);
    STORE(out, i + R_INDEX, stereo_range(red, lower, upper));
    STORE(out, i + G_INDEX, stereo_range(0.0f, lower, upper));
    STORE(out, i + B_INDEX, stereo_range(blue, lower, upper));
}
)CL";

// Left minus right, centred on mid-grey. Equal 8-bit samples give 127.5, stored as 127; left 200
// against right 100 gives about 227, and 255 against 0 exceeds the range and ends at the upper
// limit. Channels are treated alike, so the storage order does not matter.
const char* difference = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height, float lower, float upper)
{
    PIXEL_INDEX
    for (int c = 0; c < 3; ++c) {
        const float a = LOAD(left, i + c), b = LOAD(right, i + c);
#if IS_HALF
        STORE(out, i + c, clamp((a - b) + 0.5f, lower, upper));
#else
        const float v = ((a / SCALE - b / SCALE) + 0.5f) * SCALE;
        STORE(out, i + c, v > upper ? upper : (v <= lower ? lower : trunc(v)));
#endif
    }
}
)CL";

// The average of both eyes, channel by channel. Integer samples are truncated before the limits
// apply, so 100 and 101 give 100. Half samples are averaged directly, without the trip through
// SCALE.
const char* overlay = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height, float lower, float upper)
{
    PIXEL_INDEX
    for (int c = 0; c < 3; ++c) {
        const float a = LOAD(left, i + c), b = LOAD(right, i + c);
#if IS_HALF
        STORE(out, i + c, clamp((a + b) * 0.5f, lower, upper));
#else
        const float v = ((b / SCALE + a / SCALE) * 0.5f) * SCALE;
        STORE(out, i + c, clamp(trunc(v), lower, upper));
#endif
    }
}
)CL";

// The layouts move whole pixels.
const char* pixelInterleave = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height)
{
    PIXEL_INDEX
    global const ELEMENT* from = (x + y) % 2 == 0 ? left : right;
    for (int c = 0; c < 3; ++c)
        COPY(out, i + c, from, i + c);
}
)CL";

// A checkerboard of 20 x 20 pixel blocks. The comparison acts as an exclusive or: at (0, 0) both
// tests are true, so the first block is from the right eye, and at (25, 0) they differ, so the
// next is from the left. The pixel interleave starts with the left eye instead.
const char* blockInterleave = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height)
{
    PIXEL_INDEX
    global const ELEMENT* from = ((x % 40 < 20) != (y % 40 < 20)) ? left : right;
    for (int c = 0; c < 3; ++c)
        COPY(out, i + c, from, i + c);
}
)CL";

// With eyeOrder 0 the left eye fills the even rows, with 1 the odd rows. Any other value matches
// no row and yields the right eye throughout.
const char* lineInterleave = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height, int eyeOrder)
{
    PIXEL_INDEX
    global const ELEMENT* from = y % 2 == eyeOrder ? left : right;
    for (int c = 0; c < 3; ++c)
        COPY(out, i + c, from, i + c);
}
)CL";

// width and height are those of one eye, and out must hold rows of twice that width. For width 4,
// pixel (1, 1) is read at element 15 and written at 27 for the left eye and 39 for the right,
// which is column 5 of the same output row.
const char* sideBySide = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height)
{
    PIXEL_INDEX
    const size_t l = ((size_t)y * 2 * width + x) * 3, r = l + (size_t)width * 3;
    for (int c = 0; c < 3; ++c) {
        COPY(out, l + c, left, i + c);
        COPY(out, r + c, right, i + c);
    }
}
)CL";

// out must hold twice the height of one eye. Here lower is the element offset of the second
// picture, not a range limit: a 4 x 2 frame puts it 24 elements on. An eyeOrder of 1 puts the
// right eye on top, and other values the left.
const char* topBottom = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* left, global const ELEMENT* right, global ELEMENT* out, int width,
                        int height, int eyeOrder)
{
    PIXEL_INDEX
    global const ELEMENT* top = eyeOrder == 1 ? right : left;
    global const ELEMENT* bottom = eyeOrder == 1 ? left : right;
    const size_t lower = i + (size_t)width * height * 3;
    for (int c = 0; c < 3; ++c) {
        COPY(out, i + c, top, i + c);
        COPY(out, lower + c, bottom, i + c);
    }
}
)CL";

} // namespace

// Returns 33 entries, eleven compositors in three sample types, built anew on each call.
std::vector<BuiltinSource> stereoKernels()
{
    // Base names and their bodies. The final kernel name also carries the sample suffix, for
    // example "stereo3d_overlay50_half".
    const std::pair<const char*, const char*> bodies[] = {{"stereo3d_anaglyphRedCyan", redCyan},
                                                          {"stereo3d_anaglyphOptimized", optimized},
                                                          {"stereo3d_anaglyphHalfColor", halfColor},
                                                          {"stereo3d_anaglyphTrue", trueAnaglyph},
                                                          {"stereo3d_difference", difference},
                                                          {"stereo3d_overlay50", overlay},
                                                          {"stereo3d_pixelInterleave", pixelInterleave},
                                                          {"stereo3d_blockInterleave", blockInterleave},
                                                          {"stereo3d_lineInterleave", lineInterleave},
                                                          {"stereo3d_sideBySide", sideBySide},
                                                          {"stereo3d_topBottom", topBottom}};
    std::vector<BuiltinSource> out;
    for (const auto& [base, body] : bodies)
        for (const StereoSample& sample : stereoSamples) {
            const std::string name = std::string(base) + sample.suffix;
            // The order matters: the prelude tests IS_HALF, which the preprocessor would take as 0
            // if it were not yet defined, and the body needs KERNEL_NAME for its signature. The
            // prelude ends in a newline, so the define starts on a line of its own.
            out.push_back({name, std::string(sample.definitions) + prelude + "#define KERNEL_NAME " + name +
                                     "\n" + body});
        }
    return out;
}

} // namespace OpenCL::kernels
