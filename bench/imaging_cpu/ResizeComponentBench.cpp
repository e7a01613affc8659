// The CPU resize component on a 4096 x 2160 RB6I frame to 1920 x 1080 (fit mode 3) as the decode graph
// runs it (a new component per frame, its output from the context's pool, the context's sub-task
// threads), beside OpenCV's cv::resize of the same frame on as many threads: bilinear against
// INTER_LINEAR, Mitchell and Catmull-Rom against INTER_CUBIC, Lanczos against INTER_LANCZOS4.
#include "imaging/core/Context.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"

#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace ZarnImageProcessing;

constexpr int kSrcWidth = 4096, kSrcHeight = 2160, kDstWidth = 1920, kDstHeight = 1080;

std::vector<std::uint16_t>& frame()
{
    static std::vector<std::uint16_t> pixels = [] {
        std::vector<std::uint16_t> v(static_cast<std::size_t>(kSrcWidth) * kSrcHeight * 3);
        std::mt19937 random(5);
        for (auto& s : v)
            s = static_cast<std::uint16_t>(random());
        return v;
    }();
    return pixels;
}

boost::shared_ptr<HostImageParameter> input()
{
    auto image = boost::make_shared<HostImageParameter>("frame");
    image->buffer = boost::shared_ptr<void>(frame().data(), [](void*) {});
    image->width = kSrcWidth;
    image->height = kSrcHeight;
    image->numChannels = 3;
    image->bitDepth = 16;
    image->pixelType = PixelType_RB6I;
    image->pixelSize = 6;
    image->bufferSize = frame().size() * sizeof(std::uint16_t);
    return image;
}

// One processing context per thread count, kept for the run as the application keeps its own.
Context& contextFor(int threads)
{
    static std::map<int, std::unique_ptr<Context>> contexts;
    auto& context = contexts[threads];
    if (!context)
        context = std::make_unique<Context>(threads);
    return *context;
}

int threadsFor(int requested)
{
    return requested > 0 ? requested : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void ComponentVsOpenCV(benchmark::State& state, int filter, int interpolation)
{
    const int threads = threadsFor(static_cast<int>(state.range(0)));
    Context& context = contextFor(threads);
    Resize_Component_NEW::Settings settings;
    settings.filter = filter;
    settings.width = kDstWidth;
    settings.height = kDstHeight;
    settings.sourceWidth = settings.clipSourceWidth = settings.cropWidth = kSrcWidth;
    settings.sourceHeight = settings.clipSourceHeight = settings.cropHeight = kSrcHeight;
    settings.fitMode = 3;
    const auto image = input();
    cv::setNumThreads(threads);
    const cv::Mat src(kSrcHeight, kSrcWidth, CV_16UC3, frame().data());
    cv::Mat peer(kDstHeight, kDstWidth, CV_16UC3);
    bool failed = false;
    pellixbench::sideBySide(
        state,
        [&] {
            auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
            resize->setup(settings);
            resize->addParameter(image);
            failed |= !resize->process();
            benchmark::DoNotOptimize(resize->results.empty() ? nullptr : resize->results.front().get());
        },
        [&] {
            cv::resize(src, peer, peer.size(), 0, 0, interpolation);
            benchmark::ClobberMemory();
        });
    if (failed)
        state.SkipWithError("resize failed");
    state.counters["threads"] = threads;
}

void BilinearVsLinear(benchmark::State& state)
{
    ComponentVsOpenCV(state, 0, cv::INTER_LINEAR);
}
void MitchellVsCubic(benchmark::State& state)
{
    ComponentVsOpenCV(state, 6, cv::INTER_CUBIC);
}
void CatmullRomVsCubic(benchmark::State& state)
{
    ComponentVsOpenCV(state, 5, cv::INTER_CUBIC);
}
void LanczosVsLanczos4(benchmark::State& state)
{
    ComponentVsOpenCV(state, 2, cv::INTER_LANCZOS4);
}

} // namespace

// Argument: threads, 0 for all hardware threads.
BENCHMARK(BilinearVsLinear)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(MitchellVsCubic)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CatmullRomVsCubic)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(LanczosVsLanczos4)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();
