// Every OpenCL component against its CPU twin on 1080p and 4K frames: "CPU" is the CPU component's run,
// "Kernel" the OpenCL step with its input already on the device (kernels and waits only), "EndToEnd" the
// whole device pass with the upload and the read-back to the host.
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/Alchemy_SoftwareComponent.h"
#include "imaging/cpu/CDL_Component.h"
#include "imaging/cpu/ColorspaceConversion_SoftwareComponent.h"
#include "imaging/cpu/Flip_Component.h"
#include "imaging/cpu/Hdr_SimpleBlend_Component.h"
#include "imaging/cpu/Histogram_SoftwareComponent.h"
#include "imaging/cpu/LUT1D_Component.h"
#include "imaging/cpu/LUT3D_Component.h"
#include "imaging/cpu/Levels_SoftwareComponent.h"
#include "imaging/opencl/Alchemy_OCLComponent.h"
#include "imaging/opencl/CDL_OCLComponent.h"
#include "imaging/opencl/ColorspaceConversion_OpenCLComponent.h"
#include "imaging/opencl/Flip_OCLComponent.h"
#include "imaging/opencl/Histogram_OCLComponent.h"
#include "imaging/opencl/LUT1D_OCLComponent.h"
#include "imaging/opencl/LUT3D_OCLComponent.h"
#include "imaging/opencl/Levels_OCLComponent.h"
#include "imaging/opencl/OCLHdr_SimpleBlend_Component.h"
#include "imaging/opencl/OCLResource.h"
#include "imaging/opencl/OpenCLMemoryManager.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <random>

