// The real bin over a generated project of 2 001 clips (320×180), saved as a project file and loaded back,
// on a cold thumbnail cache: the time from the project's loading to the first and the last thumbnail on
// screen, then after a jump to the end of the bin, beside the thumbnail renderer alone over the same
// on-screen clips; the longest the window's thread went without turning its event loop in each phase (the
// sidecar autosave on, as in the program, through its countdown after the paging too), and the memory kept
// after paging through every item (it should not grow with the items off screen).
#include "bench/ui/PictureAnnouncements.h"
#include "bench/ui/ResidentMemory.h"
#include "support/K7QFixture.h"
#include "support/ProjectOfClips.h"
#include "support/StallMeter.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/kinds/LazyClip.h"
#include "core/ZarnApplication.h"
#include "project/ProjectLoader.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinIconView.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/model/BrowserThumbnailRenderJob.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ClipCount = 2001;

struct Fixture
{
    Fixture()
    {
        // The fixture is kept to the process's end; its folders (hundreds of megabytes of clips) are not.
        home.removeAtExit();
        clips.removeAtExit();
        home.redirectHome();
        static int argc = 1;
        static char name[] = "bench_ui_bin";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        pellix::test::startSharedTimelineContext();
        AutoSaveVmkManager::Init();
        AutoSaveVmkManager::setEnabled(true);
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.width = 320;
        format.height = 180;
        project = pellix::test::makeProjectOfClips(clips.path(), format, ClipCount, 2, 1000,
                                                   QStringLiteral("Bench.plx"))
                      .file;
        QThreadPool::globalInstance()->waitForDone();
        malloc_trim(0);
        queue.start();
    }

    pellix::test::TempDir home;
    pellix::test::TempDir clips;
    std::unique_ptr<QApplication> app;
    QString project;
    ThumbnailRenderQueue queue;
};

Fixture& fixture()
{
    static Fixture* const made = new Fixture;
    return *made;
}

void clearThumbnailCache()
{
    QThreadPool::globalInstance()->waitForDone();
    // The pictures only: the facts' database beside them stays open.
    QDir(ZarnApplication::appSettingsPath() + QStringLiteral("/Cache/Project")).removeRecursively();
    QDir(ZarnApplication::appSettingsPath() + QStringLiteral("/Cache/Thumbnail")).removeRecursively();
}

// The project's bin as its panel shows it: the project's models and the bin's own browser.
struct Bin
{
    explicit Bin(ZarnProject::LazyClipPtr const& root) : model(&fixture().queue, true)
    {
        sort.setSourceModel(&model);
        sort.setFilterFlags(0xfff & ~1024);
        sort.setFilterMetaFlags(0xfff);
        model.setLazyRoot(root);
        BrowserClipThumbnailHandler::setProjectPath(fixture().project);
        browser = std::make_unique<BinBrowser>(nullptr, &menu, nullptr, &model, &sort, model.getRootIndex());
        browser->switchToIconView();
        browser->resize(1100, 485);
        browser->show();
        view = browser->iconView();
        // When each item's picture was announced to the views.
        announcements = std::make_unique<PictureAnnouncements>(&model, browser.get(), [this](QModelIndex const& at) {
            TOVA::LazyClip const* const clip = model.getItem(at);
            BrowserClipThumbnailHandler const* const handler = clip ? model.findHandler(clip) : nullptr;
            return handler && handler->hasPicture() ? clip : nullptr;
        });
    }

    ~Bin() { browser.reset(); }

    std::vector<TOVA::LazyClip const*> onScreen() const
    {
        std::vector<TOVA::LazyClip const*> shown;
        QModelIndex const top = view->rootIndex();
        QRect const visible = view->viewport()->rect();
        // The items are laid out in order, line under line: the first on screen is found by halving, as a
        // pass over every item held the window's thread for milliseconds each look, delaying what it times.
        auto const above = [&](int row) {
            QRect const rect = view->visualRect(sort.index(row, 0, top));
            return rect.isValid() && rect.bottom() < visible.top();
        };
        int first = 0;
        for (int last = sort.rowCount(top); first < last;) {
            int const middle = (first + last) / 2;
            if (above(middle))
                first = middle + 1;
            else
                last = middle;
        }
        for (int row = first; row < sort.rowCount(top); ++row) {
            QModelIndex const index = sort.index(row, 0, top);
            QRect const rect = view->visualRect(index);
            if (!rect.isValid() || rect.top() > visible.bottom())
                break;
            if (!rect.intersects(visible))
                continue;
            if (TOVA::LazyClip const* const clip = model.getItem(sort.mapToSource(index)))
                shown.push_back(clip);
        }
        return shown;
    }

