/*
 * Builds the OpenCL C sources of the resize, range-mapping, rotation, saturation and
 * blur-combining kernels and adds them to a CLStore. Most bodies are templates: build() puts
 * macros for the kernel name, the sample type and the variant in front, so one body serves several
 * entries. Filtered resizing takes two passes, X then Y, which hand over a transposed image. The
 * list is built on first use and shared afterwards, and ensureOutputStageKernels() relies on its
 * order to tell whether a store already has it.
 */
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include "imaging/opencl/CLStore.h"

#include <set>

namespace OpenCL::kernels {

namespace {

// Sums round as the CPU twins' do only without contraction into fused multiply-adds.
const char* prelude = "#pragma OPENCL FP_CONTRACT OFF\n";

// One sample type of the resize and saturation kernels. build() makes the whole set of resize
// kernels for each entry of scalerSamples, so a new entry there adds a full family.
struct ScalerSample
{
    // Ends the kernel names of this type. build() also compares it with "half" and "float" when it
    // makes the saturation kernels, so changing a suffix changes more than a name.
    const char* suffix;
    // Must define SAMPLE, LOAD(p, i) and STORE(p, i, v). The index counts single samples, not
    // pixels or bytes, and LOAD yields a float whatever the stored type.
    const char* definitions;
};

// Integer stores truncate: every value reaching them is already limited to [black, white].
const ScalerSample scalerSamples[] = {
    {"unsigned_char", R"CL(
#define SAMPLE uchar
#define LOAD(p, i) convert_float((p)[i])
#define STORE(p, i, v) ((p)[i] = (uchar)(v))
)CL"},
    {"unsigned_short", R"CL(
#define SAMPLE ushort
#define LOAD(p, i) convert_float((p)[i])
#define STORE(p, i, v) ((p)[i] = (ushort)(v))
)CL"},
    {"half", R"CL(
#define SAMPLE half
#define LOAD(p, i) vload_half((i), (p))
#define STORE(p, i, v) vstore_half((v), (i), (p))
)CL"},
    {"float", R"CL(
#define SAMPLE float
#define LOAD(p, i) ((p)[i])
#define STORE(p, i, v) ((p)[i] = (v))
)CL"},
};

// Each work item writes one int, so the global size is the number of ints to fill, a quarter of
// the byte count. The value is repeated as a whole 32-bit pattern, unlike the single byte of the C
// function of that name.
const char* memset = R"CL(
kernel void cl_memset(global int* buffer, int value)
{
    buffer[get_global_id(0)] = value;
}
)CL";

// Source indexes are limited to the crop rectangle, so that no read leaves it whatever the fit.
const char* bilinear = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* src, global SAMPLE* dst, int srcOffset, int srcWidth,
                        int srcHeight, int cropWidth, int cropHeight, int dstWidth, int dstHeight,
                        int srcChannels, int dstChannels, float scaleX, float scaleY, float wOffsetX,
                        float wOffsetY, float black, float white, float alpha)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= dstWidth || y >= dstHeight)
        return;
    const float u = ((float)x + wOffsetX) * scaleX;
    const float v = ((float)y + wOffsetY) * scaleY;
    const int i = clamp((int)u, 0, cropWidth - 1);
    const int j = clamp((int)v, 0, cropHeight - 1);
    size_t o = ((size_t)y * dstWidth + x) * dstChannels;
    if (dstChannels == 4) {
        STORE(dst, o, alpha);
        ++o;
    }
    const size_t p00 = srcOffset + ((size_t)j * srcWidth + i) * srcChannels;
#if NEAREST
    for (int c = 0; c < 3; ++c)
        STORE(dst, o + c, LOAD(src, p00 + c));
