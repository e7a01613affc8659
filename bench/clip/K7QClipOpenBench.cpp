/*
 * Measures how fast a list of generated clips can be opened by several threads, first alone and
 * then with a decode graph built for each clip. Both benchmarks hand out work the same way:
 * threads take the next index from a shared atomic counter and store the clip in the slot of that
 * index. A round ends when the threads are joined, and its clips are dropped before the next one
 * starts. Clip generation and SDK initialization happen before the timed loop.
 */
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/kinds/K7QClip.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/GraphNode.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// 200 generated clips, each in its own card folder, written once per process.
struct GeneratedCards
{
    pellix::test::TempDir dir;
    std::vector<QString> paths;

    // The SDK is initialized first, with the folder from K7QSDKPATH if that is set, so it is ready
    // before a benchmark opens a clip.
    GeneratedCards()
    {
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        for (int i = 0; i < 200; ++i) {
            const std::string where = dir.file("CARD" + std::to_string(i));
            QDir().mkpath(QString::fromStdString(where));
            paths.push_back(
                QString::fromStdString(pellix::test::makeK7QClip(where, pellix::test::tinySpec(), 2)));
        }
    }
};

// Opening a bin of clips: 8 loader threads share the list; the registry starts empty every round, so
// each path is opened through the library.
void BM_OpenRawClipsOnLoaderThreads(benchmark::State& state)
{
    // Static, so the runs with 1 and with 8 threads open the same files and generate them only
    // once.
    static GeneratedCards cards;
    const int threads = int(state.range(0));
    for (auto _ : state) {
        // Sized up front so that the vector never reallocates while threads write to it. Each slot
        // has a single writer, so no lock is needed, and the joins make the results visible to
        // this thread.
        std::vector<boost::shared_ptr<TOVA::K7QClip>> clips(cards.paths.size());
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> loaders;
        for (int t = 0; t < threads; ++t)
            loaders.emplace_back([&] {
                // The increment hands each index to exactly one thread. Each thread stops at its
                // first index past the end, so with 200 clips and 8 threads the counter finishes
                // at 208.
                for (std::size_t i = next++; i < clips.size(); i = next++)
                    clips[i].reset(new TOVA::K7QClip(cards.paths[i]));
            });
        for (auto& loader : loaders)
            loader.join();
        benchmark::DoNotOptimize(clips.back()->is_loaded());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(cards.paths.size()));
}
BENCHMARK(BM_OpenRawClipsOnLoaderThreads)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same, with each loader building the clip's first decode graph (a thumbnail-sized CPU request).
void BM_OpenRawClipsAndBuildFirstGraphs(benchmark::State& state)
{
    static GeneratedCards cards;
    const int threads = int(state.range(0));
    ZarnImageProcessing::Context processing{1};
    // The decoder's buffers come from the processing context's pool through a captured reference,
    // so that context is declared first and outlives this one.
    K7Q::Context decoding([&](unsigned long size, unsigned long alignment) {
        return processing.memoryPool->getAuto(size, alignment);
    });
    TOVA::Context context;
    context.imageProcessingContext = &processing;
    context.decodeContext = &decoding;
    // One request serves all threads. It is filled in completely before the first of them starts.
    TOVA::FrameContext request;
    request.mode = 16;
    request.pixelType = int(K7QSDK::PixelRB6I);
    request.outputs.resize(1);
    request.outputs[0].width = 32;
    request.outputs[0].height = 16;
    for (auto _ : state) {
        std::vector<boost::shared_ptr<TOVA::K7QClip>> clips(cards.paths.size());
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> graphs{0};
        std::vector<std::thread> loaders;
        for (int t = 0; t < threads; ++t)
            loaders.emplace_back([&] {
                for (std::size_t i = next++; i < clips.size(); i = next++) {
                    clips[i].reset(new TOVA::K7QClip(cards.paths[i]));
                    // The key and size are passed for the call to fill in, so each clip gets its
                    // own and threads don't share them.
                    std::string key;
                    unsigned long width = 0, height = 0;
                    if (clips[i]->createDecodeGraph(&context, request, key, width, height))
                        ++graphs;
                }
            });
        for (auto& loader : loaders)
            loader.join();
        // Consuming the count of built graphs keeps the result in use; a graph that can't be built
        // lowers the count but doesn't stop the run.
        benchmark::DoNotOptimize(graphs.load());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(cards.paths.size()));
}
// Real time, because the work runs on the loader threads and the main thread's CPU time would miss
// it.
BENCHMARK(BM_OpenRawClipsAndBuildFirstGraphs)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
