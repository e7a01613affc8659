#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Sdk.h"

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
    static GeneratedCards cards;
    const int threads = int(state.range(0));
    for (auto _ : state) {
        std::vector<boost::shared_ptr<TOVA::K7QClip>> clips(cards.paths.size());
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> loaders;
        for (int t = 0; t < threads; ++t)
            loaders.emplace_back([&] {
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

} // namespace
