// Frames per second of the output stage on a 4K (4096 × 2160) 16-bit RGB frame: the Y'CbCr converters and
// a burn-in stamped into the frame.
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/BurnIn_Component.h"
#include "imaging/cpu/PixelTypeConvert_Tov210_Component.h"
#include "imaging/cpu/PixelTypeConvert_Toy420_Component.h"
#include "imaging/cpu/YuvOutputConverter.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <cstdlib>
#include <cstring>
#include <random>

using namespace ZarnImageProcessing;

namespace {

// Measures output steps on one random 4K frame and reports each as frames per second. The
// converter template and the matrix template each serve two registrations, while burnIn passes a
// single frame round and round through one component. Each benchmark owns its Context, and the
// frame's memory comes from that context's pool, so the context is declared before the frame and
// destroyed after it. The dimensions are 64-bit, which keeps the size products in 64-bit
// arithmetic.
constexpr std::uint64_t kWidth = 4096;
constexpr std::uint64_t kHeight = 2160;

boost::shared_ptr<HostImageParameter> frame4K(Context& context)
{
    auto frame = boost::make_shared<HostImageParameter>("4K frame");
    frame->width = kWidth;
    frame->height = kHeight;
    frame->pixelSize = 6;
    frame->stride = 6 * kWidth;
    frame->numChannels = 3;
    frame->bitDepth = 16;
    frame->pixelType = PixelType_RB6I;
    // 6 * 4096 = 24576 bytes per row, times 2160 rows = 53084160 bytes, which is exactly the 3 *
    // 4096 * 2160 16-bit samples written below.
    frame->bufferSize = frame->stride * kHeight;
    frame->buffer = context.memoryPool->getAuto(frame->bufferSize, 16);
    auto* samples = static_cast<std::uint16_t*>(frame->buffer.get());
    std::mt19937 random(1);
    for (std::uint64_t i = 0; i < 3 * kWidth * kHeight; ++i)
        samples[i] = static_cast<std::uint16_t>(random());
    return frame;
}

template <typename Converter> void convert(benchmark::State& state)
{
    // No sub-task threads, so the work stays on the calling thread. That matters for the rate
    // below, which by default is taken over the main thread's CPU time.
    Context context(0);
    auto frame = frame4K(context);
    Converter converter(&context);
    for (auto _ : state) {
        converter.addParameter(frame);
        if (!converter.process())
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(converter.results.front().get());
        // Emptied every time, so front() in the next iteration is that iteration's output.
        converter.clearResults();
    }
    // kIsRate divides the count by the measured time: 100 iterations in 2 seconds give 50 fps.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The matrix pass alone, vector and scalar, to show what the vector path buys.
template <bool Vector> void matrix(benchmark::State& state)
{
    Context context(0);
    auto frame = frame4K(context);
    // Same size as the input, three 16-bit samples per pixel, and allocated once so that the loop
    // times the pass and not the pool.
    boost::shared_ptr<void> ycc = context.memoryPool->getAuto(frame->bufferSize, 16);
    const auto* rgb = static_cast<const std::uint16_t*>(frame->buffer.get());
    for (auto _ : state) {
        // Vector is a compile-time constant, so the choice adds no run-time test to compare; both
        // calls must still compile in both instantiations.
        if (Vector)
            YuvOutput::matrixPass(rgb, static_cast<std::uint16_t*>(ycc.get()), kWidth * kHeight, false);
        else
            YuvOutput::matrixPassScalar(rgb, static_cast<std::uint16_t*>(ycc.get()), kWidth * kHeight, false);
        // Makes the compiler treat the written samples as observed, so the stores cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void burnIn(benchmark::State& state)
{
    // Fonts come from the built-in faces; keep the process away from the user's font folder.
    setenv("XDG_DATA_HOME", "/nonexistent-pellix-bench", 1);
    // Built after the setenv call, so code that reads the variable from here on sees the override.
    Context context(0);
    // The braces give the fields not assigned below defined values.
    Blit::BurnIn_Settings settings{};
    settings.font = Blit::AndaleMono;
    settings.boxColor = Blit::BlitColor{1, 0, 0, 0};
    settings.textColor = Blit::BlitColor{1, 1, 1, 1};
    settings.height = 0.04f;
    settings.location = 0.02f;
    settings.topLeftText = "A001C003_250101_R1AB";
    settings.topRightText = "4096x2160 23.976";
    settings.bottomLeftText = "TC 01:00:00:00";
    settings.bottomRightText = "FRAME 000001";
    BurnIn_Component component(&context);
    component.setup(settings);
    // The frame is handed over alone each time, so the stamp goes into it and nothing is copied.
    auto frame = frame4K(context);
    for (auto _ : state) {
        // Gives up the local reference; a second owner kept here would break the sole ownership
        // that the in-place stamp relies on.
        component.addParameter(std::move(frame));
        if (!component.process())
            state.SkipWithError("burn-in failed");
        // Takes the frame back before clearResults drops the component's reference. One buffer
        // thus circulates through the run, and later iterations stamp over an already stamped
        // frame. The cast yields null if the result is of another type.
        frame = boost::dynamic_pointer_cast<HostImageParameter>(component.results.front());
        component.clearResults();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Name replaces the template spelling in the report, so filters and stored results depend on these
// strings.
BENCHMARK(convert<PixelTypeConvert_Tov210_Component>)->Name("RB6I_4K_to_v210")->Unit(benchmark::kMillisecond);
BENCHMARK(convert<PixelTypeConvert_Toy420_Component>)->Name("RB6I_4K_to_420P")->Unit(benchmark::kMillisecond);
BENCHMARK(matrix<true>)->Name("RB6I_4K_matrix_vector")->Unit(benchmark::kMillisecond);
BENCHMARK(matrix<false>)->Name("RB6I_4K_matrix_scalar")->Unit(benchmark::kMillisecond);
BENCHMARK(burnIn)->Name("RB6I_4K_burn_in")->Unit(benchmark::kMillisecond);
