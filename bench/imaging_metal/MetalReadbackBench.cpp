// A generated 4096×2160 frame developed and read back to 8-bit BGRA and to v210: on the Metal path (the
// raw hand-off debayered by ZARNMetal.so, converted by the read-back kernels into host memory) and on the
// CPU path (the software decode, then the CPU converter), in one run. And the read-back alone of a 4K
// RB6I frame from a Metal buffer to a pooled host block, beside a memcpy of the same bytes.
#include "decode/Context.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/ImageSource_Software_K7Q_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToBgra8_Component.h"
#include "imaging/cpu/PixelTypeConvert_Tov210_Component.h"
#include "imaging/metal/Context.h"
#include "imaging/metal/MetalDebayerComponent.h"
#include "imaging/metal/MetalTransferComponent.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace ZarnImageProcessing;

// The two full-path benchmarks share one Setup, built on first use, which owns the clip, the
// decoding context and the Metal context and hands out a freshly decoded frame on request. On the
// Metal side that frame goes through the debayer and then the transfer component, and the
// debayer's resources are released only after the transfer has run. On the CPU side it goes to a
// single converter chosen by template argument. The read-back benchmark takes only the processing
// and Metal contexts from Setup and fills a buffer of its own before timing. Each benchmark checks
// that Setup is ready and otherwise skips with an error.
bool bindSdk()
{
    // getenv returns null for an unset variable, so the pointer is tested before its first
    // character; unset and empty both fall back to the folder compiled in.
    char const* folder = std::getenv("K7QSDKPATH");
    return K7QSDK::InitializeSdk(folder && *folder ? folder : K7Q_BENCH_SDK_DIR,
                                 K7QSDK::ApplicationOptions) == 0;
}

struct Setup
{
    // The callable holds a raw pointer to the pool of processing. That member is declared before
    // decoding, so it exists when the pointer is taken and is destroyed after decoding.
    Setup()
        : decoding(boost::bind(&CpuMemoryPool::getAuto, processing.memoryPool.get(), boost::placeholders::_1,
                               boost::placeholders::_2))
    {
        // Returning here still completes the construction: ready stays false, the benchmarks skip,
        // and the destructor runs at exit as usual.
        if (!bound) {
            std::fprintf(stderr, "the SDK library did not bind\n");
            return;
        }
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.width = 4096;
        spec.height = 2160;
        spec.sliceRows = 16;
        path = pellix::test::makeK7QClip(dir.path(), spec, 1);
        clip = std::make_unique<K7QSDK::Clip>(path.c_str());
        K7Q::ContextOptions options;
        options.asyncDecodeCount = 1;
        decoding.initialize(options);
        // The chain stops at the first failure, so the settings are read only from a clip that
        // opened and Metal is enabled last. One flag covers it all, which means that a machine
        // without Metal skips the CPU path as well.
        ready = clip->Status() == 0 && clip->GetClipImageProcessingSettings(settings) == 0 && metal.enable();
    }
    // Both contexts are shut down while the members still exist. The members then go in reverse
    // order of declaration, so the clip is closed before the folder holding its file is removed.
    ~Setup()
    {
        metal.disable();
        decoding.shutdown();
    }

    // The frame from the raw decode source: a hand-off for the Metal path, developed for the CPU path.
    boost::shared_ptr<HostImageParameter> decode(K7QSDK::VideoPixelType type)
    {
        ImageSource_Software_K7Q_Component source(&processing, &decoding);
        if (!source.setup(K7QSDK::ModeDFRP, type, clip.get(), 0, 0, nullptr, nullptr, nullptr, false, false,
                          false, "bench", nullptr, nullptr) ||
            !source.process())
            return {};
        // The first result that is a host image wins. The returned shared pointer keeps it alive
        // after source goes out of scope; if nothing matches, or decoding fails above, the caller
        // gets an empty pointer.
        for (const auto& p : source.results)
            if (auto host = boost::dynamic_pointer_cast<HostImageParameter>(p))
                return host;
        return {};
    }

    // Declared first because members are initialized in this order: the SDK is bound before the
    // SDK objects below are constructed.
    bool bound = bindSdk();
    Context processing{};
    K7Q::Context decoding;
    Metal::Context metal;
    pellix::test::TempDir dir;
    std::string path;
    std::unique_ptr<K7QSDK::Clip> clip;
    K7QSDK::ImageProcessingSettings settings;
    bool ready = false;
};

Setup& setup()
{
    // Built on the first call, which the benchmarks make ahead of their timed loops, so generating
    // the clip is not part of any figure.
    static Setup instance;
    return instance;
}

