// The kernels of the Metal colour components. The per-pixel maths is the CPU components' own
// (GradingFormulas.h, SampleConversion.h), so the back ends give the same results.
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/LutComponentSupport.h"
#include "imaging/cpu/SampleConversion.h"
#include "imaging/metal/kernels/KernelSupport.h"
#include "imaging/metal/kernels/MetalKernels.h"
#include "platform/metal/DefaultLibrary.h"
#include "platform/metal/Texture.h"

#include <Imath/half.h>

#include <cmath>
#include <string>

namespace Metal {

namespace {

using namespace ZarnImageProcessing;
using MTL::ThreadgroupContext;

// The sample layouts of the three-sample types: BGR8 lies B first.
template <typename T> struct GradingLayout
{
    // The sample size alone picks the layout: one-byte samples give r = 2 and b = 0, wider ones r
    // = 0 and b = 2. Green is at offset 1 in both, which is why the kernels write a literal 1 for
    // it.
    static constexpr bool bgr = sizeof(T) == 1;
    static constexpr int r = bgr ? 2 : 0;
    static constexpr int b = bgr ? 0 : 2;
    // Integers are graded on 0..1, halves (and floats) as they are.
    static constexpr float scale = grading::normalScale<T>();
};

// Into the sample type as the CPU components store a graded value on the full scale: integers truncated
// into 0..top, halves rounded into 0..top. The top is the smaller of the kernel's maximum and the scale.
template <typename T> T storeGraded(float v, float maximum)
{
    // Callers pass v already multiplied back by the scale, so it is compared with the maximum in
    // sample units, not on 0..1.
    const float top = std::min(maximum, GradingLayout<T>::scale);
    // In the float branch a NaN fails both comparisons and is stored as 0.
    if constexpr (grading::isHalf<T>())
        return sample::halfClampedPositive(v, top);
    else if constexpr (std::is_same_v<T, float>)
        return v > top ? top : (v > 0.0f ? v : 0.0f);
    else
        return sample::truncateClamped<T>(v, top);
}

// Nearest sample: the CDL's intermediate between its two kernels, so that untouched channels pass exactly
// (negative halves included: the saturation step's luma sees them).
template <typename T> T storeNearest(float v, float maximum)
{
    // Halves do not use the maximum here. Integers are rounded before the truncating store because
    // dividing by the scale and multiplying back can turn a sample of 200 into 199.99998, which
    // truncation alone would store as 199.
    if constexpr (grading::isHalf<T>())
        return sample::halfClampedSymmetric(v);
    else
        return sample::truncateClamped<T>(std::nearbyint(v), maximum);
}

// 0 input, 1 result, 2 width, 3 height, 4 slope/offset/power (nine floats), 5 three flags, 6 maximum.
template <typename T> void cdlSop(const ThreadgroupContext& g)
{
    using L = GradingLayout<T>;
    const std::uint64_t w = kernels::intArgument(g, 2), h = kernels::intArgument(g, 3);
    // The pixel loop indexes by width and height alone, so the buffer sizes are checked against
    // them before the first pixel is touched.
    kernels::requireBytes(g, 0, w * h * 3 * sizeof(T));
    kernels::requireBytes(g, 1, w * h * 3 * sizeof(T));
    kernels::requireBytes(g, 4, 9 * sizeof(float));
    kernels::requireBytes(g, 5, 3 * sizeof(std::int32_t));
    const T* in = g.buffer<T>(0);
    T* out = g.buffer<T>(1);
    const float* sop = g.buffer<float>(4);
    const std::int32_t* flags = g.buffer<std::int32_t>(5);
    const float maximum = g.value<float>(6);
    // Maps the channel number c (0 red, 1 green, 2 blue) to its offset in the pixel: {2, 1, 0} for
    // bytes, {0, 1, 2} otherwise. Parameters are indexed by c and samples by at[c]; mixing the two
    // would swap red and blue for bytes only.
    const int at[3] = {L::r, 1, L::b};
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        // Rows are packed without padding. With w = 4, pixel (1, 2) starts at sample (2 * 4 + 1) *
        // 3 = 27.
        const std::uint64_t p = (y * w + x) * 3;
        for (int c = 0; c < 3; ++c) {
            float v = sample::toFloat(in[p + at[c]]) / L::scale;
            // The nine floats are three slopes, three offsets and three powers, so blue (c = 2)
            // uses entries 2, 5 and 8. A channel whose flag is 0 skips the formula but still goes
            // through the scaling and the store below.
            if (flags[c])
                v = formulas::cdlSlopeOffsetPower(v, sop[c], sop[3 + c], sop[6 + c]);
            out[p + at[c]] = storeNearest<T>(v * L::scale, maximum);
        }
    });
}