namespace {

using namespace ZarnImageProcessing;

// Both contexts live to the end of the program: their pools and threads must not be torn down by the
// static destructors in an order the OpenCL driver does not expect.
OpenCL::Context* clContext()
{
    // The lambda runs once, on the first call, and its result is kept either way. If no device is
    // found or enabling fails, null stays cached: later calls do not try again, and run() skips
    // the Kernel and EndToEnd figures while the CPU ones still run.
    static OpenCL::Context* context = [] {
        auto made = std::make_unique<OpenCL::Context>("bench");
        // The device list is read only after initPreContextInfo() has succeeded, and an empty list
        // leaves here because the next lines index element 0.
        if (!made->initPreContextInfo(false) || made->devices().empty())
            return static_cast<OpenCL::Context*>(nullptr);
        OpenCL::ContextOptions options;
        options.platformId = made->devices()[0].platformId;
        options.deviceId = made->devices()[0].deviceId;
        options.queueCount = 1;
        if (!made->enable(options))
            return static_cast<OpenCL::Context*>(nullptr);
        // Up to this point the unique_ptr frees the context on either early return. release()
        // hands it to the static pointer, which nothing deletes.
        return made.release();
    }();
    return context;
}

Context& processing()
{
    static Context* context = new Context;
    return *context;
}

// Makes a tightly packed three-channel image filled with noise. A 1920x1080 RB6I frame has 6 bytes
// a pixel, a stride of 1920 * 6 = 11,520 and a buffer of 11,520 * 1080 = 12,441,600 bytes.
boost::shared_ptr<HostImageParameter> frame(PixelType type, std::uint64_t width, std::uint64_t height)
{
    // Every type other than BGR8 is taken as two bytes a sample. The kinds below use only BGR8 and
    // RB6I, so a new kind with another sample size needs a case here.
    const std::uint64_t bytesPerSample = type == PixelType_BGR8 ? 1 : 2;
    auto image = boost::make_shared<HostImageParameter>("frame");
    image->width = width;
    image->height = height;
    image->numChannels = 3;
    image->bitDepth = 8 * bytesPerSample;
    image->pixelSize = 3 * bytesPerSample;
    image->stride = width * image->pixelSize;
    image->bufferSize = image->stride * height;
    image->pixelType = type;
    image->buffer = processing().memoryPool->getAuto(image->bufferSize, 4096);
    // The fixed seed gives the same bytes on every call for the same size and type, so the three
    // modes of a component work on identical content.
    std::mt19937 random(5);
    auto* bytes = static_cast<std::uint8_t*>(image->buffer.get());
    for (std::uint64_t i = 0; i < image->bufferSize; ++i)
        bytes[i] = static_cast<std::uint8_t>(random());
    return image;
}

// Builds three ramps of 4096 entries, one after the other. Entry i holds (i % 4096) / 4096, so
// each ramp climbs from 0 to 4095/4096 and index 4096 starts again at 0.
boost::shared_ptr<LUT1DCacheStore> curve()
{
    auto store = boost::make_shared<LUT1DCacheStore>();
    store->entryCount = 4096;
    store->loaded = true;
    // The memory comes from new[], so the array deleter is needed: a shared_ptr to a plain float
    // would otherwise call delete.
    store->table = boost::shared_ptr<float>(new float[3 * 4096], std::default_delete<float[]>());
    for (int i = 0; i < 3 * 4096; ++i)
        store->table.get()[i] = float(i % 4096) / 4096.0f;
    return store;
}

// Builds s * s * s nodes of the given number of floats each, with values that cycle through 0/96
// to 96/96. The cycle runs over single floats, so node 1 starts at 3/96 with three floats a node
// and at 4/96 with four. The returned shared_ptr<void> keeps the float array's deleter.
boost::shared_ptr<void> lattice(int s, int floats)
{
    // Widening the first factor makes the whole product a size_t: 33 nodes an edge with four
    // floats each is 143,748 floats.
    boost::shared_ptr<float> data(new float[std::size_t(floats) * s * s * s], std::default_delete<float[]>());
    for (int i = 0; i < floats * s * s * s; ++i)
        data.get()[i] = float(i % 97) / 96.0f;
    return data;
}

// One component kind: its pixel type and how to make and set up each twin.
struct Kind
{
    const char* name;
    PixelType type;
    // Both factories are called from run(), not while the table is built, so the table can be made
    // without an OpenCL device. Their set-up work, such as filling a LUT, stays outside the timed
    // loop.
    std::function<boost::shared_ptr<ImageProcessingComponent>()> cpu;
    // The flag is true for EndToEnd only; the Kernel figure leaves the result on the device.
    std::function<boost::shared_ptr<OpenCLComponent>(bool copyToHost)> device;
    // Parameter sets per run: the blend takes both exposures.
    int inputs = 1;
};

// Both spaces are linear, so source and target differ in gamut alone.
const pixel::ColorSpace kRec709{pixel::ColorSpaceGamut::REC709, pixel::ColorSpaceGamma::LINEAR};
const pixel::ColorSpace kP3{pixel::ColorSpaceGamut::DCI_P3, pixel::ColorSpaceGamma::LINEAR};

Hdr_SimpleBlend_Component_Settings blendSettings()
{
    Hdr_SimpleBlend_Component_Settings settings;
    settings.bias = 0.25f;
    return settings;
}

// One value a channel, given to both CDL twins. The middle channel is neutral (slope 1, offset 0,
// power 1); the outer two are pushed in opposite directions.
const boost::array<float, 3> kSlope{1.2f, 1.0f, 0.8f}, kOffset{0.02f, 0.0f, -0.05f}, kPower{1.1f, 1.0f, 0.9f};

const std::vector<Kind>& kinds()
{
    // The table is built once and never changed afterwards. The registered benchmarks hold
    // references to its elements, so it must neither move nor grow.
    static const std::vector<Kind> all = {
        {"Alchemy", PixelType_RB6I,
         [] {
             auto c = boost::make_shared<Alchemy_SoftwareComponent>(&processing());
             c->setup(0.5f);
             return c;
         },
         [](bool h) {
             auto c = boost::make_shared<Alchemy_OCLComponent>(&processing(), clContext());
             c->setup(h, PixelType_RB6I, 0.5f);
             return c;
         }},
        {"CDL", PixelType_RB6I,
         [] {
             auto c = boost::make_shared<CDL_Component>(&processing());
             c->setup(kSlope, kOffset, kPower, 1.2f);
             return c;
         },
         [](bool h) {
             auto c = boost::make_shared<CDL_OCLComponent>(&processing(), clContext());
             c->setup(h, PixelType_RB6I, kSlope, kOffset, kPower, 1.2f);
             return c;
         }},
        {"Levels", PixelType_RB6I,
         [] {
             auto c = boost::make_shared<Levels_SoftwareComponent>(&processing());
             c->setup(7, 16, 235, 10, 240, 1.4f);
             return c;
         },
         [](bool h) {
             auto c = boost::make_shared<Levels_OCLComponent>(&processing(), clContext());
             c->setup(h, PixelType_RB6I, 7, 16, 235, 10, 240, 1.4f);
             return c;
         }},
        {"Flip", PixelType_RB6I,
         [] {
             auto c = boost::make_shared<Flip_Component>(&processing());
             c->setup(true, true);
             return c;
         },
         [](bool h) {
             auto c = boost::make_shared<Flip_OCLComponent>(&processing(), clContext());
             c->setup(h, PixelType_RB6I, true, true);
             return c;
         }},
        {"Histogram", PixelType_BGR8,
         [] {
             auto c = boost::make_shared<Histogram_SoftwareComponent>(&processing());
             c->setup();
             return c;
         },
         [](bool h) {
             auto c = boost::make_shared<Histogram_OCLComponent>(&processing(), clContext());
             c->setup(h);
             return c;
         }},
        {"LUT1D", PixelType_RB6I,
         [] {
             auto c = boost::make_shared<LUT1D_Component>(&processing());
             c->setup(curve());
             return c;
         },
         [](bool h) {
             auto c = boost::make_shared<LUT1D_OCLComponent>(&processing(), clContext());
             c->setup(h, PixelType_RB6I, curve());
             return c;
         }},
        {"LUT3D", PixelType_RB6I,
         [] {
             auto c = boost::make_shared<LUT3D_Component>(&processing());
             c->setup(lattice(33, 3), 33);
             return c;
         },
         [](bool h) {
             auto c = boost::make_shared<LUT3D_OCLComponent>(&processing(), clContext());
             // The device lattice has four floats a node, where the CPU twin above takes three.
             c->setup(h, PixelType_RB6I, lattice(33, 4), 33);
             return c;
         }},
        {"HdrBlend", PixelType_RB6I,
         [] {
             auto c = boost::make_shared<Hdr_SimpleBlend_Component>(&processing());
             c->setup(blendSettings());
             return c;
         },
         [](bool h) {
             auto c = boost::make_shared<OCLHdr_SimpleBlend_Component>(&processing(), clContext());
             c->setup(blendSettings());
             // The settings and the device options are set in two calls. The base class is named
             // because a setup() declared in a derived class hides the base's overloads.
             c->OpenCLComponent::setup(h, PixelType_RB6I);
             return c;
         },
         2},
        {"ColorspaceConversion", PixelType_RB6I,
         [] {
             auto c = boost::make_shared<ColorspaceConversion_SoftwareComponent>(&processing());
             c->setup(PixelType_RB6I, kRec709, kP3);
             return c;
         },
         [](bool h) {
             auto c = boost::make_shared<ColorspaceConversion_OpenCLComponent>(&processing(), clContext());
             c->setup(kRec709, kP3);
             c->OpenCLComponent::setup(h, PixelType_RB6I);
             return c;
         }},
    };
    return all;
}

// Adds the same image as count separate parameter sets, so the blend gets one frame as both of its
// exposures. Taking the base Parameter lets host frames and device buffers go through the same
// path.
void addInputs(ImageProcessingComponent& component, const boost::shared_ptr<Parameter>& input, int count)
{
    for (int i = 0; i < count; ++i)
        component.addParameters({input});
}

enum class Mode
{
    Cpu,
    Kernel,
    EndToEnd
};

// Times one component in one mode. Making the frame, the component and, for the Kernel figure, the
// device buffer happens before the loop and is not counted; clearing the results and adding the
// inputs is inside it in every mode.
void run(benchmark::State& state, const Kind& kind, Mode mode)
{
    const std::uint64_t width = state.range(0), height = state.range(1);
    auto input = frame(kind.type, width, height);
    if (mode == Mode::Cpu) {
        auto component = kind.cpu();
        for (auto _ : state) {
            component->clearResults();
            addInputs(*component, input, kind.inputs);
            if (!component->process())
                state.SkipWithError("CPU component failed");
        }
    } else {
        // This must come before the device factory and the resource, since both use the context
        // and the resource dereferences it.
        if (!clContext()) {
            state.SkipWithError("no OpenCL device");
            return;
        }
        auto component = kind.device(mode == Mode::EndToEnd);
        // The frame's resource and, for the kernel figure, the input already uploaded.
        auto resource = boost::make_shared<OCLResource>(*clContext());
        // Initialised before anything reads its streamId: the upload and the component below both
        // take the stream from this resource.
        resource->initialize(OpenCL::NoStream);
        ResourceList available{resource}, produced;
        boost::shared_ptr<CLMemImageParameter> device;
        if (mode == Mode::Kernel) {
            cl_int status = CL_SUCCESS;
            device = boost::make_shared<CLMemImageParameter>("frame");
            // The device image takes the host frame's description first and then gets a buffer of
            // its own, made from the host bytes. This happens once, so the Kernel loop reuses the
            // same uploaded input.
            device->describeAs(*input);
            device->buffer = clContext()->createBuffer(CL_MEM_READ_WRITE, input->bufferSize,
                                                       input->buffer.get(), resource->streamId, status);
            // The Kernel path calls processOpenCL() directly, without the resource list that
            // process() receives, so the resource and its stream are handed to the component here.
            component->resource = resource;
            component->streamId = resource->streamId;
        }
        // One untimed run builds the programs (or loads them from the cache).
        auto once = [&] {
            component->clearResults();
            bool ok = false;
            if (mode == Mode::Kernel) {
                addInputs(*component, device, kind.inputs);
                ok = component->processOpenCL();
                // OpenCL may return from an enqueue before the kernel has run. Waiting here keeps
                // the device's work inside the measured time.
                clContext()->finish(component->streamId);
                // Drops this run's inputs so that the next addInputs() starts from none.
                component->clearParameters();
            } else {
                addInputs(*component, input, kind.inputs);
                ok = component->process(available, produced);
            }
            return ok;
        };
        once();
        for (auto _ : state) {
            if (!once())
                state.SkipWithError("OpenCL component failed");
        }
        resource->release();
    }
    // Counts one frame an iteration for every kind, the two-input blend included, so its byte rate
    // is per frame rather than per byte read.
    state.SetBytesProcessed(state.iterations() * input->bufferSize);
}

// The initialiser runs during static initialisation, which puts the benchmarks in place before the
// library runs them. Nine kinds in three modes make 27 benchmarks with names such as CDL/Kernel,
// each at two frame sizes, so 54 runs. The lambda keeps a reference to the kind, which lives in
// the static table, but copies the mode, which is local to the loop. Real time is used because
// device work and other threads would not show in the calling thread's CPU time.
const bool registered = [] {
    for (const Kind& kind : kinds())
        for (auto [mode, label] : {std::pair{Mode::Cpu, "CPU"}, std::pair{Mode::Kernel, "Kernel"},
                                   std::pair{Mode::EndToEnd, "EndToEnd"}})
            benchmark::RegisterBenchmark((std::string(kind.name) + "/" + label).c_str(),
                                         [&kind, mode = mode](benchmark::State& s) { run(s, kind, mode); })
                ->Args({1920, 1080})
                ->Args({4096, 2160})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    return true;
}();

} // namespace
