/*
 * Times frame requests on a timeline, from building the frame list alone to decoding a full
 * 4096x2160 image. Each benchmark has sharedContext set up the SDK and the process's
 * TimelineContext before it opens a generated clip, puts that clip in a timeline and asks for
 * frames with a spec from requestOf. The clips and timelines are local statics, built before the
 * timed loop and kept for later calls of the same benchmark. The two long-timeline benchmarks draw
 * random frames from fixed seeds, while the 4K one alternates between two frames with the host
 * cache emptied before each.
 */
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/kinds/K7QClip.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "frames/FrameRequest.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "look/K7QClipLookSettings.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <random>

namespace {

constexpr int kSlugs = 10000;
constexpr long kLength = 10;

// The process-wide context with OpenCL on (PoCL here); CPU requests say so with their CPU-only flag.
TimelineContext& sharedContext()
{
    // The lambda runs once, on the first call, so later callers reach the same initialized context
    // and the options here apply to all benchmarks in the process.
    static boost::shared_ptr<TimelineContext> const context = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        // getenv returns null when the variable is unset; the SDK is then given an empty path
        // instead.
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        ZarnImageProcessing::ContextOptions processing;
        processing.simultaneousRenders = 4;
        processing.maxMemory = 1024ull << 20;
        // The ull suffix matters: 2048 shifted by 20 is 2147483648, one more than a 32-bit int can
        // hold.
        processing.maxGpuMemory = 2048ull << 20;
        K7Q::ContextOptions decode;
        decode.asyncDecodeCount = 2;
        decode.openCLEnabled = true;
        OpenCL::ContextOptions openCL;
        openCL.queueCount = 2;
        Metal::ContextOptions metal;
        std::vector<OpenCLDeviceInfo> openCLSelection;
        std::vector<MetalDeviceInfo> metalSelection;
        auto const shared = TimelineContext::shared();
        shared->init(&processing, &decode, &openCL, openCLSelection, &metal, metalSelection);
        return shared;
    }();
    return *context;
}

// Writes the clip file into folder, so callers keep that directory alive for as long as the clip.
boost::shared_ptr<TOVA::K7QClip> openClip(std::string const& folder, std::uint32_t width,
                                          std::uint32_t height, std::uint64_t frames)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = width;
    spec.height = height;
    auto clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(folder, spec, frames)));
    clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
    return clip;
}

// Asks for a single output of the given size and pixel type. With 32x16 on the 64x32 clip, the
// result is half the source size.
TOVA::frame_spec requestOf(int width, int height, ZarnImage::PixelType type, bool cpuOnly)
{
    TOVA::frame_spec spec;
    spec.mode = TOVA::Mode(1);
    spec.resizeToOutput = true;
    spec.requestType = TOVA::RequestExport; // never served from the cache
    spec.noGpu = cpuOnly;
    TOVA::frame_type output;
    output.pixelType = type;
    output.width = width;
    output.height = height;
    spec.outputs = {output};
    return spec;
}

// One video track of 10 000 slugs of one small raw clip, 10 frames each.
struct LongTimeline
{
    LongTimeline()
    {
        // Called for its initialization only; the context has to be ready before the clip is
        // opened.
        sharedContext();
        clip = openClip(dir.path(), 64, 32, kLength);
        timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
        TIMELINE::TrackPtr const track = timeline->AppendNewTrack(TIMELINE::TrackVideo, false);
        TIMELINE::SlugList slugs;
        // Slug i starts at frame i * 10 and shows clip frames 0 to 9, the end being inclusive.
        // Slug 5000 thus covers 50000 to 50009, and the track holds 100000 frames without gaps.
        for (int i = 0; i < kSlugs; ++i)
            slugs.append(
                boost::make_shared<TIMELINE::Slug>(clip, (unsigned long)(i * kLength), 0, kLength - 1));
        track->Add(slugs, nullptr);
    }
    // Members are destroyed in reverse order, so the timeline and clip let go before the directory
    // that holds the clip's file.
    pellix::test::TempDir dir;
    boost::shared_ptr<TOVA::K7QClip> clip;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
};

// Building and queuing the frame list of a random frame; the list is aborted at once, so only the build
// (slug look-up, decode context, graph, images) is measured.
void BM_FrameListBuild10000Slugs(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count; the
    // static keeps the 10 000 slugs from being rebuilt.
    static LongTimeline longTimeline;
    TOVA::frame_spec const spec = requestOf(32, 16, ZarnImage::BGR8, true);
    std::mt19937 random(7);
    // Both bounds are inclusive, so the last frame drawn is 99999, still inside the final slug.
    std::uniform_int_distribution<unsigned long> frames(0, kSlugs * kLength - 1);
    for (auto _ : state) {
        TOVA::FrameList const list = longTimeline.timeline->getFrameList(
            TIMELINE::frame_t(spec, longTimeline.timeline, frames(random)));
        // first() needs a non-empty list, hence the check.
        if (!list.isEmpty())
            list.first().image->abortDecode();
        benchmark::DoNotOptimize(list.number);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameListBuild10000Slugs)->Unit(benchmark::kMicrosecond);

// A whole frame list of a random frame, decoded and waited for.
void BM_FittedFrame10000Slugs(benchmark::State& state)
{
    static LongTimeline longTimeline;
    TOVA::frame_spec const spec = requestOf(32, 16, ZarnImage::BGR8, true);
    std::mt19937 random(11);
    std::uniform_int_distribution<unsigned long> frames(0, kSlugs * kLength - 1);
    for (auto _ : state) {
        // Unlike getFrameList above, this gives back a finished frame, so decoding counts towards
        // the time.
        TOVA::Frame const frame = longTimeline.timeline->getFittedFrame(
            TIMELINE::frame_t(spec, longTimeline.timeline, frames(random)));
        benchmark::DoNotOptimize(frame.image.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FittedFrame10000Slugs)->Unit(benchmark::kMillisecond);

// One 4096x2160 raw frame decoded, developed and converted into a full-size 16-bit RGB image.
void BM_DecodeGraph4k(benchmark::State& state, bool cpuOnly)
{
    TimelineContext& context = sharedContext();
    // Checked before the 4K clip is generated, so a machine without OpenCL skips at little cost.
    // The CPU variant runs regardless.
    if (!cpuOnly && !(context.openCLContext && context.openCLContext->isEnabled())) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    static pellix::test::TempDir dir;
    // The cpu and pocl variants run this same function and so share one two-frame clip.
    static boost::shared_ptr<TOVA::K7QClip> const clip = openClip(dir.path(), 4096, 2160, 2);
    static auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, false);
    TOVA::frame_spec const spec = requestOf(4096, 2160, ZarnImage::RGB16I, cpuOnly);
    unsigned long frame = 0;
    for (auto _ : state) {
        // The raw source keeps decoded frames in the host frame cache: every frame is decoded afresh.
        state.PauseTiming();
        context.imageProcessingContext->hostCache.clear();
        state.ResumeTiming();
        TOVA::Frame const fitted = timeline->getFittedFrame(TIMELINE::frame_t(spec, timeline, frame));
        // Flips between 0 and 1, the only frames the clip has.
        frame ^= 1;
        if (!fitted.image || !fitted.image->isDecodeOk()) {
            // A failed decode ends the run, as its time would otherwise pass for a fast frame.
            state.SkipWithError("the frame did not decode");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall time is used because work on other threads or on a device does not show in the calling
// thread's CPU time.
BENCHMARK_CAPTURE(BM_DecodeGraph4k, cpu, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DecodeGraph4k, pocl, false)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