// 0 input, 1 result, 2 width, 3 height, 4 saturation, 5 maximum.
template <typename T> void cdlSat(const ThreadgroupContext& g)
{
    using L = GradingLayout<T>;
    const std::uint64_t w = kernels::intArgument(g, 2), h = kernels::intArgument(g, 3);
    kernels::requireBytes(g, 0, w * h * 3 * sizeof(T));
    kernels::requireBytes(g, 1, w * h * 3 * sizeof(T));
    const T* in = g.buffer<T>(0);
    T* out = g.buffer<T>(1);
    const float saturation = g.value<float>(4);
    const float maximum = g.value<float>(5);
    const int at[3] = {L::r, 1, L::b};
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t p = (y * w + x) * 3;
        // All three samples are read before any is written: each result depends on the luma of the
        // whole input pixel, so merging the two loops would mix graded values into it if both
        // buffers were the same.
        float v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = sample::toFloat(in[p + at[c]]) / L::scale;
        const float luma = formulas::cdlLuma(v[0], v[1], v[2]);
        // The formula takes the scale as an argument, so its result goes to the store as it is,
        // unlike in lut1d and lut3d, where the kernel multiplies by the scale itself.
        for (int c = 0; c < 3; ++c)
            out[p + at[c]] =
                storeGraded<T>(formulas::cdlSaturation(v[c], luma, saturation, L::scale), maximum);
    });
}

// 0 input, 1 result, 2 table (R, G, B runs), 3 width, 4 height, 5 entries per channel, 6 maximum.
template <typename T> void lut1d(const ThreadgroupContext& g)
{
    using L = GradingLayout<T>;
    const std::uint64_t w = kernels::intArgument(g, 3), h = kernels::intArgument(g, 4);
    const int entries = static_cast<int>(kernels::intArgument(g, 5));
    // This has to come before the size check below, where a negative count converted to unsigned
    // would become a huge one.
    if (entries < 1)
        throw MTL::KernelError("the 1D LUT has no entries");
    kernels::requireBytes(g, 0, w * h * 3 * sizeof(T));
    kernels::requireBytes(g, 1, w * h * 3 * sizeof(T));
    kernels::requireBytes(g, 2, 3 * static_cast<std::uint64_t>(entries) * sizeof(float));
    const T* in = g.buffer<T>(0);
    T* out = g.buffer<T>(1);
    const float* table = g.buffer<float>(2);
    const float maximum = g.value<float>(6);
    // The table holds one complete run per channel, in the order R, G, B whatever the sample
    // layout. With 1024 entries green starts at float 1024 and blue at 2048.
    const float* curves[3] = {table, table + entries, table + 2 * entries};
    const int at[3] = {L::r, 1, L::b};
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t p = (y * w + x) * 3;
        for (int c = 0; c < 3; ++c) {
            const float v = sample::toFloat(in[p + at[c]]) / L::scale;
            // The graded input value is first turned into a position within the run of this
            // channel, and the curve is then evaluated at that position.
            const float value = formulas::lut1DValue(curves[c], entries, formulas::lut1DPosition(v, entries));
            out[p + at[c]] = storeGraded<T>(value * L::scale, maximum);
        }
    });
}

// Buffers 0 input, 1 result, texture 0 the lattice (RGBA floats), 2 edge, 3 width, 4 height, 5 maximum.
template <typename T> void lut3d(const ThreadgroupContext& g)
{
    using L = GradingLayout<T>;
    const int edge = static_cast<int>(kernels::intArgument(g, 2));
    const std::uint64_t w = kernels::intArgument(g, 3), h = kernels::intArgument(g, 4);
    const MTL::Texture& lattice = g.texture(0);
    const std::uint64_t m = static_cast<std::uint64_t>(edge);
    // The extents may exceed the edge, but both strides must match it exactly, because the lookup
    // below walks the texture memory as one packed array and is told only the edge. A node is four
    // 32-bit floats, or 16 bytes, so an edge of 33 needs 528 bytes per row and 17424 per image. An
    // edge below 1 is rejected first, before its unsigned copy m is compared.
    if (edge < 1 || lattice.pixelFormat() != MTL::PixelFormat::RGBA32Float || lattice.width() < m ||
        lattice.height() < m || lattice.depth() < m || lattice.bytesPerRow() != m * 16 ||
        lattice.bytesPerImage() != m * m * 16)
        throw MTL::KernelError("the 3D LUT texture does not hold the lattice");
    kernels::requireBytes(g, 0, w * h * 3 * sizeof(T));
    kernels::requireBytes(g, 1, w * h * 3 * sizeof(T));
    const T* in = g.buffer<T>(0);
    T* out = g.buffer<T>(1);
    const float maximum = g.value<float>(5);
    // The address of the first texel serves as the base of the whole lattice, which holds only
    // because of the exact strides required above.
    const float* table = static_cast<const float*>(lattice.texel(0, 0, 0));
    const int at[3] = {L::r, 1, L::b};
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t p = (y * w + x) * 3;
        // Each output sample depends on all three inputs, so the three axes are worked out before
        // anything is written.
        formulas::LatticeAxis axis[3];
        for (int c = 0; c < 3; ++c)
            axis[c] = formulas::latticeAxis(sample::toFloat(in[p + at[c]]) / L::scale, edge);
        float value[3];
        // The final 4 goes with the RGBA nodes, which are four floats apart, while value has room
        // for only the three colour results.
        formulas::lut3DValue(table, m, axis[0], axis[1], axis[2], value, 4);
        for (int c = 0; c < 3; ++c)
            out[p + at[c]] = storeGraded<T>(value[c] * L::scale, maximum);
    });
}

