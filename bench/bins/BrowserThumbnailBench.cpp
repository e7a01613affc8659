// Time to the last of 1 000 item thumbnails as a bin shows them: rendered through the shared queue (at
// most five jobs) and written to the disk cache, then read back from it; and the GUI thread's CPU time
// per item.
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/kinds/LazyClip.h"
#include "core/ZarnApplication.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/model/BrowserThumbnailCache.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <time.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ClipCount = 1000;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Fixture
{
    Fixture()
    {
        // The fixture is kept to the process's end; its folders (hundreds of megabytes of clips) are not.
        home.removeAtExit();
        clips.removeAtExit();
        home.redirectHome();
        static int argc = 1;
        static char name[] = "bench_bins";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        pellix::test::startSharedTimelineContext();
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.width = 256;
        format.height = 128;
        for (int i = 0; i < ClipCount; ++i) {
            std::string const folder = clips.path() + "/" + std::to_string(i);
            QDir().mkpath(QString::fromStdString(folder));
            paths.push_back(QString::fromStdString(pellix::test::makeK7QClip(folder, format, 2)));
        }
        queue.start();
    }

    pellix::test::TempDir home;
    pellix::test::TempDir clips;
    std::unique_ptr<QApplication> app;
    std::vector<QString> paths;
    ThumbnailRenderQueue queue;
    BrowserThumbnailCache diskCache;
};

Fixture& fixture()
{
    static Fixture* const made = new Fixture;
    return *made;
}

// One pass as a bin's first paint runs it: a handler per item, each asked for its picture once.
void showAll(benchmark::State& state, bool cold)
{
    Fixture& f = fixture();
    QString const cache = ZarnApplication::appSettingsPath() + "/Cache/Thumbnail";
    for (auto _ : state) {
        if (cold)
            QDir(cache).removeRecursively();
        std::vector<std::unique_ptr<BrowserClipThumbnailHandler>> handlers;
        int shown = 0;
        QElapsedTimer wall;
        double const guiStart = threadSeconds();
        wall.start();
        for (QString const& path : f.paths) {
            handlers.push_back(std::make_unique<BrowserClipThumbnailHandler>(
                boost::make_shared<TOVA::LazyClip>(path, 0), QModelIndex(), &f.queue, false, &f.diskCache));
            auto* handler = handlers.back().get();
            bool* first = new bool(true);
            QObject::connect(handler,
                             qOverload<QModelIndex const&>(&BrowserClipThumbnailHandler::thumbnailChanged),
                             handler, [first, &shown] {
                                 if (*first) {
                                     *first = false;
                                     ++shown;
                                 }
                             });
            QObject::connect(handler, &QObject::destroyed, [first] { delete first; });
            handler->getThumbnail();
        }
        while (shown < int(f.paths.size()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        double const seconds = double(wall.nsecsElapsed()) * 1e-9;
        double const gui = threadSeconds() - guiStart;
        state.SetIterationTime(seconds);
        state.counters["to_last_thumbnail_s"] = seconds;
        state.counters["gui_us_per_item"] = gui * 1e6 / double(f.paths.size());
        // The cache writes and the icon facts finish before the next pass.
        f.diskCache.waitForDone();
        QCoreApplication::processEvents();
        handlers.clear();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(f.paths.size()));
}

void BM_ThumbnailsRendered(benchmark::State& state)
{
    showAll(state, true);
}

void BM_ThumbnailsFromCache(benchmark::State& state)
{
    showAll(state, false);
}

BENCHMARK(BM_ThumbnailsRendered)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailsFromCache)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
