// Loading and saving many sidecars at once, as opening a large project does on its worker threads.
#include "look/ClipLookSettings.h"
#include "sidecar/VmkClipRecord.h"
#include "sidecar/VmkLoader.h"
#include "sidecar/VmkSaver.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <algorithm>

namespace {

constexpr int sidecarCount = 2000;

// Sidecars of clips with two looks, user metadata and masks, written once for all runs.
struct GeneratedSidecars
{
    QTemporaryDir dir;
    QStringList paths;

    GeneratedSidecars()
    {
        for (int i = 0; i < sidecarCount; ++i) {
            // Padded to four digits, so clip 7 is A0007.K7Q.
            QString const clipPath = dir.filePath(QStringLiteral("A%1.K7Q").arg(i, 4, 10, QLatin1Char('0')));
            auto const clip = boost::make_shared<VmkClipRecord>(clipPath);
            clip->setFrameCount(1000);
            clip->setUserInfo(QStringLiteral("scene"), QString::number(i), QStringLiteral("string"));
            // With 2000 sidecars neither modulus wraps: clip 1500 gets 1500 in both places.
            clip->addPixelMask({true, 1, i % 4096, i % 2160});
            auto const second = clip->addNewLook(false);
            second->Kelvin().set(3200.0f + float(i));
            second->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
            clip->setLooks({clip->getLookSettings(), second});
            paths << clip->getVmkPath();
            VmkSaver().saveVmk(clip);
        }
    }
};

// Eight benchmark threads may call this at once. Initialization of a local static lets one of them
// write the files while the others wait.
GeneratedSidecars& sidecars()
{
    static GeneratedSidecars generated;
    return generated;
}

void BM_LoadAndSaveSidecars(benchmark::State& state)
{
    QStringList const& paths = sidecars().paths;
    long parses = 0;
    long loads = 0;
    for (auto _ : state) {
        // Threads take interleaved shares: of eight, thread 3 handles 3, 11, 19 and so on. No two
        // share a path, which matters because each sidecar is also written back.
        for (int i = state.thread_index(); i < paths.size(); i += state.threads()) {
            QString const clipPath =
                QFileInfo(paths.at(i))
                    .dir()
                    .filePath(QFileInfo(paths.at(i)).completeBaseName() + QStringLiteral(".K7Q"));
            // A new record per load keeps state from the previous iteration out of this one.
            auto const clip = boost::make_shared<VmkClipRecord>(clipPath);
            clip->setFrameCount(1000);
            VmkLoader loader;
            bool const loaded = loader.loadVmk(paths.at(i), clip);
            benchmark::DoNotOptimize(loaded);
            parses += loader.getParseCount();
            ++loads;
            VmkSaver saver;
            // Saves over the file just loaded, so the next iteration reads what this one wrote.
            benchmark::DoNotOptimize(saver.saveVmk(paths.at(i), clip));
        }
    }
    // The share is rounded up: (2000 + 7) / 8 = 250 per thread. The library adds up the threads'
    // items.
    state.SetItemsProcessed(state.iterations() * ((paths.size() + state.threads() - 1) / state.threads()));
    // Every thread reports its own ratio; the report shows their mean.
    state.counters["parses_per_load"] =
        benchmark::Counter(double(parses) / double(std::max(1L, loads)), benchmark::Counter::kAvgThreads);
}

} // namespace

BENCHMARK(BM_LoadAndSaveSidecars)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);
