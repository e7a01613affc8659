// The kernels of the Metal detail components. The blur sums and blends are the CPU components' own
// (DetailFormulas.h), so the back ends give the same results. Blurred intermediates hold four floats per
// pixel, transposed as the CPU's are: pixel (x, y) at (x * height + y) * 4.
#include "imaging/cpu/DetailFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/SampleConversion.h"
#include "imaging/metal/kernels/KernelSupport.h"
#include "imaging/metal/kernels/MetalKernels.h"
#include "platform/metal/DefaultLibrary.h"

#include <Imath/half.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Metal {

namespace {

using namespace ZarnImageProcessing;
using MTL::ThreadgroupContext;

constexpr int kDetailChannels = 3;
constexpr int kBlurStride = 4;

// The geometry every detail pass shares, its buffers checked against it.
struct DetailPass
{
    std::uint64_t width, height;
    int radius;
    const float* taps;
};

// The weights of 2 radius + 1 taps at argument `index`, staged in threadgroup memory 0 when it is reserved.
const float* stagedWeights(const ThreadgroupContext& g, std::uint64_t index, int radius)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(2 * radius + 1) * sizeof(float);
    kernels::requireBytes(g, index, bytes);
    const float* weights = g.buffer<float>(index);
    if (g.threadgroupMemoryLength(0) < bytes)
        return weights;
    float* staged = g.threadgroupMemory<float>(0);
    std::memcpy(staged, weights, bytes);
    return staged;
}

template <typename T>
DetailPass detailPass(const ThreadgroupContext& g, std::uint64_t widthIndex, std::uint64_t weightsIndex)
{
    DetailPass pass{kernels::intArgument(g, widthIndex), kernels::intArgument(g, widthIndex + 1),
                    static_cast<int>(kernels::intArgument(g, widthIndex + 2)), nullptr};
    pass.taps = stagedWeights(g, weightsIndex, pass.radius);
    return pass;
}

std::uint64_t sampleIndex(const DetailPass& p, std::uint64_t x, std::uint64_t y, int c)
{
    return (y * p.width + x) * kDetailChannels + static_cast<std::uint64_t>(c);
}

// Row blur of the samples as `load` reads them, into the transposed float intermediate.
template <typename T, typename Load>
void blurRows(const ThreadgroupContext& g, const DetailPass& p, Load&& load)
{
    kernels::requireBytes(g, 0, p.width * p.height * kDetailChannels * sizeof(T));
    kernels::requireBytes(g, 1, p.width * p.height * kBlurStride * sizeof(float));
    const T* in = g.buffer<T>(0);
    float* out = g.buffer<float>(1);
    const int w = static_cast<int>(p.width);
    kernels::forEachPixel(g, p.width, p.height, [&](std::uint64_t x, std::uint64_t y) {
        const T* row = in + y * p.width * kDetailChannels;
        float* o = out + (x * p.height + y) * kBlurStride;
        for (int c = 0; c < kDetailChannels; ++c)
            o[c] = formulas::rowBlurSumWith(row, static_cast<int>(x), w, kDetailChannels, c, p.taps, p.radius,
                                            load);
    });
}

// 0 source, 1 intermediate, 2 width, 3 height, 4 radius, 5 weights.
template <typename T> void gaussianBlur(const ThreadgroupContext& g)
{
    blurRows<T>(g, detailPass<T>(g, 2, 5), [](T s) { return static_cast<float>(s); });
}

// 0 source, 1 intermediate, 2 width, 3 height, 4 radius, 5 maximum, 6 weights: the blur of the inverted
// image.
template <typename T> void gaussianBlurInverted(const ThreadgroupContext& g)
{
    blurRows<T>(g, detailPass<T>(g, 2, 6),
                [](T s) { return static_cast<float>(formulas::invertedSample(s)); });
}

// The second pass of every blend: f(source sample, column blur, sample index) per sample, stored in the
// result at argument 2.
template <typename T, typename Blend>
void blendColumns(const ThreadgroupContext& g, const DetailPass& p, Blend&& blend)
{
    const std::uint64_t samples = p.width * p.height * kDetailChannels;
    kernels::requireBytes(g, 0, samples * sizeof(T));
    kernels::requireBytes(g, 1, p.width * p.height * kBlurStride * sizeof(float));
    kernels::requireBytes(g, 2, samples * sizeof(T));
    const T* in = g.buffer<T>(0);
    const float* blurred = g.buffer<float>(1);
    T* out = g.buffer<T>(2);
    const int h = static_cast<int>(p.height);
    kernels::forEachPixel(g, p.width, p.height, [&](std::uint64_t x, std::uint64_t y) {
        for (int c = 0; c < kDetailChannels; ++c) {
            const float b = formulas::columnBlurSum(blurred, static_cast<int>(x), static_cast<int>(y), c, h,
                                                    kBlurStride, p.taps, p.radius);
            const std::uint64_t at = sampleIndex(p, x, y, c);
            out[at] = blend(in[at], b);
        }
    });
}