// 0 input, 1 result, 2 width, 3 height, 4 channels, 5 channel mask, 6 maximum, 7 input black, 8 input
// white, 9 inverse gamma, 10 output black, 11 output white.
template <typename T> void levels(const ThreadgroupContext& g)
{
    using L = GradingLayout<T>;
    const std::uint64_t w = kernels::intArgument(g, 2), h = kernels::intArgument(g, 3);
    const std::uint64_t channels = kernels::intArgument(g, 4);
    // One and two samples per pixel are accepted too, so the loop below runs over the actual
    // channel count and not over a fixed three.
    if (channels < 1 || channels > 4)
        throw MTL::KernelError("levels take one to four samples per pixel");
    kernels::requireBytes(g, 0, w * h * channels * sizeof(T));
    kernels::requireBytes(g, 1, w * h * channels * sizeof(T));
    const T* in = g.buffer<T>(0);
    T* out = g.buffer<T>(1);
    const std::int32_t mask = g.value<std::int32_t>(5);
    const float maximum = g.value<float>(6);
    const float inBlack = g.value<float>(7), inWhite = g.value<float>(8), exponent = g.value<float>(9);
    const float outBlack = g.value<float>(10), outWhite = g.value<float>(11);
    // Mask 7 maps every sample of the pixel, a fourth one included.
    const bool all = mask == 7;
    std::uint64_t mapped = 0;
    // Turns a single-channel mask into an offset in memory. Mask 4, blue, gives offset 0 for bytes
    // and 2 for wider samples.
    if (mask == 1)
        mapped = L::r;
    else if (mask == 2)
        mapped = 1;
    else if (mask == 4)
        mapped = L::b;
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t p = (y * w + x) * channels;
        for (std::uint64_t c = 0; c < channels; ++c) {
            // Samples that are not selected skip only the mapping; they are still scaled and pass
            // through the same store as the others.
            float v = sample::toFloat(in[p + c]) / L::scale;
            if (all || c == mapped)
                v = formulas::levelsMap(v, inBlack, inWhite, exponent, outBlack, outWhite);
            // The kernel's maximum limits floats only: integers are clamped to the full scale, and
            // halves go to a clamp of their own without being multiplied by the scale. Floats have
            // no lower limit here, so negative results are kept, and a NaN passes through std::min
            // unchanged because it is the first argument.
            if constexpr (grading::isHalf<T>())
                out[p + c] = sample::halfClampedNanHigh(v);
            else if constexpr (std::is_same_v<T, float>)
                out[p + c] = std::min(v, maximum);
            else
                out[p + c] = sample::truncateClamped<T>(v * L::scale, L::scale);
        }
    });
}

// 0 input, 1 result, 2 width, 3 height, 4 channels, 5 minimum, 6 maximum, 7 amount, 8-10 the luma weights
// in memory order.
template <typename T> void saturation(const ThreadgroupContext& g)
{
    using L = GradingLayout<T>;
    const std::uint64_t w = kernels::intArgument(g, 2), h = kernels::intArgument(g, 3);
    const std::uint64_t channels = kernels::intArgument(g, 4);
    // More than three samples are allowed; those after the third are copied at the end of the
    // pixel loop.
    if (channels < 3)
        throw MTL::KernelError("saturation takes three samples per pixel");
    kernels::requireBytes(g, 0, w * h * channels * sizeof(T));
    kernels::requireBytes(g, 1, w * h * channels * sizeof(T));
    const T* in = g.buffer<T>(0);
    T* out = g.buffer<T>(1);
    const float minimum = g.value<float>(5), maximum = g.value<float>(6), amount = g.value<float>(7);
    const float weight[3] = {g.value<float>(8), g.value<float>(9), g.value<float>(10)};
    const int at[3] = {L::r, 1, L::b};
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t p = (y * w + x) * channels;
        // Unlike the other grading kernels, this one works on the raw sample values without
        // dividing by the scale, so the integer store below needs no factor either.
        const float rgb[3] = {sample::toFloat(in[p + at[0]]), sample::toFloat(in[p + 1]),
                              sample::toFloat(in[p + at[2]])};
        // The weights arrive in memory order, so they are picked with the same offsets as the
        // samples. For bytes red's weight is weight[2], which is argument 10, and blue's is
        // weight[0], argument 8.
        const float luma =
            formulas::weightedLuma(rgb[0], rgb[1], rgb[2], weight[at[0]], weight[1], weight[at[2]]);
        // The minimum is applied to halves only and the maximum to integers only.
        for (int c = 0; c < 3; ++c) {
            const float v = formulas::saturate(rgb[c], luma, amount);
            if constexpr (grading::isHalf<T>())
                out[p + at[c]] = sample::halfClampedSymmetric(std::max(v, minimum));
            else
                out[p + at[c]] = sample::truncateClamped<T>(v, maximum);
        }
        // Samples beyond the colour ones are copied bit for bit, with no conversion to float. With
        // three channels the loop does not run.
        for (std::uint64_t c = 3; c < channels; ++c)
            out[p + c] = in[p + c];
    });
}

