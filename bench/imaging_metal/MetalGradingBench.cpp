// CDL, 3D LUT, clarity and the resize to 1920×1080 on a 4096×2160 16-bit frame on the Metal layer, on the CPU
// and on PoCL, in one run.
#include "imaging/core/Context.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/CDL_Component.h"
#include "imaging/cpu/Clarity_SoftwareComponent.h"
#include "imaging/cpu/LUT3D_Component.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/metal/Context.h"
#include "imaging/metal/MetalResource.h"
#include "imaging/metal/components/CDL_MetalComponent.h"
#include "imaging/metal/components/Clarity_MetalComponent.h"
#include "imaging/metal/components/LUT3D_MetalComponent.h"
#include "imaging/metal/components/Resize_MetalComponent.h"
#ifdef PELLIX_BENCH_WITH_OPENCL
#include "OpenCLTestContext.h"
#include "imaging/opencl/CDL_OCLComponent.h"
#include "imaging/opencl/Clarity_OCLComponent.h"
#include "imaging/opencl/LUT3D_OCLComponent.h"
#include "imaging/opencl/Resize_OCLComponent.h"
#endif

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace ZarnImageProcessing;

// Runs the same four operations on CPU components, Metal components and, when
// PELLIX_BENCH_WITH_OPENCL is defined, OpenCL components, with matching settings so that the times
// compare. Two loops do the timing: runCpu, and runDevice, which also releases the resources a
// process call produced so that the wait for the device is counted. Metal works on a frame
// uploaded once by a shared MetalSetup; the CPU and OpenCL variants start from a host frame. All
// components are built on the one context from processing().
constexpr std::uint64_t kWidth = 4096, kHeight = 2160, kEdge = 33;

const boost::array<float, 3> kSlope{1.2f, 1.0f, 0.8f}, kOffset{0.02f, 0.0f, -0.05f}, kPower{1.1f, 1.0f, 0.9f};

std::vector<std::uint16_t> randomSamples()
{
    // A fixed seed, so all back ends and all runs see the same samples.
    std::mt19937 random(3);
    std::vector<std::uint16_t> samples(kWidth * kHeight * 3);
    for (auto& s : samples)
        s = static_cast<std::uint16_t>(random());
    return samples;
}