#else
    const int i2 = min(i + 1, cropWidth - 1), j2 = min(j + 1, cropHeight - 1);
    const float fx = u - (float)i, fy = v - (float)j;
    const size_t p01 = srcOffset + ((size_t)j * srcWidth + i2) * srcChannels;
    const size_t p10 = srcOffset + ((size_t)j2 * srcWidth + i) * srcChannels;
    const size_t p11 = srcOffset + ((size_t)j2 * srcWidth + i2) * srcChannels;
    for (int c = 0; c < 3; ++c) {
        const float value = (1.0f - fx) * (1.0f - fy) * LOAD(src, p00 + c) + fx * (1.0f - fy) * LOAD(src, p01 + c) +
                            (1.0f - fx) * fy * LOAD(src, p10 + c) + fx * fy * LOAD(src, p11 + c);
        STORE(dst, o + c, clamp(value, black, white));
    }
#endif
}
)CL";

// Has no bounds test of its own: the global range, its offset included, selects the rectangle to
// fill and has to lie inside the destination. With four channels the alpha comes first and the
// three colour samples follow it.
const char* borderFill = R"CL(
kernel void KERNEL_NAME(global SAMPLE* dst, int dstWidth, int dstChannels, float black, float alpha)
{
    const int x = get_global_id(0), y = get_global_id(1);
    size_t o = ((size_t)y * dstWidth + x) * dstChannels;
    if (dstChannels == 4) {
        STORE(dst, o, alpha);
        ++o;
    }
    for (int c = 0; c < 3; ++c)
        STORE(dst, o + c, black);
}
)CL";

// Texels are fetched by whole-number coordinates without any filtering. CLK_ADDRESS_NONE leaves
// reads outside an image undefined, so the position tables and the window limits have to keep each
// coordinate inside.
const char* filterSampler =
    "__constant sampler_t sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_NONE | CLK_FILTER_NEAREST;\n";

// The X pass writes its sums transposed: source row y, output column x at column y, row x.
const char* noScaleX = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* srcBuffer, __write_only image2d_t dstImage, int srcBufferOffset,
                        int width, int height, int srcPixelStride, int offset, int xStart, int xEnd, float black,
                        float white)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x < xStart || x >= xEnd || y >= height)
        return;
    const size_t s = (size_t)y * width * srcPixelStride + srcBufferOffset + (size_t)(x - offset) * srcPixelStride;
    float4 p = (float4)(LOAD(srcBuffer, s), LOAD(srcBuffer, s + 1), LOAD(srcBuffer, s + 2), 1.0f);
    p.xyz = clamp(p.xyz, black, white);
    write_imagef(dstImage, (int2)(y, x), p);
}
)CL";

// Weights and positions are tables with the tap number across and the output column, counted from
// `offset`, down. A position is a pixel index within the source row. With PPP set, a negative
// colour sum makes the whole pixel be summed again as logarithms; inputs are raised to 0 and
// shifted by 0.0108 first, since log10 needs a positive argument. Taking the shift off again can
// leave a value between -0.0108 and 0, which the last max() lifts to 0. Values above white pass
// on, to be limited in the Y pass.
const char* filterX = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* srcBuffer, __write_only image2d_t dstImage,
                        __read_only image2d_t pixelWeight, __read_only image2d_t pixelPosition,
                        __private const int srcBufferOffset, __private const int width,
                        __private const int height, __private const int srcPixelStride,
                        __private const int noOfWeights, __private const int offset, __private const int xStart,
                        __private const int xEnd, __private const int frameWidthCrop)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x < xStart || x >= xEnd)
        return;
    const int rowOffset = y * width * srcPixelStride + srcBufferOffset;
    const int k = x - offset;
    float4 acc = (float4)(0.0f);
    for (int i = 0; i < noOfWeights; ++i) {
        const int s = read_imagei(pixelPosition, sampler, (int2)(i, k)).x * srcPixelStride + rowOffset;
        const float4 p = (float4)(LOAD(srcBuffer, s), LOAD(srcBuffer, s + 1), LOAD(srcBuffer, s + 2), 1.0f);
        acc += p * read_imagef(pixelWeight, sampler, (int2)(i, k)).x;
    }
