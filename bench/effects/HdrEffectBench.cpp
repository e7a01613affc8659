// The HDR effect's simple blend of two 4096 x 2160 exposures in place, 8-bit BGR and 16-bit RGB, against
// OpenCV's cv::addWeighted on the same frames (one thread, as the effect runs).
#include "decode/ZarnImage.h"
#include "effects/ZarnImageHdrEffect.h"
#include "imaging/core/EffectContext.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 4096, kHeight = 2160;
constexpr float kBias = 0.25f;

// A fixed seed gives the same samples on every call, so the effect and OpenCV blend identical
// frames. The cast keeps the low 8 or 16 bits of each 32-bit random number.
template <typename T> std::vector<T> randomFrame(unsigned seed)
{
    std::vector<T> samples(std::size_t(kWidth) * kHeight * 3);
    std::mt19937 random(seed);
    for (auto& s : samples)
        s = static_cast<T>(random());
    return samples;
}

// T has to be the sample type that the pixel type stands for, because the image's buffer is
// reinterpreted as T and filled in one run.
template <typename T> void HdrEffectApply(benchmark::State& state, ZarnImage::PixelType type)
{
    ZarnImage image(kWidth, kHeight, type);
    unsigned long bytes = 0;
    auto* pixels = reinterpret_cast<T*>(image.getDecodeBuffer(bytes));
    std::vector<T> const first = randomFrame<T>(1);
    std::copy(first.begin(), first.end(), pixels);
    std::vector<T> second = randomFrame<T>(2);

    Effect::Context context;
    // The context holds a bare pointer into second, which therefore has to live until the loop
    // ends.
    context.bufferSettings.srcBuffers = {second.data()};
    context.bufferSettings.srcWidth = kWidth;
    context.bufferSettings.srcHeight = kHeight;
    context.bufferSettings.srcChannels = 3;
    ZarnImageHdrEffect effect;
    effect.getData()->setHdrSetting(HdrBlendSettings::Duospan);
    effect.getData()->setBias(kBias);
    for (auto _ : state) {
        benchmark::DoNotOptimize(effect.apply(image, context));
        benchmark::ClobberMemory();
    }
    // Counts the bytes of one frame per pass, 4096 * 2160 * 3 = 26542080 for 8-bit samples and
    // twice that for 16-bit, though two frames are read.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(first.size() * sizeof(T)));
}

template <typename T> void OpenCVAddWeighted(benchmark::State& state, int cvType)
{
    cv::setNumThreads(1);
    std::vector<T> first = randomFrame<T>(1);
    std::vector<T> second = randomFrame<T>(2);
    // The matrices wrap the vectors' memory without copying, so the blend writes into first.
    cv::Mat a(kHeight, kWidth, cvType, first.data());
    cv::Mat const x(kHeight, kWidth, cvType, second.data());
    for (auto _ : state) {
        // With a bias of 0.25 the weights are 0.625 and 0.375, which sum to 1. The result replaces
        // a, so after two passes the first frame's share is 0.625 * 0.625, about 0.39.
        cv::addWeighted(a, 0.5 + kBias / 2, x, 0.5 - kBias / 2, 0.0, a);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(first.size() * sizeof(T)));
}

void HdrEffectApplyBGR8(benchmark::State& state)
{
    HdrEffectApply<std::uint8_t>(state, ZarnImage::BGR8);
}

void HdrEffectApplyRGB16(benchmark::State& state)
{
    HdrEffectApply<std::uint16_t>(state, ZarnImage::RGB16I);
}

void OpenCVAddWeightedBGR8(benchmark::State& state)
{
    OpenCVAddWeighted<std::uint8_t>(state, CV_8UC3);
}

void OpenCVAddWeightedRGB16(benchmark::State& state)
{
    OpenCVAddWeighted<std::uint16_t>(state, CV_16UC3);
}

} // namespace

BENCHMARK(HdrEffectApplyBGR8)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCVAddWeightedBGR8)->Unit(benchmark::kMillisecond);
BENCHMARK(HdrEffectApplyRGB16)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCVAddWeightedRGB16)->Unit(benchmark::kMillisecond);
