// CPU grading at 1080p and 4K on 16-bit RGB frames: CDL, a 33-point 3D LUT and clarity. OpenColorIO's CPU
// processor runs the same CDL and the same lattice on the same frame in the same run: the CDL benchmark
// reports "ours_over_ocio", our single-thread time per frame over its time per frame; the 3D LUT runs
// beside it in each iteration and reports both times and their ratio.
#include "bench/SideBySide.h"
#include "imaging/core/Context.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/CDL_Component.h"
#include "imaging/cpu/Clarity_SoftwareComponent.h"
#include "imaging/cpu/LUT3D_Component.h"

#include <OpenColorIO/OpenColorIO.h>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;
using namespace ZarnImageProcessing;

namespace {

constexpr int kEdge = 33;
const boost::array<float, 3> kSlope{{1.1f, 0.95f, 1.05f}};
const boost::array<float, 3> kOffset{{0.01f, -0.02f, 0.0f}};
const boost::array<float, 3> kPower{{0.9f, 1.1f, 1.0f}};
constexpr float kSaturation = 0.85f;

struct Size
{
    int width, height;
};

Size sizeOf(int index)
{
    return index == 0 ? Size{1920, 1080} : Size{4096, 2160};
}

boost::shared_ptr<HostImageParameter> frame(Size size)
{
    auto image = boost::make_shared<HostImageParameter>("frame");
    image->width = size.width;
    image->height = size.height;
    image->numChannels = 3;
    image->bitDepth = 16;
    image->pixelSize = 6;
    image->stride = image->width * 6;
    image->pixelType = PixelType_RB6I;
    image->bufferSize = image->stride * image->height;
    auto* samples = new std::uint16_t[image->bufferSize / 2];
    for (std::uint64_t i = 0; i < image->bufferSize / 2; ++i)
        samples[i] = static_cast<std::uint16_t>((i * 2654435761u) >> 16);
    image->buffer =
        boost::shared_ptr<void>(samples, [](void* p) { delete[] static_cast<std::uint16_t*>(p); });
    return image;
}

// A smooth non-identity lattice, R fastest.
std::vector<float> lattice()
{
    std::vector<float> table(3 * kEdge * kEdge * kEdge);
    for (int b = 0; b < kEdge; ++b)
        for (int g = 0; g < kEdge; ++g)
            for (int r = 0; r < kEdge; ++r) {
                float* p = &table[3 * (r + kEdge * g + kEdge * kEdge * b)];
                const float fr = r / float(kEdge - 1), fg = g / float(kEdge - 1), fb = b / float(kEdge - 1);
                p[0] = std::pow(fr, 0.8f) * 0.9f + 0.05f * fb;
                p[1] = fg * fg * 0.5f + fg * 0.5f;
                p[2] = std::sqrt(fb) * 0.95f + 0.02f * fr;
            }
    return table;
}

// Our single-thread seconds per frame by benchmark name, for the ratio reported by OpenColorIO's runs.
std::map<std::string, double>& ourSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

template <typename Component>
void runComponent(benchmark::State& state, const boost::shared_ptr<Component>& component, Context& context,
                  const std::string& key)
{
    auto input = frame(sizeOf(static_cast<int>(state.range(0))));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        component->clearResults();
        component->clearParameters();
        component->addParameter(input);
        if (!component->process())
            state.SkipWithError("process failed");
        benchmark::DoNotOptimize(component->results);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.range(1) == 0 && state.iterations() > 0)
        ourSeconds()[key] = seconds / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["threads"] = context.subtaskThreadCount() + 1;
}

std::unique_ptr<Context> contextFor(benchmark::State& state)
{
    return state.range(1) == 0 ? std::make_unique<Context>(0) : std::make_unique<Context>();
}

std::string key(const char* op, benchmark::State& state)
{
    return std::string(op) + std::to_string(state.range(0));
}

void BM_CDL(benchmark::State& state)
{
    auto context = contextFor(state);
    auto component = boost::make_shared<CDL_Component>(context.get());
    component->setup(kSlope, kOffset, kPower, kSaturation);
    runComponent(state, component, *context, key("cdl", state));
}

void BM_Clarity(benchmark::State& state)
{
    auto context = contextFor(state);
    auto component = boost::make_shared<Clarity_SoftwareComponent>(context.get());
    component->setup(0.6f);
    runComponent(state, component, *context, key("clarity", state));
}