    int handlers() const
    {
        int count = 0;
        for (auto const& clip : model.getRoot()->getContents())
            count += model.findHandler(clip.get()) ? 1 : 0;
        return count;
    }

    // Seconds from now to the first and the last on-screen item with its picture.
    std::pair<double, double> waitForScreen(std::vector<TOVA::LazyClip const*>* shownOut)
    {
        QElapsedTimer wall;
        wall.start();
        double first = -1.0;
        for (;;) {
            // The window's thread turns freely between looks: counting the items on screen is the
            // benchmark's cost, not the bin's.
            QEventLoop idle;
            QTimer::singleShot(10, &idle, &QEventLoop::quit);
            idle.exec();
            std::vector<TOVA::LazyClip const*> const shown = onScreen();
            int pictured = 0;
            for (TOVA::LazyClip const* clip : shown) {
                BrowserClipThumbnailHandler const* const handler = model.findHandler(clip);
                if (handler && handler->hasPicture())
                    ++pictured;
            }
            double const now = double(wall.nsecsElapsed()) * 1e-9;
            if (pictured > 0 && first < 0.0)
                first = now;
            if (!shown.empty() && pictured == int(shown.size())) {
                if (shownOut)
                    *shownOut = shown;
                return {first, now};
            }
            if (now > 120.0) {
                std::fprintf(stderr, "gave up: %d shown, %d pictured\n", int(shown.size()), pictured);
                return {first, -1.0};
            }
        }
    }

    BinTreeModel model;
    BinTreeSortModel sort;
    QMenu menu;
    std::unique_ptr<BinBrowser> browser;
    BinIconView* view = nullptr;
    std::unique_ptr<PictureAnnouncements> announcements;
};

