// The CPU resize component on a 4096 x 2160 RB6I frame to 1920 x 1080 (fit mode 3), bilinear and Mitchell,
// through the processing context's sub-task threads; OpenCV's cv::resize on the same frame alongside.
#include "imaging/core/Context.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <random>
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

void ComponentResize(benchmark::State& state, int filter)
{
    static Context context;
    Resize_Component_NEW::Settings settings;
    settings.filter = filter;
    settings.width = kDstWidth;
    settings.height = kDstHeight;
    settings.sourceWidth = settings.clipSourceWidth = settings.cropWidth = kSrcWidth;
    settings.sourceHeight = settings.clipSourceHeight = settings.cropHeight = kSrcHeight;
    settings.fitMode = 3;
    auto image = input();
    for (auto _ : state) {
        auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
        resize->setup(settings);
        resize->addParameter(image);
        if (!resize->process())
            state.SkipWithError("resize failed");
        benchmark::DoNotOptimize(resize->results.front().get());
    }
    state.counters["threads"] = context.subtaskThreadCount() + 1;
    state.SetItemsProcessed(state.iterations() * kDstWidth * kDstHeight);
}

void OpenCVResize(benchmark::State& state, int interpolation)
{
    cv::Mat src(kSrcHeight, kSrcWidth, CV_16UC3, frame().data());
    cv::Mat dst;
    for (auto _ : state) {
        cv::resize(src, dst, cv::Size(kDstWidth, kDstHeight), 0, 0, interpolation);
        benchmark::DoNotOptimize(dst.data);
    }
    state.counters["threads"] = cv::getNumThreads();
    state.SetItemsProcessed(state.iterations() * kDstWidth * kDstHeight);
}

} // namespace

BENCHMARK_CAPTURE(ComponentResize, Bilinear, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ComponentResize, Mitchell, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(OpenCVResize, Linear, cv::INTER_LINEAR)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(OpenCVResize, Cubic, cv::INTER_CUBIC)->Unit(benchmark::kMillisecond)->UseRealTime();
