// The two passes of the Metal histogram: one thread per chunk of 256 pixels counts into its own block of
// 768 bins (R, G, B), then one threadgroup sums the blocks.
#include "imaging/metal/kernels/KernelSupport.h"
#include "imaging/metal/kernels/MetalKernels.h"
#include "platform/metal/DefaultLibrary.h"

#include <cstring>

namespace Metal {

namespace {

using MTL::ThreadgroupContext;

constexpr std::uint64_t kHistogramChunk = 256;
constexpr std::uint64_t kHistogramBins = 768;

std::uint64_t histogramChunks(std::uint64_t pixels)
{
    return (pixels + kHistogramChunk - 1) / kHistogramChunk;
}

// The bin of a sample: its 8-bit value, the top byte of a 16-bit one.
inline std::uint32_t histogramBin(std::uint8_t v)
{
    return v;
}
inline std::uint32_t histogramBin(std::uint16_t v)
{
    return v >> 8;
}

// 0 input, 1 partial blocks, 2 pixels. R, G and B are at r, 1 and b of each pixel.
template <typename T, int R, int B> void histogramCount(const ThreadgroupContext& g)
{
    const std::uint64_t pixels = kernels::intArgument(g, 2);
    const std::uint64_t chunks = histogramChunks(pixels);
    kernels::requireBytes(g, 0, pixels * 3 * sizeof(T));
    kernels::requireBytes(g, 1, chunks * kHistogramBins * 4);
    const T* in = g.buffer<const T>(0);
    auto* partial = g.buffer<std::uint32_t>(1);
    g.forEachThread([&](const MTL::ThreadContext& t) {
        const std::uint64_t chunk = t.threadPositionInGrid().width;
        if (chunk >= chunks)
            return;
        std::uint32_t* block = partial + chunk * kHistogramBins;
        std::memset(block, 0, kHistogramBins * 4);
        const std::uint64_t last = std::min(pixels, (chunk + 1) * kHistogramChunk);
        for (std::uint64_t p = chunk * kHistogramChunk; p < last; ++p) {
            const T* s = in + p * 3;
            ++block[histogramBin(s[R])];
            ++block[256 + histogramBin(s[1])];
            ++block[512 + histogramBin(s[B])];
        }
    });
}

// 0 partial blocks, 1 result, 2 pixels: the threads of the one group share the 768 sums.
void histogramGather(const ThreadgroupContext& g)
{
    const std::uint64_t chunks = histogramChunks(kernels::intArgument(g, 2));
    kernels::requireBytes(g, 0, chunks * kHistogramBins * 4);
    kernels::requireBytes(g, 1, kHistogramBins * 4);
    const auto* partial = g.buffer<const std::uint32_t>(0);
    auto* result = g.buffer<std::uint32_t>(1);
    const std::uint64_t threads = g.threadsPerThreadgroup().width;
    g.forEachThread([&](const MTL::ThreadContext& t) {
        if (t.threadgroupPositionInGrid().width != 0)
            return;
        for (std::uint64_t bin = t.threadIndexInThreadgroup(); bin < kHistogramBins; bin += threads) {
            std::uint32_t sum = 0;
            for (std::uint64_t c = 0; c < chunks; ++c)
                sum += partial[c * kHistogramBins + bin];
            result[bin] = sum;
        }
    });
}

} // namespace

void registerHistogramKernels()
{
    MTL::DefaultLibrary::registerKernel("histogram_2_kernel_uchar", histogramCount<std::uint8_t, 2, 0>);
    MTL::DefaultLibrary::registerKernel("histogram_2_kernel_ushort", histogramCount<std::uint16_t, 0, 2>);
    MTL::DefaultLibrary::registerKernel("histogram_2_gather_kernel", histogramGather);
}

} // namespace Metal
