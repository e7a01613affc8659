// The sidecar autosave of a project's worth of clips whose looks all changed, run as the window's event
// loop runs it: the time from the last change to the last sidecar written (0 where the batch ended in the
// countdown's own turn) and the longest the loop was kept from its other events (the budget is 100 ms);
// the same for a round of announcements with nothing changed, which writes nothing.
#include "support/StallMeter.h"
#include "support/TempDir.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Sdk.h"
#include "look/ClipLookSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int ClipCount = 2000;

// The clips of a project whose raw files are elsewhere, their sidecars in memory where the system has
// it: what is timed is how the save shares the window's thread, not how long a shared disk takes to sync.
struct Project
{
    Project()
        : dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                  ? pellix::test::TempDir(std::string("/dev/shm"))
                  : pellix::test::TempDir())
    {
        static int argc = 1;
        static char name[] = "bench_clip";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        AutoSaveVmkManager::Init();
        AutoSaveVmkManager::setEnabled(true);
        for (int i = 0; i < ClipCount; ++i) {
            QString const path = QString::fromStdString(dir.path()) +
                                 QStringLiteral("/A001_C%1_0101AB_001.K7Q").arg(i, 4, 10, QLatin1Char('0'));
            clips.emplace_back(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
            AutoSaveVmkManager::Instance()->registerClip(clips.back());
        }
    }

    pellix::test::TempDir dir;
    std::vector<boost::shared_ptr<TOVA::K7QClip>> clips;
};

Project& project()
{
    static Project* const made = new Project;
    return *made;
}

// The one-second countdown, then the batch's slices to their end (the countdown's turn runs the first):
// the seconds from the last change to the last sidecar written and the longest turn of the loop.
std::pair<double, double> saveAsTheWindowDoes()
{
    AutoSaveVmkManager* const manager = AutoSaveVmkManager::Instance();
    StallMeter stalls;
    QElapsedTimer total;
    total.start();
    qint64 savedAt = -1;
    bool saving = false;
    while ((total.elapsed() < 1300 || manager->isSaving()) && total.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bool const now = manager->isSaving();
        if (saving && !now)
            savedAt = total.nsecsElapsed();
        saving = now;
    }
    return {savedAt < 0 ? 0.0 : double(savedAt) * 1e-9, stalls.longestMs()};
}

void BM_AutoSaveOfChangedClips(benchmark::State& state)
{
    Project& p = project();
    float saturation = 1.5f;
    for (auto _ : state) {
        saturation += 0.1f;
        for (auto const& clip : p.clips) {
            clip->getLookSettings()->Saturation().set(saturation);
            clip->colorCorrectionChanged();
        }
        auto const [changed, changedTurn] = saveAsTheWindowDoes();
        for (auto const& clip : p.clips)
            clip->zarnInfoChanged();
        auto const [unchanged, unchangedTurn] = saveAsTheWindowDoes();
        state.SetIterationTime(std::max(changed, 1e-6));
        state.counters["clips"] = double(p.clips.size());
        state.counters["changed_saved_s"] = changed;
        state.counters["changed_longest_turn_ms"] = changedTurn;
        state.counters["unchanged_saved_s"] = unchanged;
        state.counters["unchanged_longest_turn_ms"] = unchangedTurn;
    }
}

BENCHMARK(BM_AutoSaveOfChangedClips)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