boost::shared_ptr<HostImageParameter> hostFrame()
{
    // The samples are generated once, but each call copies them into a buffer of its own, so a
    // component that writes into its input cannot change what the next benchmark reads.
    static const std::vector<std::uint16_t> samples = randomSamples();
    auto image = boost::make_shared<HostImageParameter>("frame");
    const std::size_t bytes = samples.size() * 2;
    // shared_ptr<void> does not know the element type, so the deleter has to cast back to the type
    // used in new[].
    image->buffer = boost::shared_ptr<void>(new std::uint8_t[bytes],
                                            [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    std::memcpy(image->buffer.get(), samples.data(), bytes);
    image->width = kWidth, image->height = kHeight, image->numChannels = 3, image->bitDepth = 16;
    image->pixelSize = 6, image->stride = kWidth * 6, image->pixelType = PixelType_RB6I,
    image->bufferSize = bytes;
    return image;
}

// R, G, B (and 1 for the device) per lattice point, R fastest.
boost::shared_ptr<void> lattice(int floatsPerPoint)
{
    // 33 * 33 * 33 = 35937 points.
    const std::size_t n = kEdge * kEdge * kEdge;
    boost::shared_ptr<void> table(new float[n * floatsPerPoint],
                                  [](void* p) { delete[] static_cast<float*>(p); });
    auto* f = static_cast<float*>(table.get());
    for (std::size_t i = 0; i < n; ++i) {
        // Splits the index into coordinates, i = r + 33 * g + 1089 * b, and scales them to 0..1.
        // For i = 3334: 3334 % 33 = 1, 3334 / 33 = 101 and 101 % 33 = 2, 101 / 33 = 3, so r, g, b
        // are 1/32, 2/32 and 3/32.
        const float r = float(i % kEdge) / (kEdge - 1), g = float(i / kEdge % kEdge) / (kEdge - 1),
                    b = float(i / kEdge / kEdge) / (kEdge - 1);
        // The output mixes channels, so the table is far from identity, yet stays within 0..1. The
        // copy below takes the first floatsPerPoint values: 3 leaves out the trailing 1, 4 keeps
        // it, and more than 4 would read past the array.
        const float v[4] = {g, 0.5f * (r + b), r * r, 1.0f};
        std::memcpy(f + i * floatsPerPoint, v, sizeof(float) * floatsPerPoint);
    }
    return table;
}

// One graph run of a device component: its stream resource made, used and released (which waits).
template <typename Component>
void runDevice(benchmark::State& state, Component& component, const ParameterSet& input)
{
    for (auto _ : state) {
        // Drops the previous iteration's output and input first; otherwise parameters would pile
        // up from one iteration to the next.
        component.clearResults();
        component.clearParameters();
        component.addParameters(input);
        // Both lists are new in each iteration: the component is offered no existing resources,
        // and produced holds only what this call made.
        ResourceList available, produced;
        if (!component.process(available, produced))
            state.SkipWithError("the component failed");
        // Inside the timed loop on purpose: the release waits for the device, so without it the
        // time could end before the work does.
        for (auto& resource : produced)
            resource->release();
    }
    // Items are pixels, 4096 * 2160 = 8847360 per frame, so the items-per-second column reads as
    // pixels per second.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

template <typename Component> void runCpu(benchmark::State& state, Component& component)
{
    // Made before the loop, so neither allocation nor copying of the frame is timed; the
    // iterations all get this same frame.
    const auto frame = hostFrame();
    for (auto _ : state) {
        component.clearResults();
        component.clearParameters();
        component.addParameter(frame);
        if (!component.process())
            state.SkipWithError("the component failed");
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The whole frame to 1920×1080 with the filter (Mitchell) or bilinear (0) scaler.
Resize_Component_NEW::Settings resizeSettings(int filter)
{
    Resize_Component_NEW::Settings s;
    s.filter = filter;
    s.width = 1920;
    s.height = 1080;
    // Source, clip and crop sizes agree, so nothing is cut off. The reduction is 4096 / 1920 =
    // 2.13 across and 2160 / 1080 = 2 down, so the two axes scale by different factors.
    s.sourceWidth = s.clipSourceWidth = s.cropWidth = int(kWidth);
    s.sourceHeight = s.clipSourceHeight = s.cropHeight = int(kHeight);
    s.fitMode = 3;
    return s;
}

// Owns the Metal context and the uploaded frame that the Metal benchmarks share. ready is true
// only if enabling the device, creating the buffer and writing the samples all succeeded, and it
// has to be checked before input is used.
struct MetalSetup
{
    MetalSetup()
    {
        // Registers an empty OpenCL device list before enable() is called.
        Metal::Context::setOpenCLDeviceListProvider([] { return std::vector<Metal::OpenCLDeviceRecord>(); });
        ready = metal.enable();
        if (!ready)
            return;
        const auto host = hostFrame();
        auto image = boost::make_shared<MetalMemImageParameter>("frame");
        int error = 0;
        image->buffer = metal.createBuffer(host->bufferSize, nullptr, error);
        // The && skips the write when the buffer could not be created.
        ready = error == 0 && metal.writeBuffer(image->buffer, host->buffer.get(), host->bufferSize) == 0;
        image->width = kWidth, image->height = kHeight, image->numChannels = 3, image->bitDepth = 16;
        image->pixelSize = 6, image->stride = kWidth * 6, image->pixelType = PixelType_RB6I;
        image->bufferSize = host->bufferSize;
        input = {image};
    }
    ~MetalSetup()
    {
        // The frame has to go before the device is disabled. Members are destroyed only after this
        // body has run, so without the explicit clear the buffer reference would outlive
        // disable().
        input.clear();
        metal.disable();
    }
    Metal::Context metal;
    ParameterSet input;
    bool ready = false;
};

MetalSetup& metalSetup()
{
    // Constructed on the first call, so a run filtered to CPU benchmarks never enables the device
    // or uploads a frame.
    static MetalSetup setup;
    return setup;
}

Context& processing()
{
    // Zero sub-task threads: the CPU figures are for the calling thread alone.
    static Context context(0);
    return context;
}

void BM_Cdl_Metal(benchmark::State& state)
{
    MetalSetup& m = metalSetup();
    // Without a usable device the benchmark reports an error and returns before a component is
    // built.
    if (!m.ready)
        return state.SkipWithError("no Metal device");
    CDL_MetalComponent cdl(&processing(), &m.metal);
    // false goes with an input that already lies in a Metal buffer; the OpenCL variants pass true
    // together with a host frame.
    cdl.setup(false, PixelType_RB6I, kSlope, kOffset, kPower, 1.3f);
    runDevice(state, cdl, m.input);
}

void BM_Cdl_Cpu(benchmark::State& state)
{
    auto cdl = boost::make_shared<CDL_Component>(&processing());
    cdl->setup(kSlope, kOffset, kPower, 1.3f);
    runCpu(state, *cdl);
}

void BM_Lut3D_Metal(benchmark::State& state)
{
    MetalSetup& m = metalSetup();
    if (!m.ready)
        return state.SkipWithError("no Metal device");
    LUT3D_MetalComponent lut(&processing(), &m.metal);
    // Four floats per point for the device, the fourth being 1; the CPU variant below takes three
    // from the same function, so both apply the same colours.
    lut.setup(false, PixelType_RB6I, lattice(4), kEdge);
    runDevice(state, lut, m.input);
}

void BM_Lut3D_Cpu(benchmark::State& state)
{
    auto lut = boost::make_shared<LUT3D_Component>(&processing());
    lut->setup(lattice(3), kEdge);
    runCpu(state, *lut);
}

void BM_Clarity_Metal(benchmark::State& state)
{
    MetalSetup& m = metalSetup();
    if (!m.ready)
        return state.SkipWithError("no Metal device");
    Clarity_MetalComponent clarity(&processing(), &m.metal);
    clarity.setup(false, PixelType_RB6I, 0.5f);
    runDevice(state, clarity, m.input);
}

void BM_Clarity_Cpu(benchmark::State& state)
{
    auto clarity = boost::make_shared<Clarity_SoftwareComponent>(&processing());
    clarity->setup(0.5f);
    runCpu(state, *clarity);
}

// Argument: the filter, 0 for bilinear, 6 for Mitchell.
void BM_Resize_Metal(benchmark::State& state)
{
    MetalSetup& m = metalSetup();
    if (!m.ready)
        return state.SkipWithError("no Metal device");
    Resize_MetalComponent resize(&processing(), &m.metal);
    // The same settings function serves the three back ends, so the filter argument means the same
    // in each.
    resize.setup(false, PixelType_RB6I, resizeSettings(int(state.range(0))));
    runDevice(state, resize, m.input);
}

void BM_Resize_Cpu(benchmark::State& state)
{
    auto resize = boost::make_shared<Resize_SoftwareComponent>(&processing());
    resize->setup(resizeSettings(int(state.range(0))));
    runCpu(state, *resize);
}

// Wall-clock time is needed here: while the device works, the calling thread mostly waits, and its
// CPU time would leave that out.
BENCHMARK(BM_Cdl_Metal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cdl_Cpu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lut3D_Metal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lut3D_Cpu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clarity_Metal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clarity_Cpu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize_Metal)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize_Cpu)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef PELLIX_BENCH_WITH_OPENCL
void BM_Cdl_PoCL(benchmark::State& state)
{
    // Null when there is no device, which is reported as an error instead of a time.
    OpenCL::Context* cl = pellix::test::sharedOpenCLContext();
    if (!cl)
        return state.SkipWithError("no OpenCL device");
    CDL_OCLComponent cdl(&processing(), cl);
    cdl.setup(true, PixelType_RB6I, kSlope, kOffset, kPower, 1.3f);
    // The host frame is built once, and the temporary set lives until runDevice returns. Bringing
    // the pixels to the device falls inside the timed loop, unlike in the Metal variants, whose
    // upload is done in MetalSetup.
    runDevice(state, cdl, ParameterSet{hostFrame()});
}

void BM_Lut3D_PoCL(benchmark::State& state)
{
    OpenCL::Context* cl = pellix::test::sharedOpenCLContext();
    if (!cl)
        return state.SkipWithError("no OpenCL device");
    LUT3D_OCLComponent lut(&processing(), cl);
    lut.setup(true, PixelType_RB6I, lattice(4), kEdge);
    runDevice(state, lut, ParameterSet{hostFrame()});
}

void BM_Clarity_PoCL(benchmark::State& state)
{
    OpenCL::Context* cl = pellix::test::sharedOpenCLContext();
    if (!cl)
        return state.SkipWithError("no OpenCL device");
    Clarity_OCLComponent clarity(&processing(), cl);
    clarity.setup(true, PixelType_RB6I, 0.5f);
    runDevice(state, clarity, ParameterSet{hostFrame()});
}

void BM_Resize_PoCL(benchmark::State& state)
{
    OpenCL::Context* cl = pellix::test::sharedOpenCLContext();
    if (!cl)
        return state.SkipWithError("no OpenCL device");
    Resize_OCLComponent resize(&processing(), cl);
    resize.setup(true, PixelType_RB6I, resizeSettings(int(state.range(0))));
    runDevice(state, resize, ParameterSet{hostFrame()});
}

// Registered inside the #ifdef, so these names exist only in builds with OpenCL.
BENCHMARK(BM_Cdl_PoCL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lut3D_PoCL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clarity_PoCL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize_PoCL)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