#if PPP
    if (acc.x < 0.0f || acc.y < 0.0f || acc.z < 0.0f) {
        acc = (float4)(0.0f);
        for (int i = 0; i < noOfWeights; ++i) {
            const int s = read_imagei(pixelPosition, sampler, (int2)(i, k)).x * srcPixelStride + rowOffset;
            float4 p = (float4)(LOAD(srcBuffer, s), LOAD(srcBuffer, s + 1), LOAD(srcBuffer, s + 2), 1.0f);
            p.xyz = max(p.xyz, 0.0f);
            acc += native_log10(p + 0.0108f) * read_imagef(pixelWeight, sampler, (int2)(i, k)).x;
        }
        acc = native_powr(10.0f, acc) - 0.0108f;
    }
#endif
    acc = max(acc, 0.0f);
    write_imagef(dstImage, (int2)(y, x), acc);
}
)CL";

// The Y passes run over (output row, output column) and read one row of the transposed intermediate.
const char* noScaleY = R"CL(
kernel void KERNEL_NAME(__read_only image2d_t srcImage, global SAMPLE* dstBuffer, int width, int height,
                        int dstChannels, int dstChannelStride, int dstPixelStride, int offsetX, int offsetY,
                        int xStart, int xEnd, int yEnd, float black, float white, float borderBlack, float alpha)
{
    const int x = get_global_id(0), y = get_global_id(1);
    int dstPx = (y + height * x) * dstPixelStride;
    if (y >= offsetY && y < yEnd && x >= xStart && x < xEnd) {
        const float4 acc = clamp(read_imagef(srcImage, sampler, (int2)(x - offsetX, y)), black, white);
        STORE_ALPHA
        STORE(dstBuffer, dstPx, acc.x);
        STORE(dstBuffer, dstPx + 1, acc.y);
        STORE(dstBuffer, dstPx + 2, acc.z);
    } else {
        STORE_ALPHA
        STORE(dstBuffer, dstPx, borderBlack);
        STORE(dstBuffer, dstPx + 1, borderBlack);
        STORE(dstBuffer, dstPx + 2, borderBlack);
    }
}
)CL";

// Here x is the output row and y the output column, so `height` acts as the number of pixels per
// output row: with height 1920 and a pixel stride of 3, x = 2 and y = 5 start at (5 + 3840) * 3 =
// 11535. The tables are indexed by x - offsetX and give columns of the intermediate image, which
// are source rows. Items outside the window store borderBlack, so a single run writes the picture
// and its borders. The clamp to [black, white] comes after the PPP step, so it also limits what
// that step produces.
const char* filterY = R"CL(
kernel void KERNEL_NAME(__read_only image2d_t srcImage, global SAMPLE* dstBuffer, __read_only image2d_t pixelWeight,
                        __read_only image2d_t pixelPosition, __private const int width, __private const int height,
                        __private const int dstChannels, __private const int dstChannelStride,
                        __private const int dstPixelStride, __private const int noOfWeights,
                        __private const int offsetX, __private const int offsetY, __private const int xStart,
                        __private const int xEnd, __private const int yEnd, __private const float black,
                        __private const float white, __private const float borderBlack,
                        __private const float alpha)
{
    const int x = get_global_id(0), y = get_global_id(1);
    int dstPx = (y + height * x) * dstPixelStride;
    if (y >= offsetY && y < yEnd && x >= xStart && x < xEnd) {
        const int k = x - offsetX;
        float4 acc = (float4)(0.0f);
        for (int i = 0; i < noOfWeights; ++i) {
            const int r = read_imagei(pixelPosition, sampler, (int2)(i, k)).x;
            acc += read_imagef(srcImage, sampler, (int2)(r, y)) * read_imagef(pixelWeight, sampler, (int2)(i, k)).x;
        }
#if PPP
        if (acc.x < 0.0f || acc.y < 0.0f || acc.z < 0.0f) {
            acc = (float4)(0.0f);
            for (int i = 0; i < noOfWeights; ++i) {
                const int r = read_imagei(pixelPosition, sampler, (int2)(i, k)).x;
                float4 p = read_imagef(srcImage, sampler, (int2)(r, y));
                p.xyz = max(p.xyz, 0.0f);
                acc += native_log10(p + 0.0108f) * read_imagef(pixelWeight, sampler, (int2)(i, k)).x;
            }
            acc = native_powr(10.0f, acc) - 0.0108f;
        }
#endif
        acc = clamp(acc, black, white);
        STORE_ALPHA
        STORE(dstBuffer, dstPx, acc.x);
        STORE(dstBuffer, dstPx + 1, acc.y);
        STORE(dstBuffer, dstPx + 2, acc.z);
    } else {
        STORE_ALPHA
        STORE(dstBuffer, dstPx, borderBlack);
        STORE(dstBuffer, dstPx + 1, borderBlack);
        STORE(dstBuffer, dstPx + 2, borderBlack);
    }
}
)CL";