// The same clips through the shared queue straight into the render jobs: no bin, no cache.
double rendererAlone(QStringList const& paths)
{
    std::vector<boost::shared_ptr<BrowserThumbnailRenderJob>> jobs;
    int done = 0;
    QElapsedTimer wall;
    wall.start();
    for (QString const& path : paths) {
        auto const job = BrowserThumbnailRenderJob::create(boost::make_shared<TOVA::LazyClip>(path, 2));
        QObject::connect(job.get(), &BrowserThumbnailRenderJob::thumbnailCreated, [&done] { ++done; });
        jobs.push_back(job);
        fixture().queue.addJob(job);
    }
    while (done < int(paths.size()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return double(wall.nsecsElapsed()) * 1e-9;
}

QStringList pathsOf(std::vector<TOVA::LazyClip const*> const& clips)
{
    QStringList paths;
    for (TOVA::LazyClip const* clip : clips) {
        if (clip->isK7qClip())
            paths << clip->getPath();
    }
    return paths;
}

void BM_ProjectOfClipsInTheBin(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        clearThumbnailCache();
        malloc_trim(0);
        double const before = residentMiB();
        StallMeter stalls;
        QElapsedTimer wall;
        wall.start();
        ZarnProject::ProjectLoader loader;
        loader.loadZip(f.project);
        if (loader.foundError() || !loader.getProjectRoot()) {
            state.SkipWithError("the project did not load");
            return;
        }
        double const loaded = double(wall.nsecsElapsed()) * 1e-9;
        // Reading the project file is the loader's hold, reported as its time; what follows is the bin's.
        stalls.reset();
        auto bin = std::make_unique<Bin>(loader.getProjectRoot());
        double const shownAt = double(wall.nsecsElapsed()) * 1e-9;
        bin->announcements->startPhase();
        std::vector<TOVA::LazyClip const*> topShown;
        auto const [first, last] = bin->waitForScreen(&topShown);
        double const topAnnounced = bin->announcements->lastAnnounced(topShown);
        double const openedStall = stalls.longestMs();
        int const handlersOnOpening = bin->handlers();
        stalls.reset();

        // A jump to the end of the bin: what shows there comes before whatever else still waits.
        QScrollBar* const bar = bin->view->verticalScrollBar();
        bin->announcements->startPhase();
        bar->setValue(bar->maximum());
        std::vector<TOVA::LazyClip const*> endShown;
        auto const [endFirst, endLast] = bin->waitForScreen(&endShown);
        double const endAnnounced = bin->announcements->lastAnnounced(endShown);
        double const jumpStall = stalls.longestMs();
        stalls.reset();

        // Every item, a screen at a time, as a user paging through the bin would.
        QElapsedTimer paging;
        paging.start();
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            bin->waitForScreen(nullptr);
        }
        double const pagedSeconds = double(paging.nsecsElapsed()) * 1e-9;
        double const pagingStall = stalls.longestMs();
        double const paged = residentMiB() - before;
        // Past the autosave's countdown and any batch it starts, once the bin's own threads are done (the
        // wait for them is the benchmark's).
        bin->model.thumbnailCache()->waitForDone();
        stalls.reset();
        {
            QElapsedTimer settling;
            settling.start();
            while (settling.elapsed() < 1500 ||
                   (AutoSaveVmkManager::Instance()->isSaving() && settling.elapsed() < 120000))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        double const settlingStall = stalls.longestMs();
        bin->model.thumbnailCache()->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        malloc_trim(0);
        double const kept = residentMiB() - before;
        int const handlersAfterPaging = bin->handlers();
        int loadedClips = 0;
        for (auto const& clip : bin->model.getRoot()->getContents())
            loadedClips += clip->isClipLoaded() ? 1 : 0;

        clearThumbnailCache();
        double const aloneTop = rendererAlone(pathsOf(topShown));
        double const aloneEnd = rendererAlone(pathsOf(endShown));

        state.SetIterationTime(shownAt + last);
        state.counters["items"] = double(bin->sort.rowCount(bin->view->rootIndex()));
        state.counters["on_screen"] = double(topShown.size());
        state.counters["project_loaded_s"] = loaded;
        state.counters["bin_shown_s"] = shownAt;
        state.counters["first_visible_s"] = shownAt + first;
        state.counters["last_visible_s"] = shownAt + last;
        state.counters["renderer_alone_s"] = aloneTop;
        state.counters["last_vs_alone"] = aloneTop > 0.0 ? last / aloneTop : 0.0;
        state.counters["after_jump_first_s"] = endFirst;
        state.counters["after_jump_last_s"] = endLast;
        state.counters["after_jump_alone_s"] = aloneEnd;
        state.counters["jump_vs_alone"] = aloneEnd > 0.0 ? endLast / aloneEnd : 0.0;
        // The same moments taken when the views were told of each picture, not at the benchmark's next look.
        state.counters["last_announced_s"] = topAnnounced;
        state.counters["announced_vs_alone"] = aloneTop > 0.0 ? topAnnounced / aloneTop : 0.0;
        state.counters["after_jump_announced_s"] = endAnnounced;
        state.counters["after_jump_announced_vs_alone"] = aloneEnd > 0.0 ? endAnnounced / aloneEnd : 0.0;
        state.counters["paged_all_s"] = pagedSeconds;
        state.counters["handlers_on_opening"] = handlersOnOpening;
        state.counters["handlers_after_paging"] = handlersAfterPaging;
        state.counters["clips_loaded_after_paging"] = loadedClips;
        state.counters["stall_opening_ms"] = openedStall;
        state.counters["stall_jump_ms"] = jumpStall;
        state.counters["stall_paging_ms"] = pagingStall;
        state.counters["stall_autosave_ms"] = settlingStall;
        state.counters["rss_paged_MiB"] = paged;
        state.counters["rss_settled_MiB"] = kept;
        bin.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_ProjectOfClipsInTheBin)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