void runProcessor(benchmark::State& state, const OCIO::ConstProcessorRcPtr& processor, const std::string& key)
{
    const Size size = sizeOf(static_cast<int>(state.range(0)));
    auto input = frame(size);
    std::vector<std::uint16_t> pixels(static_cast<std::uint16_t*>(input->buffer.get()),
                                      static_cast<std::uint16_t*>(input->buffer.get()) +
                                          input->bufferSize / 2);
    auto cpu = processor->getOptimizedCPUProcessor(OCIO::BIT_DEPTH_UINT16, OCIO::BIT_DEPTH_UINT16,
                                                   OCIO::OPTIMIZATION_DEFAULT);
    // Applied in place frame after frame: the cost per frame does not depend on the values.
    OCIO::PackedImageDesc desc(pixels.data(), size.width, size.height, 3, OCIO::BIT_DEPTH_UINT16,
                               sizeof(std::uint16_t), 3 * sizeof(std::uint16_t),
                               3 * sizeof(std::uint16_t) * size.width);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cpu->apply(desc);
        benchmark::DoNotOptimize(pixels.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations());
    const auto ours = ourSeconds().find(key);
    if (ours != ourSeconds().end() && state.iterations() > 0 && seconds > 0)
        state.counters["ours_over_ocio"] = ours->second / (seconds / static_cast<double>(state.iterations()));
}

void BM_OCIO_CDL(benchmark::State& state)
{
    auto transform = OCIO::CDLTransform::Create();
    const double slope[3] = {kSlope[0], kSlope[1], kSlope[2]};
    const double offset[3] = {kOffset[0], kOffset[1], kOffset[2]};
    const double power[3] = {kPower[0], kPower[1], kPower[2]};
    transform->setSlope(slope);
    transform->setOffset(offset);
    transform->setPower(power);
    transform->setSat(kSaturation);
    auto config = OCIO::Config::CreateRaw();
    runProcessor(state, config->getProcessor(transform), key("cdl", state));
}

// The 3D LUT beside OpenColorIO's CPU processor of the same lattice on the same 4K frame, on 1, 8 and all
// threads: ours splits the frame into as many sub-tasks as its context has sub-task threads, the calling
// thread taking the first, so a context of n threads runs n sub-tasks on n threads (one of its own stays
// idle); the processor, which runs on the calling thread, gets one band of rows per thread.
void BM_LUT3DVsOpenColorIO(benchmark::State& state)
{
    const int threads =
        state.range(0) > 0 ? int(state.range(0)) : int(std::max(1u, std::thread::hardware_concurrency()));
    Context context(threads > 1 ? threads : 0);
    auto component = boost::make_shared<LUT3D_Component>(&context);
    const auto values = lattice();
    auto* table = new float[values.size()];
    std::copy(values.begin(), values.end(), table);
    component->setup(boost::shared_ptr<void>(table, [](void* p) { delete[] static_cast<float*>(p); }), kEdge);
    auto transform = OCIO::Lut3DTransform::Create(kEdge);
    transform->setInterpolation(OCIO::INTERP_LINEAR);
    for (int b = 0; b < kEdge; ++b)
        for (int g = 0; g < kEdge; ++g)
            for (int r = 0; r < kEdge; ++r) {
                const float* p = &values[3 * (r + kEdge * g + kEdge * kEdge * b)];
                transform->setValue(r, g, b, p[0], p[1], p[2]);
            }
    auto cpu = OCIO::Config::CreateRaw()->getProcessor(transform)->getOptimizedCPUProcessor(
        OCIO::BIT_DEPTH_UINT16, OCIO::BIT_DEPTH_UINT16, OCIO::OPTIMIZATION_DEFAULT);
    const Size size = sizeOf(1);
    auto input = frame(size);
    std::vector<std::uint16_t> pixels(static_cast<std::uint16_t*>(input->buffer.get()),
                                      static_cast<std::uint16_t*>(input->buffer.get()) +
                                          input->bufferSize / 2);
    bool failed = false;
    pellixbench::sideBySide(
        state,
        [&] {
            component->clearResults();
            component->clearParameters();
            component->addParameter(input);
            failed |= !component->process();
            benchmark::DoNotOptimize(component->results);
        },
        [&] {
            std::vector<std::thread> bands;
            const int rows = (size.height + threads - 1) / threads;
            for (int t = 0; t < threads; ++t)
                bands.emplace_back([&, t] {
                    const int y0 = t * rows, y1 = std::min(size.height, y0 + rows);
                    if (y0 >= y1)
                        return;
                    OCIO::PackedImageDesc desc(pixels.data() + std::size_t(y0) * size.width * 3, size.width,
                                               y1 - y0, 3, OCIO::BIT_DEPTH_UINT16, sizeof(std::uint16_t),
                                               3 * sizeof(std::uint16_t),
                                               3 * sizeof(std::uint16_t) * size.width);
                    cpu->apply(desc);
                });
            for (auto& band : bands)
                band.join();
            benchmark::DoNotOptimize(pixels.data());
        });
    if (failed)
        state.SkipWithError("process failed");
    state.counters["threads"] = threads;
}

// Arguments: size (0 = 1920 x 1080, 1 = 4096 x 2160), threads (0 = the calling thread only, 1 = all).
void ourArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"size", "allThreads"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void ocioArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"size", "allThreads"})->Args({0, 0})->Args({1, 0});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_CDL)->Apply(ourArguments);
BENCHMARK(BM_OCIO_CDL)->Apply(ocioArguments);
// Argument: threads, 0 for all.
BENCHMARK(BM_LUT3DVsOpenColorIO)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Clarity)->Apply(ourArguments);
