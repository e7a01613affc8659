// Decoding a generated 4096×2160 clip at full, half and quarter resolution through the decoding context:
// the software decoder (developed RGB16) and the asynchronous decoder (raw hand-off), in frames per second.
#include "decode/Context.h"
#include "decode/ImageRequest.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "imaging/core/CpuMemoryPool.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <boost/bind/bind.hpp>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// Requests cycle through the clip's four frames by frame % kFrames, so request 5 decodes frame 1
// again.
constexpr unsigned kFrames = 4;
constexpr int kInFlight = 4;

// One clip and one decoding context for every benchmark of the run.
bool bindSdk()
{
    char const* folder = std::getenv("K7QSDKPATH");
    // An unset or empty variable falls back to the folder compiled in. The SDK reports success as
    // 0.
    return K7QSDK::InitializeSdk(folder && *folder ? folder : K7Q_BENCH_SDK_DIR,
                                 K7QSDK::ApplicationOptions) == 0;
}

struct Setup
{
    Setup() : pool(1ul << 32)
    {
        // Leaving here keeps clip and context null and ready false, which decodeFrames turns into
        // a skipped benchmark.
        if (!bound) {
            std::fprintf(stderr, "the SDK library did not bind\n");
            return;
        }
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.width = 4096;
        spec.height = 2160;
        spec.sliceRows = 16;
        path = pellix::test::makeK7QClip(dir.path(), spec, kFrames);
        clip.reset(new K7QSDK::Clip(path.c_str()));
        // The context allocates through a callback holding the address of pool, so the pool has to
        // outlive it.
        context.reset(new K7Q::Context(boost::bind(&ZarnImageProcessing::CpuMemoryPool::getAuto, &pool,
                                                   boost::placeholders::_1, boost::placeholders::_2)));
        K7Q::ContextOptions options;
        options.asyncDecodeCount = kInFlight;
        context->initialize(options);
        ready = clip->Status() == 0;
    }
    ~Setup()
    {
        // The context is null when the library did not bind. Otherwise it is shut down and
        // released here, while the clip and the pool it uses still exist.
        if (context)
            context->shutdown();
        context.reset();
    }

    // The library is bound before any of its objects is made.
    bool bound = bindSdk();
    // Members are destroyed in reverse order, so the pool and the folder with the clip's file go
    // after the clip and the context. Keep them declared first.
    ZarnImageProcessing::CpuMemoryPool pool;
    pellix::test::TempDir dir;
    std::string path;
    std::unique_ptr<K7QSDK::Clip> clip;
    std::unique_ptr<K7Q::Context> context;
    bool ready = false;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

// Keeps kInFlight requests submitted and waits for every one of them.
void decodeFrames(benchmark::State& state, bool async, K7QSDK::VideoDecodeMode mode)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("the SDK library or the clip is not available");
        return;
    }
    // The mutex guards outstanding and failures, which the callbacks change. frame and decoded are
    // touched only by the benchmark's own thread.
    std::mutex mutex;
    std::condition_variable condition;
    int outstanding = 0, failures = 0;
    std::uint64_t frame = 0, decoded = 0;
    auto submit = [&] {
        boost::shared_ptr<K7Q::ImageRequest> request;
        if (async)
            request.reset(new K7Q::ImageRequest_AsyncSoftware(nullptr, mode, K7QSDK::PixelRW6P, s.clip.get(),
                                                              frame % kFrames, 0, ""));
        else
            request.reset(new K7Q::ImageRequest_Software(nullptr, mode, K7QSDK::PixelRB6I, s.clip.get(),
                                                         frame % kFrames, 0, false, "", nullptr, nullptr));
        ++frame;
        // The callback takes one off the count at each signal, so the count relies on one signal
        // per request. It refers to this function's locals, which is why the loop waits for the
        // whole batch before going on.
        request->stateChanged.connect([&](boost::shared_ptr<K7Q::ImageRequest>, AsyncOperation::State st) {
            std::lock_guard<std::mutex> lock(mutex);
            --outstanding;
            failures += st != AsyncOperation::Finished;
            condition.notify_all();
        });
        {
            // The request is counted before it is handed over, or a quick completion could be
            // subtracted first. The lock is released before getImage because the callback takes
            // the same mutex and might run within that call.
            std::lock_guard<std::mutex> lock(mutex);
            ++outstanding;
        }
        s.context->getImage(request);
    };
    for (auto _ : state) {
        for (int i = 0; i < kInFlight; ++i)
            submit();
        // Each iteration is a full batch: four requests go in and all four have to end before the
        // next four, so the number in flight falls from 4 to 0 each time.
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [&] { return outstanding == 0; });
        decoded += kInFlight;
    }
    if (failures)
        state.SkipWithError("a frame failed to decode");
    state.counters["fps"] = benchmark::Counter(double(decoded), benchmark::Counter::kIsRate);
}

void BM_SoftwareFull(benchmark::State& state)
{
    decodeFrames(state, false, K7QSDK::ModeDFRP);
}
void BM_SoftwareHalf(benchmark::State& state)
{
    decodeFrames(state, false, K7QSDK::ModeDHRP);
}
void BM_SoftwareQuarter(benchmark::State& state)
{
    decodeFrames(state, false, K7QSDK::ModeDQRG);
}
void BM_AsyncFull(benchmark::State& state)
{
    decodeFrames(state, true, K7QSDK::ModeDFRP);
}
void BM_AsyncHalf(benchmark::State& state)
{
    decodeFrames(state, true, K7QSDK::ModeDHRP);
}
void BM_AsyncQuarter(benchmark::State& state)
{
    decodeFrames(state, true, K7QSDK::ModeDQRG);
}

// Real time is used for all six because the loop's thread mostly waits; its CPU time would leave
// out work done on other threads and inflate the fps rate.
BENCHMARK(BM_SoftwareFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftwareHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftwareQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AsyncFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AsyncHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AsyncQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
