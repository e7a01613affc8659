// A 4096 x 2160 RB6I frame resized to 1920 x 1080 by the OpenCL resize (frame already on the device) and by
// the CPU resize component in the same run, bilinear and Mitchell.
#include "imaging/core/Context.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/opencl/OCLResource.h"
#include "imaging/opencl/Resize_OCLComponent.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ZarnImageProcessing;

// Both benchmarks take a filter number as their argument, turn it into resize settings with
// settingsFor and scale the same generated samples. describeSourceFrame gives the device image and
// the host image an identical description, so the two components receive equal input. The OpenCL
// context is created once and shared, while the processing context, image and component belong to
// each benchmark call. Each timed pass drops the previous results, adds the frame and calls
// process, and a failure ends the loop.
constexpr int kSourceWidth = 4096, kSourceHeight = 2160;

Resize_Component_NEW::Settings settingsFor(int filter)
{
    Resize_Component_NEW::Settings s;
    s.filter = filter;
    s.width = 1920;
    s.height = 1080;
    // Clip, source and crop sizes are all equal, so the whole frame is scaled: by 4096 / 1920,
    // about 2.13, across and by 2160 / 1080 = 2 down.
    s.sourceWidth = s.clipSourceWidth = s.cropWidth = kSourceWidth;
    s.sourceHeight = s.clipSourceHeight = s.cropHeight = kSourceHeight;
    s.fitMode = 2;
    return s;
}

const std::vector<std::uint16_t>& frameSamples()
{
    static const std::vector<std::uint16_t> samples = [] {
        std::vector<std::uint16_t> s(static_cast<std::size_t>(kSourceWidth) * kSourceHeight * 3);
        std::uint32_t state = 1;
        for (auto& v : s) {
            // The fixed seed makes the samples the same in every run, and the upper half of the
            // state is used because the low bits of such a generator repeat quickly. The first
            // state is 1015568748, which gives the sample 15496.
            state = state * 1664525u + 1013904223u;
            v = static_cast<std::uint16_t>(state >> 16);
        }
        return s;
    }();
    return samples;
}

// The 4K RB6I description of the source frame, on the device or the host.
template <class Image> void describeSourceFrame(Image& frame)
{
    frame.width = kSourceWidth;
    frame.height = kSourceHeight;
    frame.numChannels = 3;
    frame.bitDepth = 16;
    frame.pixelType = PixelType_RB6I;
    frame.pixelSize = 6;
    frame.stride = kSourceWidth * 6;
    // Two bytes per sample, 53,084,160 in all, equal to stride times height. The call also
    // generates the samples if nothing has asked for them yet.
    frame.bufferSize = frameSamples().size() * 2;
}

// The process-wide context of this benchmark: the first device, one stream, a binary cache of its own.
OpenCL::Context* benchContext()
{
    // A failed attempt is kept as null, so later calls skip at once instead of trying again.
    static const std::unique_ptr<OpenCL::Context> context = []() -> std::unique_ptr<OpenCL::Context> {
        auto made = std::make_unique<OpenCL::Context>("bench resize");
        if (!made->initPreContextInfo(false) || made->devices().empty())
            return nullptr;
        // Static because the exit handler below must be a plain function without captures and
        // still needs the path.
        static const std::string folder =
            (std::filesystem::temp_directory_path() / ("pellix-bench-resize-" + std::to_string(::getpid())))
                .string();
        std::filesystem::create_directories(folder);
        // Exit work runs in reverse order. The handler is registered after folder is built and
        // before context is, so at exit the context goes first, then the folder on disk, then the
        // string.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        OpenCL::ContextOptions options;
        options.platformId = made->devices()[0].platformId;
        options.deviceId = made->devices()[0].deviceId;
        options.queueCount = 1;
        options.cacheFolder = folder;
        if (!made->enable(options))
            return nullptr;
        return made;
    }();
    return context.get();
}

void BM_ResizeOpenCL(benchmark::State& state)
{
    OpenCL::Context* cl = benchContext();
    if (!cl) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    Context processing(0);
    auto stream = boost::make_shared<OCLResource>(*cl);
    stream->initialize(OpenCL::NoStream);
    const auto& samples = frameSamples();
    auto frame = boost::make_shared<CLMemImageParameter>("bench frame");
    describeSourceFrame(*frame);
    cl_int status = CL_SUCCESS;
    frame->buffer = cl->createBuffer(CL_MEM_READ_WRITE, frame->bufferSize, nullptr, stream->streamId, status);
    cl->writeBuffer(frame->buffer, samples.data(), frame->bufferSize, stream->streamId);
    // Waits for the upload, so that none of it runs on into the measured frames.
    cl->finish(stream->streamId);

    Resize_OCLComponent resize(&processing, cl);
    resize.setup(false, PixelType_RB6I, settingsFor(static_cast<int>(state.range(0))));
    // The same stream is offered to each process call as an available resource; it stays owned
    // here and is released at the end.
    const ResourceList available{stream};
    // One untimed frame builds the programs and uploads the weight tables.
    {
        resize.addParameters({frame});
        ResourceList produced;
        if (!resize.process(available, produced)) {
            state.SkipWithError("resize failed");
            return;
        }
    }
    for (auto _ : state) {
        resize.clearResults();
        resize.addParameters({frame});
        ResourceList produced;
        if (!resize.process(available, produced)) {
            state.SkipWithError("resize failed");
            break;
        }
    }
    // The last output is dropped before the stream is released.
    resize.clearResults();
    stream->release();
    state.SetLabel(state.range(0) == 0 ? "bilinear" : "Mitchell");
}

void BM_ResizeCPU(benchmark::State& state)
{
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    Context processing(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    const auto& samples = frameSamples();
    auto frame = boost::make_shared<HostImageParameter>("bench frame");
    auto* raw = new std::uint16_t[samples.size()];
    // The image needs a buffer it can own and free, so it gets a copy and the shared samples stay
    // untouched.
    std::copy(samples.begin(), samples.end(), raw);
    frame->buffer = boost::shared_ptr<void>(raw, [](void* p) { delete[] static_cast<std::uint16_t*>(p); });
    describeSourceFrame(*frame);
    auto resize = boost::make_shared<Resize_SoftwareComponent>(&processing);
    resize->setup(settingsFor(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        resize->clearResults();
        resize->addParameter(frame);
        if (!resize->process()) {
            state.SkipWithError("resize failed");
            break;
        }
        // Without this the input list would grow by one frame per iteration, since the component
        // is reused.
        resize->clearParameters();
    }
    resize->clearResults();
    state.SetLabel(state.range(0) == 0 ? "bilinear" : "Mitchell");
}

// The argument goes unchanged into the filter setting, and the label calls 0 bilinear and any
// other value Mitchell, so a further filter needs a label of its own.
BENCHMARK(BM_ResizeOpenCL)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeCPU)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