// Each sample s becomes minimum + s * range, truncated; every sample of the pixel, alpha included.
const char* restrictedSamples = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* src, global SAMPLE* dst, int width, int height, int samplesPerPixel,
                        float range, float minimum)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = ((size_t)y * width + x) * samplesPerPixel;
    for (int c = 0; c < samplesPerPixel; ++c)
        dst[i + c] = CONVERT(minimum + convert_float(src[i + c]) * range);
}
)CL";

// The 10-bit words are stored most significant byte first; bits outside the three samples are cleared.
const char* restrictedWords = R"CL(
inline uint swap_word(uint w)
{
    return (w >> 24) | ((w >> 8) & 0xff00u) | ((w << 8) & 0xff0000u) | (w << 24);
}
inline uint map10(uint s, float range, float minimum)
{
    return min((uint)(minimum + convert_float(s) * range), 1023u);
}
kernel void KERNEL_NAME(global const uint* src, global uint* dst, int width, int height, int samplesPerPixel,
                        float range, float minimum)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = (size_t)y * width + x;
    const uint w = swap_word(src[i]);
    const uint r = map10((w >> (SHIFT + 20)) & 0x3ffu, range, minimum);
    const uint g = map10((w >> (SHIFT + 10)) & 0x3ffu, range, minimum);
    const uint b = map10((w >> SHIFT) & 0x3ffu, range, minimum);
    dst[i] = swap_word((r << (SHIFT + 20)) | (g << (SHIFT + 10)) | (b << SHIFT));
}
)CL";

// One work item per result pixel index; items past the frame do nothing.
const char* rotate = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* in, int width, int height, int channels, global ELEMENT* out)
{
    const size_t i = get_global_id(0);
    const size_t n = (size_t)width * height;
    if (i >= n)
        return;
#if TURN == 90
    const size_t x = i % height, y = i / height;
    const size_t from = (size_t)(height - 1 - x) * width + y;
#elif TURN == 270
    const size_t x = i % height, y = i / height;
    const size_t from = x * width + (width - 1 - y);
#else
    const size_t from = n - 1 - i;
#endif
    for (int c = 0; c < channels; ++c)
        out[i * channels + c] = in[from * channels + c];
}
)CL";

// Moves each colour sample away from or towards the weighted sum of the three. Factor 0 gives
// grey; with a sum of 100 and a factor of 1.5, a sample of 180 becomes 100 + 1.5 * 80 = 220. The
// weights apply in storage order, so w0 belongs to whichever colour is stored first. Samples from
// the fourth on are copied unchanged.
const char* saturation = R"CL(
kernel void KERNEL_NAME(global const SAMPLE* src, global SAMPLE* dst, int width, int height, int channels,
                        float minimum, float maximum, float factor, float w0, float w1, float w2)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = ((size_t)y * width + x) * channels;
    const float s0 = LOAD(src, i), s1 = LOAD(src, i + 1), s2 = LOAD(src, i + 2);
    const float luma = w0 * s0 + w1 * s1 + w2 * s2;
    STORE_CLAMPED(dst, i, clamp(luma + factor * (s0 - luma), minimum, maximum));
    STORE_CLAMPED(dst, i + 1, clamp(luma + factor * (s1 - luma), minimum, maximum));
    STORE_CLAMPED(dst, i + 2, clamp(luma + factor * (s2 - luma), minimum, maximum));
    for (int c = 3; c < channels; ++c)
        STORE(dst, i + c, LOAD(src, i + c));
}
)CL";

