// The film grain's kernels: the pattern generator and the overlay are the CPU component's own
// (FilmGrainKernel), so every back end lays the same grain.
#include "imaging/cpu/FilmGrainKernel.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/metal/kernels/KernelSupport.h"
#include "imaging/metal/kernels/MetalKernels.h"
#include "platform/metal/DefaultLibrary.h"

#include <Imath/half.h>

#include <string>

namespace Metal {

namespace {

using namespace ZarnImageProcessing;
using MTL::ThreadgroupContext;

constexpr std::uint64_t kGrainChannels = 3;

// 0 pattern, 1 width, 2 height, 3 amplitude, 4 chroma amplitude, 5 and 6 the seeds (16 bits). One thread
// per pattern row; rows at or beyond the height do nothing.
void makeGrain(const ThreadgroupContext& g)
{
    const std::uint64_t w = kernels::intArgument(g, 1), h = kernels::intArgument(g, 2);
    kernels::requireBytes(g, 0, w * h * kGrainChannels * sizeof(float));
    const kernels::Span rows =
        kernels::span(g.threadgroupPositionInGrid().width, g.threadsPerThreadgroup().width, h);
    for (std::uint64_t y = rows.first; y < rows.last; ++y)
        FilmGrainKernel::makeGrainRGB(static_cast<int>(y), static_cast<int>(h), static_cast<int>(w),
                                      static_cast<int>(h), g.buffer<float>(0), g.value<float>(3),
                                      g.value<float>(4), true, g.value<std::uint16_t>(5),
                                      g.value<std::uint16_t>(6));
}

// 0 input, 1 grain, 2 result, 3 width, 4 height, 5 grain channels, 6 shadow centre, 7 highlight centre,
// 8 shadow steepness, 9 highlight steepness, 10 the largest sample value. Half samples are scene values
// with white at 1, as on the CPU; their largest value only bounds the result.
template <typename T> void overlayGrain(const ThreadgroupContext& g)
{
    const std::uint64_t w = kernels::intArgument(g, 3), h = kernels::intArgument(g, 4);
    if (kernels::intArgument(g, 5) != kGrainChannels)
        throw MTL::KernelError("the grain has three channels");
    kernels::requireBytes(g, 0, w * h * kGrainChannels * sizeof(T));
    kernels::requireBytes(g, 1, w * h * kGrainChannels * sizeof(float));
    kernels::requireBytes(g, 2, w * h * kGrainChannels * sizeof(T));
    const T* in = g.buffer<T>(0);
    const float* grain = g.buffer<float>(1);
    T* out = g.buffer<T>(2);
    const float shadowCentre = g.value<float>(6), highlightCentre = g.value<float>(7);
    const float shadowSteepness = g.value<float>(8), highlightSteepness = g.value<float>(9);
    const float fullScale = grading::isHalf<T>() ? grading::normalScale<T>() : g.value<float>(10);
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t first = (y * w + x) * kGrainChannels;
        for (std::uint64_t i = first; i < first + kGrainChannels; ++i)
            out[i] = FilmGrainKernel::overlaySample(in[i], grain[i], fullScale, shadowCentre, highlightCentre,
                                                    shadowSteepness, highlightSteepness);
    });
}

} // namespace

void registerFilmGrainKernels()
{
    MTL::DefaultLibrary::registerKernel("filmGrain_makeGrain_kernel_float", makeGrain);
    MTL::DefaultLibrary::registerKernel("filmGrain_overlayGrain_kernel_uchar", overlayGrain<unsigned char>);
    MTL::DefaultLibrary::registerKernel("filmGrain_overlayGrain_kernel_ushort", overlayGrain<unsigned short>);
    MTL::DefaultLibrary::registerKernel("filmGrain_overlayGrain_kernel_half", overlayGrain<Imath::half>);
}

} // namespace Metal