// 0 source, 1 intermediate, 2 result, 3 width, 4 height, 5 radius, 6 amount / 2, 7 maximum, 8 weights.
template <typename T> void clarity(const ThreadgroupContext& g)
{
    constexpr float scale = grading::normalScale<T>();
    const float factor = g.value<float>(6);
    blendColumns<T>(g, detailPass<T>(g, 3, 8), [&](T s, float b) {
        if constexpr (grading::isHalf<T>())
            b = static_cast<float>(Imath::half(b));
        const float v = formulas::clarityBlend(sample::toFloat(s) / scale, b / scale, factor);
        if constexpr (grading::isHalf<T>())
            return Imath::half(v);
        else
            return sample::truncateClamped<T>(v * scale, scale);
    });
}

// 0 source, 1 intermediate, 2 result, 3 width, 4 height, 5 radius, 6 mid, 7 maximum, 8 weights. Halves
// are overlaid on the high pass's own full scale of 1.
template <typename T> void highPassBlend(const ThreadgroupContext& g)
{
    constexpr float scale = formulas::highPassScale<T>();
    blendColumns<T>(g, detailPass<T>(g, 3, 8), [&](T s, float b) {
        const float o = scale - sample::toFloat(formulas::invertedSample(s));
        const float v = formulas::highPassOverlay(o, b, scale);
        if constexpr (grading::isHalf<T>())
            return sample::halfClampedNanHigh(v);
        else
            return sample::truncateClamped<T>(v, scale);
    });
}

// 0 source, 1 intermediate, 2 result, 3 width, 4 height, 5 radius, 6 strength, 7 level, 8 maximum,
// 9 weights.
template <typename T> void unsharpMaskBlend(const ThreadgroupContext& g)
{
    const float strength = g.value<float>(6), level = g.value<float>(7), white = g.value<float>(8);
    blendColumns<T>(g, detailPass<T>(g, 3, 9), [&](T s, float b) {
        bool changed = false;
        const float v = formulas::unsharpSample(sample::toFloat(s), b, strength, level, changed);
        if (!changed)
            return s;
        if constexpr (grading::isHalf<T>())
            return sample::halfClampedSymmetric(v);
        else
            return sample::truncateClamped<T>(v, white);
    });
}

// 0 source, 1 blur A, 2 mask B, 3 width, 4 height, 5 radius, 6 strength, 7 maximum, 8 weights: the
// inverted high pass of the source about its wide blur, in the source's sample type.
template <typename T> void skinMask(const ThreadgroupContext& g)
{
    blendColumns<T>(g, detailPass<T>(g, 3, 8), [](T s, float b) {
        return formulas::skinMaskSample<T>(
            formulas::skinHighPass(sample::toFloat(s), b, formulas::skinMid<T>()));
    });
}

// 0 source, 1 blur A of the mask, 2 result, then as the mask pass: the hard light of the softened mask.
template <typename T> void skinBlend(const ThreadgroupContext& g)
{
    constexpr float white = formulas::skinWhite<T>();
    const float strength = g.value<float>(6);
    blendColumns<T>(g, detailPass<T>(g, 3, 8), [&](T s, float b) {
        if constexpr (grading::isHalf<T>())
            b = static_cast<float>(Imath::half(b));
        const float v = formulas::skinBlend(sample::toFloat(s), b, strength, white);
        if constexpr (grading::isHalf<T>())
            return sample::halfClampedSymmetric(v);
        else
            return sample::truncateClamped<T>(v, white);
    });
}

template <typename T> void registerDetailSampleKernels(const std::string& suffix)
{
    MTL::DefaultLibrary::registerKernel("gaussian_blur_kernel" + suffix, gaussianBlur<T>);
    MTL::DefaultLibrary::registerKernel("gaussian_blur_inverted_kernel" + suffix, gaussianBlurInverted<T>);
    MTL::DefaultLibrary::registerKernel("clarity_kernel" + suffix, clarity<T>);
    MTL::DefaultLibrary::registerKernel("highPass_blurAndBlendY_kernel" + suffix, highPassBlend<T>);
    MTL::DefaultLibrary::registerKernel("unsharpMask_blurAndBlendY_kernel" + suffix, unsharpMaskBlend<T>);
    MTL::DefaultLibrary::registerKernel("skin_highPassY_kernel" + suffix, skinMask<T>);
    MTL::DefaultLibrary::registerKernel("skin_BlurAndBlendY_kernel" + suffix, skinBlend<T>);
}

} // namespace

void registerDetailKernels()
{
    registerDetailSampleKernels<unsigned char>("_uchar");
    registerDetailSampleKernels<unsigned short>("_ushort");
    registerDetailSampleKernels<Imath::half>("_half");
}

} // namespace Metal