// The looping column passes of the skin and unsharp-mask components (unroll mode 0): the blur of the
// transposed row blur along x, then each pass's own step. The weights arrive whole, centre at `radius`.
const char* columnPassHead = R"CL(
#pragma OPENCL FP_CONTRACT OFF
__kernel void KERNEL_NAME(__read_only image2d_t srcImage, __read_only image2d_t blurImage,
                          __write_only image2d_t dstImage, __global const float* mask, __local float* lmask,
                          sampler_t sampler, int radius, PARAMETERS)
{
    for (int i = 0; i <= radius; ++i)
        lmask[i] = mask[radius - i];
    barrier(CLK_LOCAL_MEM_FENCE);
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x - (int)get_global_offset(0) < get_image_height(dstImage) &&
        y - (int)get_global_offset(1) < get_image_width(dstImage)) {
        float4 wsum = read_imagef(blurImage, sampler, (int2)(x, y)) * lmask[0];
        for (int i = 1; i <= radius; ++i)
            wsum += (read_imagef(blurImage, sampler, (int2)(x - i, y)) +
                     read_imagef(blurImage, sampler, (int2)(x + i, y))) * lmask[i];
        float4 result;
        STEP
        write_imagef(dstImage, (int2)(y - (int)get_global_offset(1), x - (int)get_global_offset(0)), result);
    }
}
)CL";

// What sets one column pass apart from another; columnPassHead holds the rest. The shared part
// leaves the blurred value in `wsum`, having folded the weights into lmask with the centre at
// index 0. It reads just the first radius + 1 weights and uses each for both sides, so the mask
// has to be symmetric, and lmask needs room for radius + 1 floats.
const struct
{
    // Serves both as the name of the entry and as the name of the kernel function in its text.
    const char* name;
    // Inserted after `int radius, ` in the parameter list, so it cannot be empty, and its first
    // parameter is kernel argument 7. Reordering the text changes which argument index sets which
    // value.
    const char* parameters;
    // Statements that must assign `result`, which is written straight afterwards. They may use
    // wsum, x, y and the images. In the inverting pass, a source of 100, a blur of 90 and a
    // maximum of 255 give 100 - 90 + 127.5 = 137.5, and inverted 117.5.
    const char* step;
} columnPasses[] = {
    {"skin_BlurAndInvertY_kernel_float", "float pixelMaxValue",
     "const float4 srcPixel = read_imagef(srcImage, sampler, (int2)(y, x)); "
     "result = srcPixel - wsum + (0.5f * pixelMaxValue); "
     "result = pixelMaxValue - max(min(result, pixelMaxValue), 0.0f);"},
    {"skin_BlurAndBlendY_kernel_float", "float amount, float pixelMaxValue",
     "const float4 srcPixel = read_imagef(srcImage, sampler, (int2)(y + (int)get_global_offset(0), x)) / "
     "pixelMaxValue; "
     "result = mad(wsum / pixelMaxValue - 0.5f, amount, 0.5f); "
     "result = select(2.0f * srcPixel * result, mad((1.0f - srcPixel) * (result - 1.0f), 2.0f, 1.0f), "
     "isgreater(result, 0.5f)) * pixelMaxValue;"},
    {"unsharpMask_BlurAndBlendY_kernel_float",
     "float amount, float threshold, float pixelMinValue, float pixelMaxValue",
     "result = read_imagef(srcImage, sampler, (int2)(y + (int)get_global_offset(0), x)); "
     "const float4 delta = result - wsum; "
     "result = select(result, clamp(mad(delta, amount, result), pixelMinValue, pixelMaxValue), "
     "isgreater(fabs(delta), threshold));"},
};

// Makes one preprocessor line. The value must hold no line break, since that would end the
// directive and leave the rest as program text. The name may include macro parameters, as in
// STORE_CLAMPED(p, i, v).
std::string define(const std::string& name, const std::string& value)
{
    return "#define " + name + " " + value + "\n";
}

