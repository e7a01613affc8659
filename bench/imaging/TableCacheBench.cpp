// Building the tables that the processing components ask for, cold (a fresh cache) and cached (a hit).
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/EffectCaches.h"
#include "imaging/core/EffectContext.h"
#include "imaging/core/TransferCurves.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace ZarnImageProcessing;
using pixel::ColorSpaceGamma;

namespace {

// Times requests for lookup tables and resize weights in two ways: the cold variants construct the
// cache inside the timed loop, so construction, table build and teardown all count, while the
// cached variants fill one cache before the loop and time repeated identical requests. One more
// benchmark runs the gamma generator straight into a vector, with no cache around it. The caches
// share the pool returned here, a static built on first use that outlives them.
CpuMemoryPool& pool()
{
    static CpuMemoryPool shared(1ul << 30);
    return shared;
}

void GammaLut16BitCold(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared inside the loop so that no entry survives into the next iteration; moved
        // outside, every request after the first could be a hit.
        DemosaicCache cache(10, &pool());
        benchmark::DoNotOptimize(cache.get(ColorSpaceGamma::REC709, ColorSpaceGamma::ZARNLOG, 65535.0f, 2));
    }
}
BENCHMARK(GammaLut16BitCold)->Unit(benchmark::kMicrosecond);

void GammaLut16BitCached(benchmark::State& state)
{
    DemosaicCache cache(10, &pool());
    // Fills the entry before timing. The arguments must stay identical to those in the loop, or
    // the first timed request would build a table.
    cache.get(ColorSpaceGamma::REC709, ColorSpaceGamma::ZARNLOG, 65535.0f, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.get(ColorSpaceGamma::REC709, ColorSpaceGamma::ZARNLOG, 65535.0f, 2));
}
BENCHMARK(GammaLut16BitCached);

void GammaLut16BitGenerator(benchmark::State& state)
{
    // One entry per 16-bit code, 2^16 = 65536, matching the bit depth of 16 passed below.
    // Allocated once, so the loop times the generator alone.
    std::vector<std::uint16_t> table(65536);
    for (auto _ : state) {
        colorspace::getGammaConversionLUT(table.data(), ColorSpaceGamma::LINEAR,
                                          ColorSpaceGamma::LIMITED_CONTRAST4, 16);
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(GammaLut16BitGenerator)->Unit(benchmark::kMicrosecond);

// 4096 samples down to 1920, the widest axis of a 4K frame.
void ResizeWeights4KCold(benchmark::State& state)
{
    for (auto _ : state) {
        DemosaicCache cache(10, &pool());
        benchmark::DoNotOptimize(cache.get(EffectsUtilities::Lanczos, nullptr, 1920, 4096, 4, 0.0f));
    }
}
BENCHMARK(ResizeWeights4KCold)->Unit(benchmark::kMicrosecond);

void ResizeWeights4KCached(benchmark::State& state)
{
    DemosaicCache cache(10, &pool());
    cache.get(EffectsUtilities::Lanczos, nullptr, 1920, 4096, 4, 0.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.get(EffectsUtilities::Lanczos, nullptr, 1920, 4096, 4, 0.0f));
}
BENCHMARK(ResizeWeights4KCached);

void EffectResizeWeights4KCold(benchmark::State& state)
{
    for (auto _ : state) {
        // The context and the pool binding are made anew each time, so this figure also contains
        // their cost.
        Effect::Context context;
        context.bindCpuMemoryPool(pool());
        benchmark::DoNotOptimize(
            context.caches->initWeights(Effect::ResizeFilter::Lanczos, nullptr, 1920, 4096, 4, 0.0f));
    }
}
BENCHMARK(EffectResizeWeights4KCold)->Unit(benchmark::kMicrosecond);

void EffectResizeWeights4KCached(benchmark::State& state)
{
    Effect::Context context;
    context.bindCpuMemoryPool(pool());
    // Same priming as above, with the arguments the loop repeats.
    context.caches->initWeights(Effect::ResizeFilter::Lanczos, nullptr, 1920, 4096, 4, 0.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            context.caches->initWeights(Effect::ResizeFilter::Lanczos, nullptr, 1920, 4096, 4, 0.0f));
}
BENCHMARK(EffectResizeWeights4KCached);

} // namespace