void metalPath(benchmark::State& state, PixelType target)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no clip or no Metal device");
        return;
    }
    for (auto _ : state) {
        // Both paths read the frame from the clip in every iteration.
        const boost::shared_ptr<HostImageParameter> raw = s.decode(K7QSDK::PixelRW6P);
        MetalDebayerComponent debayer(&s.processing, &s.metal);
        // RB6I is the intermediate format between the two components; target is applied only by
        // the transfer.
        debayer.setup(false, K7QSDK::ModeDFRP, s.settings, PixelType_RB6I);
        debayer.useGpuDecode(true);
        MetalTransferComponent output(&s.processing, &s.metal);
        output.setup(true, target);
        output.convertResults = true;
        ResourceList resources, produced;
        debayer.addParameters({raw});
        bool ok = debayer.process(resources, produced);
        // Done before ok is tested, so that resources from a failed debayer are released too, and
        // so that the transfer finds them in its list of available ones.
        resources.insert(resources.end(), produced.begin(), produced.end());
        if (ok) {
            output.addParameters(debayer.results);
            ok = output.process(resources, produced);
        }
        for (const auto& r : resources)
            r->release();
        // Checked after the release loop, because the early return would otherwise skip it.
        if (!ok || output.results.empty()) {
            state.SkipWithError("the Metal path failed");
            return;
        }
        benchmark::DoNotOptimize(output.results.front());
    }
    // One item is one frame, so the reported items per second are frames per second.
    state.SetItemsProcessed(state.iterations());
}

// Converter needs a constructor taking the processing context, plus addParameters, process and
// results. It is built anew for each frame, like the components in metalPath.
template <class Converter> void cpuPath(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no clip");
        return;
    }
    for (auto _ : state) {
        const boost::shared_ptr<HostImageParameter> frame = s.decode(K7QSDK::PixelRB6I);
        Converter convert(&s.processing);
        convert.addParameters({frame});
        if (!frame || !convert.process()) {
            state.SkipWithError("the CPU path failed");
            return;
        }
        benchmark::DoNotOptimize(convert.results.front());
    }
    state.SetItemsProcessed(state.iterations());
}

// A transfer component per frame, as the graph builds it, brings the Metal image to the host.
void BM_Metal4K_ReadbackVsMemcpy(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no Metal device");
        return;
    }
    // 4096 × 2160 × 6 = 53,084,160 bytes, three 16-bit samples per pixel.
    constexpr std::uint64_t kWidth = 4096, kHeight = 2160, kBytes = kWidth * kHeight * 6;
    std::vector<unsigned char> pixels(kBytes);
    // The byte is taken from bits 11 to 18 of the product: index 0 gives 0 and index 1 gives 239.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 2654435761u >> 11);
    int error = 0;
    auto image = boost::make_shared<MetalMemImageParameter>("frame");
    image->buffer = s.metal.createBuffer(kBytes, nullptr, error);
    if (error != 0 || s.metal.writeBuffer(image->buffer, pixels.data(), kBytes) != 0) {
        state.SkipWithError("no Metal buffer");
        return;
    }
    image->width = kWidth;
    image->height = kHeight;
    image->pixelSize = 6;
    // Rows are packed without padding: 24,576 bytes × 2160 rows is exactly kBytes, the size of the
    // buffer created above.
    image->stride = kWidth * 6;
    image->numChannels = 3;
    image->bitDepth = 16;
    image->pixelType = PixelType_RB6I;
    image->bufferSize = kBytes;
    // Filling the destination touches its pages now, so the first memcpy does not pay for page
    // faults.
    std::vector<unsigned char> peer(kBytes, 1);
    // The lambda cannot end the benchmark itself, so failures from all passes are gathered here
    // and reported once after the run.
    bool failed = false;
    pellixbench::sideBySide(
        state,
        [&] {
            MetalTransferComponent output(&s.processing, &s.metal);
            output.setup(true, PixelType_RB6I);
            output.convertResults = true;
            output.addParameters({image});
            ResourceList resources, produced;
            failed |= !output.process(resources, produced) || output.results.empty();
            for (const auto& r : produced)
                r->release();
            benchmark::DoNotOptimize(output.results.empty() ? nullptr : output.results.front().get());
        },
        [&] {
            std::memcpy(peer.data(), pixels.data(), kBytes);
            // Makes the compiler assume that peer is read, so the copy cannot be dropped as
            // unused.
            benchmark::ClobberMemory();
        });
    if (failed)
        state.SkipWithError("the read-back failed");
    // Counts the frame once per iteration, not once for each side.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_Metal4K_DebayerToBGRA8(benchmark::State& state)
{
    metalPath(state, PixelType_BRA8);
}
void BM_Metal4K_DebayerToV210(benchmark::State& state)
{
    metalPath(state, PixelType_v210);
}
void BM_Cpu4K_DecodeToBGRA8(benchmark::State& state)
{
    cpuPath<PixelTypeConvert_ToBgra8_Component>(state);
}
void BM_Cpu4K_DecodeToV210(benchmark::State& state)
{
    cpuPath<PixelTypeConvert_Tov210_Component>(state);
}

// Manual time means that the figure is whatever is reported for each iteration; nothing in the
// benchmark body does so, which leaves it to sideBySide.
BENCHMARK(BM_Metal4K_ReadbackVsMemcpy)->Unit(benchmark::kMillisecond)->UseManualTime();
// Wall-clock time, since the CPU time of the calling thread would miss work done on the GPU or on
// other threads.
BENCHMARK(BM_Metal4K_DebayerToBGRA8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cpu4K_DecodeToBGRA8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Metal4K_DebayerToV210)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cpu4K_DecodeToV210)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
