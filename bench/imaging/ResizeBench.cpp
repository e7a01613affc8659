// Resizing a 4096 x 2160 RB6I frame (16-bit interleaved RGB) to 1920 x 1080 with our CPU resize effect
// and with OpenCV's cv::resize side by side: bilinear against INTER_LINEAR, the filter scalers against
// INTER_CUBIC and INTER_LANCZOS4, on one thread, eight and all.
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectContext.h"
#include "imaging/core/EffectResize.h"

#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <boost/thread/thread.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Four benchmarks pick a filter and its OpenCV counterpart and hand them to ResizeSideBySide,
// which sets up one Effect::Context and one pair of cv::Mat headers over the same source samples.
// Both calls go as lambdas to pellixbench::sideBySide, which drives them under one state. The
// source is built once per process, and the two sides write to separate destinations. These sizes
// feed both the buffer settings and the Mats, so the two setups stay in step when they change.
constexpr int kSrcWidth = 4096, kSrcHeight = 2160, kDstWidth = 1920, kDstHeight = 1080;

// Filled on the first call and returned by reference afterwards. The fixed seed gives the same
// samples in every process, so timings from separate runs refer to the same input.
const std::vector<std::uint16_t>& frame()
{
    static const std::vector<std::uint16_t> pixels = [] {
        std::vector<std::uint16_t> v(static_cast<std::size_t>(kSrcWidth) * kSrcHeight * 3);
        std::mt19937 random(3);
        for (auto& s : v)
            s = static_cast<std::uint16_t>(random());
        return v;
    }();
    return pixels;
}

int threadsFor(int requested)
{
    // hardware_concurrency may return 0 when the count is unknown; the max turns that into one
    // thread.
    return requested > 0 ? requested : static_cast<int>(std::max(1u, boost::thread::hardware_concurrency()));
}

// Ours and cv::resize on the same frame in each iteration, on the threads the argument gives.
void ResizeSideBySide(benchmark::State& state, Effect::ResizeFilter::Type filter, int interpolation)
{
    // Static, so it outlives the contexts bound to it, which are local to a run.
    static ZarnImageProcessing::CpuMemoryPool pool(1ul << 30);
    const int threads = threadsFor(static_cast<int>(state.range(0)));
    std::vector<std::uint16_t> dst(static_cast<std::size_t>(kDstWidth) * kDstHeight * 3);
    Effect::Context context;
    context.bindCpuMemoryPool(pool);
    context.setNoOfThreads(threads);
    auto& b = context.bufferSettings;
    b.srcWidth = b.clipSourceWidth = kSrcWidth;
    b.srcHeight = b.clipSourceHeight = kSrcHeight;
    b.dstWidth = kDstWidth;
    b.dstHeight = kDstHeight;
    b.srcChannels = b.dstChannels = 3;
    // Interleaved layout: pixels lie 3 samples apart and channels 1 apart, so G of pixel 2 is
    // sample 2 * 3 + 1 = 7.
    b.srcPixelStride = b.dstPixelStride = 3;
    b.srcChannelStride = b.dstChannelStride = 1;
    b.setCropWindow(0, 0, kSrcWidth, kSrcHeight);
    // The cast only satisfies the pointer type. The frame is shared by later runs and must not be
    // written through this pointer.
    b.srcBuffers = {const_cast<std::uint16_t*>(frame().data())};
    b.dstBuffers = {dst.data()};
    Effect::Resize effect;
    effect.FilterType = filter;
    effect.FitMode = 3;
    cv::setNumThreads(threads);
    const cv::Mat src(kSrcHeight, kSrcWidth, CV_16UC3, const_cast<std::uint16_t*>(frame().data()));
    cv::Mat peer(kDstHeight, kDstWidth, CV_16UC3);
    bool failed = false;
    pellixbench::sideBySide(
        state,
        [&] {
            // A nonzero status marks failure; it is collected here and reported once, after the
            // side-by-side run has ended.
            failed |= effect.applyCPU<unsigned short>(context) != 0;
            benchmark::ClobberMemory();
        },
        [&] {
            // Zero scale factors make OpenCV derive the scale from the sizes. peer already has the
            // right size and type, so its memory is reused instead of being allocated in the timed
            // call.
            cv::resize(src, peer, peer.size(), 0, 0, interpolation);
            benchmark::ClobberMemory();
        });
    if (failed)
        state.SkipWithError("resize failed");
    state.counters["threads"] = threads;
}

void BilinearVsLinear(benchmark::State& state)
{
    ResizeSideBySide(state, Effect::ResizeFilter::Type(0), cv::INTER_LINEAR);
}
void MitchellVsCubic(benchmark::State& state)
{
    ResizeSideBySide(state, Effect::ResizeFilter::Mitchell, cv::INTER_CUBIC);
}
void CatmullRomVsCubic(benchmark::State& state)
{
    ResizeSideBySide(state, Effect::ResizeFilter::CatmullRom, cv::INTER_CUBIC);
}
void LanczosVsLanczos4(benchmark::State& state)
{
    ResizeSideBySide(state, Effect::ResizeFilter::Lanczos, cv::INTER_LANCZOS4);
}

} // namespace

// Argument: worker threads, 0 for all hardware threads.
BENCHMARK(BilinearVsLinear)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
// With manual time the library reports what the loop sets through SetIterationTime, not the wall
// time of the whole iteration, which holds both resizes.
BENCHMARK(MitchellVsCubic)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CatmullRomVsCubic)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(LanczosVsLanczos4)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();