// 0 input, 1 result, 2 width, 3 height, 4 channels, 5 minimum, 6 maximum, 7 amount.
template <typename T> void alchemy(const ThreadgroupContext& g)
{
    using L = GradingLayout<T>;
    const std::uint64_t w = kernels::intArgument(g, 2), h = kernels::intArgument(g, 3);
    const std::uint64_t channels = kernels::intArgument(g, 4);
    if (channels < 3)
        throw MTL::KernelError("alchemy takes three samples per pixel");
    kernels::requireBytes(g, 0, w * h * channels * sizeof(T));
    kernels::requireBytes(g, 1, w * h * channels * sizeof(T));
    const T* in = g.buffer<T>(0);
    T* out = g.buffer<T>(1);
    const float minimum = g.value<float>(5), maximum = g.value<float>(6), amount = g.value<float>(7);
    // Samples are taken in memory order here, without the offset table of the other kernels, so
    // for bytes c[0] is blue. Results go back to the same offsets they came from.
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t p = (y * w + x) * channels;
        float c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = sample::toFloat(in[p + k]) / L::scale;
        // The midpoint is computed once from the three input samples and shared by them, so it
        // must be known before the first one is replaced.
        const float m = formulas::alchemyMidpoint(c[0], c[1], c[2], amount);
        for (int k = 0; k < 3; ++k) {
            const float r = formulas::alchemySample(c[k], m, amount);
            // Halves are raised to the minimum and stored without the scale factor; integers are
            // brought back to full scale and limited by the maximum.
            if constexpr (grading::isHalf<T>())
                out[p + k] = sample::halfClampedSymmetric(std::max(r, minimum));
            else
                out[p + k] = sample::truncateClamped<T>(r * L::scale, maximum);
        }
        for (std::uint64_t k = 3; k < channels; ++k)
            out[p + k] = in[p + k];
    });
}

// Registers the seven kernels of one sample type. The type is spelled three ways because the
// kernel families are named differently: for bytes the results include
// cdl_sop_kernel_unsigned_char, lut1d_kernel_uchar and levels_kernel_uchar. The short suffix
// carries its own leading underscore, while the other two rely on the one in the prefix. As the
// names are joined at run time, a text search for a complete name will not find it here.
template <typename T>
void registerSampleKernels(const char* suffix, const char* shortSuffix, const char* plain)
{
    MTL::DefaultLibrary::registerKernel(std::string("cdl_sop_kernel_") + suffix, cdlSop<T>);
    MTL::DefaultLibrary::registerKernel(std::string("cdl_sat_kernel_") + suffix, cdlSat<T>);
    MTL::DefaultLibrary::registerKernel(std::string("lut1d_kernel") + shortSuffix, lut1d<T>);
    MTL::DefaultLibrary::registerKernel(std::string("lut3d_kernel") + shortSuffix, lut3d<T>);
    MTL::DefaultLibrary::registerKernel(std::string("levels_kernel_") + plain, levels<T>);
    MTL::DefaultLibrary::registerKernel(std::string("saturation_kernel_") + plain, saturation<T>);
    MTL::DefaultLibrary::registerKernel(std::string("alchemy_kernel_") + plain, alchemy<T>);
}

} // namespace

// Makes 22 registrations: seven kernels for each of three sample types, and one more for floats.
void registerGradingKernels()
{
    registerSampleKernels<unsigned char>("unsigned_char", "_uchar", "uchar");
    registerSampleKernels<unsigned short>("unsigned_short", "_ushort", "ushort");
    registerSampleKernels<Imath::half>("half", "_half", "half");
    // Levels is the only kernel here registered for floats, so it is named directly instead of
    // going through the helper, which would instantiate all seven.
    MTL::DefaultLibrary::registerKernel("levels_kernel_float", levels<float>);
}

} // namespace Metal
