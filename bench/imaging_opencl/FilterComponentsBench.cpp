// Clarity and film grain on a 4K 16-bit frame: the CPU components beside the OpenCL ones on the first
// OpenCL device (PoCL here), in the same run. The OpenCL figures include the pass over the host-side
// grain pattern and the per-strip waits, not the upload of the frame.
#include "imaging/core/Context.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/Clarity_SoftwareComponent.h"
#include "imaging/cpu/FilmGrain_SoftwareComponent.h"
#include "imaging/opencl/CLMemImageParameter.h"
#include "imaging/opencl/Clarity_OCLComponent.h"
#include "imaging/opencl/FilmGrain_OCLComponent.h"
#include "imaging/opencl/OpenCLException.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace ZarnImageProcessing;

// Each benchmark builds its own processing context and component, then passes the component to
// runCpu or runOpenCL, which push the same frame through it once per iteration. The frame exists
// once on the host and once on the device: hostFrame generates the pixels and deviceFrame copies
// them into a buffer of the one shared OpenCL context. The CPU and OpenCL variants of a filter get
// the same strengths, so their figures can be compared. Without a usable device, deviceContext
// returns null and the OpenCL benchmarks are skipped.
constexpr std::uint64_t kWidth = 3840;
constexpr std::uint64_t kHeight = 2160;

OpenCL::Context* deviceContext()
{
    // The lambda runs once, and a failure is remembered too: later calls return the same null
    // without trying again. Its returns all spell out the pointer type because the return type is
    // deduced and must agree.
    static std::unique_ptr<OpenCL::Context> context = [] {
        auto made = std::make_unique<OpenCL::Context>("bench");
        if (!made->initPreContextInfo(false) || made->devices().empty())
            return std::unique_ptr<OpenCL::Context>();
        OpenCL::ContextOptions options;
        options.platformId = made->devices()[0].platformId;
        options.deviceId = made->devices()[0].deviceId;
        options.queueCount = 1;
        if (!made->enable(options))
            return std::unique_ptr<OpenCL::Context>();
        return made;
    }();
    return context.get();
}

// Built on the first call and shared afterwards, so the components must treat the pixels as
// read-only input for the runs to stay comparable.
boost::shared_ptr<HostImageParameter> hostFrame()
{
    static boost::shared_ptr<HostImageParameter> frame = [] {
        auto image = boost::make_shared<HostImageParameter>("4K frame");
        const std::size_t samples = kWidth * kHeight * 3;
        auto* raw = new std::uint16_t[samples];
        std::uint32_t state = 1;
        for (std::size_t i = 0; i < samples; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same picture in
            // every run. The first state is 1103527590; shifted right by 12 and cut to 16 bits it
            // yields the sample 7271.
            state = state * 1103515245u + 12345u;
            raw[i] = static_cast<std::uint16_t>(state >> 12);
        }
        // The buffer is held as void, so the deleter casts back to the allocated type before
        // delete[].
        image->buffer =
            boost::shared_ptr<void>(raw, [](void* p) { delete[] static_cast<std::uint16_t*>(p); });
        image->width = kWidth;
        image->height = kHeight;
        image->numChannels = 3;
        image->bitDepth = 16;
        image->pixelSize = 6;
        image->stride = kWidth * 6;
        image->pixelType = PixelType_RB6I;
        // Two bytes per sample: 3840 × 2160 × 3 × 2 = 49,766,400, which equals the stride of
        // 23,040 times the height.
        image->bufferSize = samples * 2;
        return image;
    }();
    return frame;
}

// The frame on the device once, handed to every OpenCL run.
boost::shared_ptr<CLMemImageParameter> deviceFrame(OpenCL::Context& cl)
{
    // Only the first call uses its cl argument; later calls return that same buffer whatever they
    // pass. This holds together because deviceContext hands out a single context.
    static boost::shared_ptr<CLMemImageParameter> frame = [&] {
        const auto host = hostFrame();
        auto image = boost::make_shared<CLMemImageParameter>("4K frame");
        image->describeAs(*host);
        cl_int status = CL_SUCCESS;
        image->buffer = cl.createBuffer(CL_MEM_READ_WRITE, host->bufferSize, nullptr, 0, status);
        cl.writeBuffer(image->buffer, host->buffer.get(), host->bufferSize, 0);
        return image;
    }();
    return frame;
}

void runCpu(benchmark::State& state, ImageProcessingComponent& component)
{
    for (auto _ : state) {
        // The component is reused, so the output and input of the previous iteration are dropped
        // first and process sees one frame.
        component.clearResults();
        component.clearParameters();
        component.addParameter(hostFrame());
        if (!component.process())
            state.SkipWithError("the CPU component failed");
    }
    // Items are pixels here, 8,294,400 for each iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kWidth * kHeight));
}

void runOpenCL(benchmark::State& state, OpenCLComponent& component, OpenCL::Context& cl)
{
    for (auto _ : state) {
        component.clearResults();
        component.clearParameters();
        component.addParameter(deviceFrame(cl));
        ResourceList available, produced;
        bool ok = false;
        // An exception leaves ok false, so it is reported like a plain failure, and the loop below
        // still releases whatever was produced before the throw.
        try {
            ok = component.process(available, produced);
        } catch (const OpenCLException&) {
        }
        for (auto& resource : produced)
            resource->release();
        if (!ok)
            state.SkipWithError("the OpenCL component failed");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kWidth * kHeight));
}

void BM_Clarity4K_CPU(benchmark::State& state)
{
    Context context; // per run: the process-wide statistics it reports to go before statics do
    auto component = boost::make_shared<Clarity_SoftwareComponent>(&context);
    component->setup(0.6f);
    runCpu(state, *component);
}

void BM_Clarity4K_OpenCL(benchmark::State& state)
{
    OpenCL::Context* cl = deviceContext();
    // Must come before the component is built and cl is dereferenced for runOpenCL.
    if (!cl) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    Context context;
    auto component = boost::make_shared<Clarity_OCLComponent>(&context, cl);
    component->setup(false, PixelType_RB6I, 0.6f);
    runOpenCL(state, *component, *cl);
}

void BM_FilmGrain4K_CPU(benchmark::State& state)
{
    Context context;
    auto component = boost::make_shared<FilmGrain_SoftwareComponent>(&context);
    // The strengths here are repeated in BM_FilmGrain4K_OpenCL. Change both together, or the two
    // figures no longer describe the same work.
    component->setup(3, static_cast<int>(kWidth), static_cast<int>(kHeight), 1.0f, 0.8f, 0.4f, 0.3f, 0.0f,
                     0.0f);
    runCpu(state, *component);
}

void BM_FilmGrain4K_OpenCL(benchmark::State& state)
{
    OpenCL::Context* cl = deviceContext();
    if (!cl) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    Context context;
    auto component = boost::make_shared<FilmGrain_OCLComponent>(&context, cl);
    // From the 3 onwards the arguments match the CPU setup one for one.
    component->setup(false, PixelType_RB6I, 3, static_cast<int>(kWidth), static_cast<int>(kHeight), 1.0f,
                     0.8f, 0.4f, 0.3f, 0.0f, 0.0f);
    runOpenCL(state, *component, *cl);
}

// Each benchmark repeats until at least two seconds have been measured, in wall-clock time so that
// work on other threads or on the device counts.
BENCHMARK(BM_Clarity4K_CPU)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Clarity4K_OpenCL)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FilmGrain4K_CPU)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FilmGrain4K_OpenCL)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