// Assembles the full list. In each entry the macros come before the body that uses them, and the
// entry's name equals the name of its kernel function, so one string finds both the text and the
// function.
std::vector<BuiltinSource> build()
{
    std::vector<BuiltinSource> out;
    // Goes in as it stands, because this text spells out its kernel name and uses no macros.
    out.push_back({"cl_memset", memset});
    // Shared by the two Y-pass bodies. It moves dstPx past the alpha, so it has to run before the
    // colour stores: with a pixel starting at 40 and a channel stride of 1, alpha goes to 40 and
    // the colours to 41, 42 and 43. With any other channel count it does nothing. A body using it
    // needs a dstPx it can change, and dstBuffer, dstChannels, dstChannelStride and alpha under
    // exactly these names.
    const std::string storeAlpha =
        define("STORE_ALPHA", "if (dstChannels == 4) { STORE(dstBuffer, dstPx, alpha); "
                              "dstPx += dstChannelStride; }");
    for (const ScalerSample& sample : scalerSamples) {
        const std::string suffix = sample.suffix;
        // `extra` carries what one variant needs beyond the sample type, such as the sampler,
        // STORE_ALPHA or a switch. It stands before the body because the #if tests and macro uses
        // there depend on it.
        auto add = [&](const std::string& base, const std::string& extra, const char* body) {
            const std::string name = base + suffix;
            out.push_back({name, prelude + std::string(sample.definitions) + define("KERNEL_NAME", name) +
                                     extra + body});
        };
        // Output position x maps to (x + wOffsetX) * scaleX. With offset 0 and scale 0.5, x = 5
        // gives 2.5, so columns 2 and 3 count half each. At the last crop column the second tap
        // falls on the same pixel as the first.
        add("resize_bilinear_kernel_", define("NEAREST", "0"), bilinear);
        // Takes the pixel at the truncated position, so 2.9 still reads column 2. Samples are
        // copied without the clamp to [black, white] that the bilinear variant applies.
        add("resize_nearest_kernel_", define("NEAREST", "1"), bilinear);
        add("resize_borderfill_kernel_", "", borderFill);
        // Takes one source pixel per output column, at x - offset, in place of a weighted sum. It
        // limits colours to [black, white] in this pass already, whereas filterX only cuts off
        // negative values.
        add("resize_noScaleX_kernel_", filterSampler, noScaleX);
        // Reads the intermediate at column x - offsetX, row y, which undoes the transposition of
        // the X pass. Window, borders and alpha work as in filterY, so the two can follow either X
        // pass.
        add("resize_noScaleY_kernel_", filterSampler + storeAlpha, noScaleY);
        add("resize_filterScalarX_kernel_", filterSampler + define("PPP", "0"), filterX);
        // PPP is always defined as 0 or 1, as the bodies test its value with #if. The plain
        // variants limit a negative sum without summing again.
        add("resize_filterScalarX_PPP_kernel_", filterSampler + define("PPP", "1"), filterX);
        add("resize_filterScalarY_kernel_", filterSampler + storeAlpha + define("PPP", "0"), filterY);
        add("resize_filterScalarY_PPP_kernel_", filterSampler + storeAlpha + define("PPP", "1"), filterY);
    }
    {
        // The store also carries a bilinear scaler of 32-bit unsigned samples.
        const std::string name = "resize_bilinear_kernel_unsigned_int";
        // Written out here because an entry in scalerSamples would bring the other resize kernels
        // and a saturation kernel as well. Samples pass through float, which holds whole numbers
        // exactly up to 16777216; larger ones may be rounded.
        out.push_back({name, prelude +
                                 std::string("#define SAMPLE uint\n#define LOAD(p, i) convert_float((p)[i])\n"
                                             "#define STORE(p, i, v) ((p)[i] = (uint)(v))\n") +
                                 define("KERNEL_NAME", name) + define("NEAREST", "0") + bilinear});
    }

    // The conversion saturates and truncates: with minimum 16 and range 0.5, a sample of 101 gives
    // 66.5 and is stored as 66.
    out.push_back({"smpteRestrictedValues_kernel_unsigned_char",
                   prelude + define("KERNEL_NAME", "smpteRestrictedValues_kernel_unsigned_char") +
                       define("SAMPLE", "uchar") + define("CONVERT", "convert_uchar_sat_rtz") +
                       restrictedSamples});
    out.push_back({"smpteRestrictedValues_kernel_unsigned_short",
                   prelude + define("KERNEL_NAME", "smpteRestrictedValues_kernel_unsigned_short") +
                       define("SAMPLE", "ushort") + define("CONVERT", "convert_ushort_sat_rtz") +
                       restrictedSamples});
    // SHIFT is the bit position of the lowest sample once the bytes are swapped. With 0 the three
    // samples occupy bits 20 to 29, 10 to 19 and 0 to 9. Each mapped sample is capped at 1023,
    // since a larger one would spill into the bits of its neighbour.
    out.push_back({"smpteRestrictedValues_kernel_r210",
                   prelude + define("KERNEL_NAME", "smpteRestrictedValues_kernel_r210") +
                       define("SHIFT", "0") + restrictedWords});
    // With SHIFT 2 the samples sit two bits higher, at 22 to 31, 12 to 21 and 2 to 11, and the two
    // lowest bits of the swapped word become 0.
    out.push_back({"smpteRestrictedValues_kernel_dpx_10",
                   prelude + define("KERNEL_NAME", "smpteRestrictedValues_kernel_dpx_10") +
                       define("SHIFT", "2") + restrictedWords});

    // Halves are moved as their bits.
    const std::pair<const char*, const char*> elements[] = {
        {"unsigned_char", "uchar"}, {"unsigned_short", "ushort"}, {"half", "ushort"}, {"float", "float"}};
    // The turns are clockwise, and for 90 and 270 the result has rows of `height` pixels. With a
    // source 3 wide and 2 high, result pixel 0 comes from index 3 (bottom left) at 90, from index
    // 2 (top right) at 270 and from index 5 (the last) at 180. TURN has to be a plain number
    // because the body compares it in #if.
    for (const char* turn : {"90", "180", "270"})
        for (const auto& [suffix, element] : elements) {
            const std::string name = std::string("rotate_") + turn + "_" + suffix;
            out.push_back({name, define("KERNEL_NAME", name) + define("ELEMENT", element) +
                                     define("TURN", turn) + rotate});
        }

    // Integer results truncate toward zero after the clamp, as the CPU twin stores them.
    for (const ScalerSample& sample : scalerSamples) {
        const std::string suffix = sample.suffix;
        // Saturation kernels exist for bytes, shorts and halves only.
        if (suffix == "float")
            continue;
        const std::string name = "saturation_kernel_" + suffix;
        // STORE_CLAMPED takes just the three colour results; further channels go through plain
        // STORE. Halves keep their fraction, so they skip trunc().
        const std::string store = suffix == "half" ? "STORE(p, i, v)" : "STORE(p, i, trunc(v))";
        out.push_back({name, prelude + std::string(sample.definitions) + define("KERNEL_NAME", name) +
                                 define("STORE_CLAMPED(p, i, v)", store) + saturation});
    }
    for (const auto& pass : columnPasses)
        out.push_back({pass.name, define("KERNEL_NAME", pass.name) + define("PARAMETERS", pass.parameters) +
                                      define("STEP", pass.step) + columnPassHead});
    // Appended last, so if there are any, the final one is the probe of
    // ensureOutputStageKernels().
    for (BuiltinSource& source : stereoKernels())
        out.push_back(std::move(source));
    return out;
}

} // namespace

const std::vector<BuiltinSource>& outputStageKernels()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. C++ makes other threads wait while the first one initialises it.
    static const std::vector<BuiltinSource> sources = build();
    return sources;
}

// Adds the kernels in list order, which puts the probe in last. If adding stops early with an
// exception, the probe is still missing and the next call goes through the list again.
void ensureOutputStageKernels(CLStore& store)
{
    // The last text is a probe: once it is in, every other one was added before it.
    const auto& sources = outputStageKernels();
    if (!store.get(sources.back().name).empty())
        return;
    std::vector<std::string> names;
    store.getKernelNames(names);
    // Taken once, before anything is added, so entries already in the store are left alone. The
    // loop does not update the set, hence the names in the list have to be unique.
    const std::set<std::string> present(names.begin(), names.end());
    for (const BuiltinSource& source : sources)
        if (!present.count(source.name))
            store.add(source.name, source.text, true);
}

} // namespace OpenCL::kernels
