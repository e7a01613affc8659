// Resizing a 4096 x 2160 RB6I frame (16-bit interleaved RGB) to 1920 x 1080 with our CPU resize effect,
// bilinear and Mitchell, on one thread and on all; OpenCV's cv::resize on the same frame for comparison.
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectContext.h"
#include "imaging/core/EffectResize.h"

#include <benchmark/benchmark.h>
#include <boost/thread/thread.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kSrcWidth = 4096, kSrcHeight = 2160, kDstWidth = 1920, kDstHeight = 1080;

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
    return requested > 0 ? requested : static_cast<int>(std::max(1u, boost::thread::hardware_concurrency()));
}

void OurResize(benchmark::State& state, Effect::ResizeFilter::Type filter)
{
    static ZarnImageProcessing::CpuMemoryPool pool(1ul << 30);
    std::vector<std::uint16_t> dst(static_cast<std::size_t>(kDstWidth) * kDstHeight * 3);
    Effect::Context context;
    context.bindCpuMemoryPool(pool);
    context.setNoOfThreads(threadsFor(static_cast<int>(state.range(0))));
    auto& b = context.bufferSettings;
    b.srcWidth = b.clipSourceWidth = kSrcWidth;
    b.srcHeight = b.clipSourceHeight = kSrcHeight;
    b.dstWidth = kDstWidth;
    b.dstHeight = kDstHeight;
    b.srcChannels = b.dstChannels = 3;
    b.srcPixelStride = b.dstPixelStride = 3;
    b.srcChannelStride = b.dstChannelStride = 1;
    b.setCropWindow(0, 0, kSrcWidth, kSrcHeight);
    b.srcBuffers = {const_cast<std::uint16_t*>(frame().data())};
    b.dstBuffers = {dst.data()};
    Effect::Resize effect;
    effect.FilterType = filter;
    effect.FitMode = 3;
    for (auto _ : state) {
        if (effect.applyCPU<unsigned short>(context) != 0)
            state.SkipWithError("resize failed");
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = context.noOfThreads();
}

void OpenCVResize(benchmark::State& state, int interpolation)
{
    const int threads = threadsFor(static_cast<int>(state.range(0)));
    cv::setNumThreads(threads);
    const cv::Mat src(kSrcHeight, kSrcWidth, CV_16UC3, const_cast<std::uint16_t*>(frame().data()));
    cv::Mat dst(kDstHeight, kDstWidth, CV_16UC3);
    for (auto _ : state) {
        cv::resize(src, dst, dst.size(), 0, 0, interpolation);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
}

void Bilinear(benchmark::State& state)
{
    OurResize(state, Effect::ResizeFilter::Type(0));
}
void Mitchell(benchmark::State& state)
{
    OurResize(state, Effect::ResizeFilter::Mitchell);
}
void OpenCVLinear(benchmark::State& state)
{
    OpenCVResize(state, cv::INTER_LINEAR);
}
void OpenCVCubic(benchmark::State& state)
{
    OpenCVResize(state, cv::INTER_CUBIC);
}

} // namespace

// Argument: worker threads, 0 for all hardware threads.
BENCHMARK(Bilinear)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Mitchell)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCVLinear)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCVCubic)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
