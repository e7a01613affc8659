// The real browser tab over a generated folder of 1 000 clips (320×180) on a cold thumbnail cache: the
// time from the folder's opening to the end of its scan and to the first and the last thumbnail on screen,
// then after a jump to the end of the list, beside the thumbnail renderer alone over the same on-screen
// clips; the longest the window's thread went without turning its event loop in each phase, and the memory
// kept after paging through every row (it should not grow with the rows off screen). A row counts as shown
// once the views were told of its picture, and that moment is also printed as taken, not at the next look.
#include "bench/ui/PictureAnnouncements.h"
#include "bench/ui/ResidentMemory.h"
#include "support/K7QFixture.h"
#include "support/StallMeter.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/kinds/LazyClip.h"
#include "core/ZarnApplication.h"
#include "ui/browser/FileBrowser.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/model/BrowserThumbnailRenderJob.h"
#include "ui/browser/model/BrowserUiSettings.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ClipCount = 1000;

struct Fixture
{
    Fixture()
    {
        // The fixture is kept to the process's end; its folders (hundreds of megabytes of clips) are not.
        home.removeAtExit();
        clips.removeAtExit();
        home.redirectHome();
        static int argc = 1;
        static char name[] = "bench_ui_browser";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        pellix::test::startSharedTimelineContext();
        BrowserUiSettings::Instance().setScanDepth(1);
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.width = 320;
        format.height = 180;
        for (int i = 0; i < ClipCount; ++i) {
            format.reel = unsigned(1 + i / 999);
            format.clip = unsigned(1 + i % 999);
            format.uuidSeed = std::uint64_t(1000 + i);
            pellix::test::makeK7QClip(clips.path(), format, 2);
        }
        folder = QString::fromStdString(clips.path());
        queue.start();
    }

    pellix::test::TempDir home;
    pellix::test::TempDir clips;
    std::unique_ptr<QApplication> app;
    QString folder;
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
    QDir(ZarnApplication::appSettingsPath() + QStringLiteral("/Cache")).removeRecursively();
}

struct Tab
{
    Tab() : browser(&fixture().queue, nullptr)
    {
        // The kinds a fresh home shows.
        browser.setShowFolders(true);
        browser.setShow2dFiles(true);
        browser.resize(1100, 485);
        browser.show();
        view = qobject_cast<QAbstractItemView*>(browser.widgetAt(0));
        // When each row's picture was announced to the views.
        FileBrowserTableModel* const model = browser.getModel();
        announcements = std::make_unique<PictureAnnouncements>(model, &browser, [model](QModelIndex const& at) {
            auto const clip = model->getLazyClip(at.row());
            BrowserClipThumbnailHandler const* const handler = clip ? model->findHandler(clip.get()) : nullptr;
            return handler && handler->hasPicture() ? clip.get() : nullptr;
        });
    }

    // The lazy clips of the rows the icon view shows now.
    std::vector<TOVA::LazyClip const*> onScreen() const
    {
        std::vector<TOVA::LazyClip const*> shown;
        FileBrowserSortTableModel* const sort = browser.getSortModel();
        QRect const visible = view->viewport()->rect();
        // The rows are laid out in order, line under line: the first on screen is found by halving, as a
        // pass over every row held the window's thread for milliseconds each look, delaying what it times.
        auto const above = [&](int row) {
            QRect const rect = view->visualRect(sort->index(row, 0));
            return rect.isValid() && rect.bottom() < visible.top();
        };
        int first = 0;
        for (int last = sort->rowCount(); first < last;) {
            int const middle = (first + last) / 2;
            if (above(middle))
                first = middle + 1;
            else
                last = middle;
        }
        for (int row = first; row < sort->rowCount(); ++row) {
            QModelIndex const index = sort->index(row, 0);
            QRect const rect = view->visualRect(index);
            if (!rect.isValid() || rect.top() > visible.bottom())
                break;
            if (!rect.intersects(visible))
                continue;
            QModelIndex const source = sort->mapToSource(index);
            if (auto const clip = browser.getModel()->getLazyClip(source.row()))
                shown.push_back(clip.get());
        }
        return shown;
    }

    // Seconds from now to the first and the last on-screen row with its picture; the on-screen rows are
    // counted again each turn, as the scan may still be filling them.
    std::pair<double, double> waitForScreen(int expectRows, std::vector<TOVA::LazyClip const*>* shownOut)
    {
        QElapsedTimer wall;
        wall.start();
        double first = -1.0;
        for (;;) {
            // The window's thread turns freely between looks: counting the rows on screen costs a pass
            // over every row, which is the benchmark's and not the browser's.
            QEventLoop idle;
            QTimer::singleShot(10, &idle, &QEventLoop::quit);
            idle.exec();
            bool const scanned = browser.getModel()->rowCount() >= expectRows;
            std::vector<TOVA::LazyClip const*> const shown = onScreen();
            int pictured = 0;
            for (TOVA::LazyClip const* clip : shown) {
                BrowserClipThumbnailHandler const* const handler = browser.getModel()->findHandler(clip);
                // Shown once the views were told of the picture.
                if (handler && handler->hasPicture() && announcements->announced(clip))
                    ++pictured;
            }
            double const now = double(wall.nsecsElapsed()) * 1e-9;
            if (pictured > 0 && first < 0.0)
                first = now;
            if (scanned && !shown.empty() && pictured == int(shown.size())) {
                if (shownOut)
                    *shownOut = shown;
                return {first, now};
            }
            if (now > 60.0) {
                std::fprintf(stderr, "gave up: %d rows, %d shown, %d pictured\n", browser.getModel()->rowCount(),
                             int(shown.size()), pictured);
                return {first, -1.0};
            }
        }
    }

    FileBrowser browser;
    QAbstractItemView* view = nullptr;
    std::unique_ptr<PictureAnnouncements> announcements;
};

// The same clips through the shared queue straight into the render jobs: no browser, no cache.
double rendererAlone(QStringList const& paths)
{
    std::vector<boost::shared_ptr<BrowserThumbnailRenderJob>> jobs;
    int done = 0;
    QElapsedTimer wall;
    wall.start();
    for (QString const& path : paths) {
        auto const job = BrowserThumbnailRenderJob::create(boost::make_shared<TOVA::LazyClip>(path, 3));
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
            paths << const_cast<TOVA::LazyClip*>(clip)->getPath();
    }
    return paths;
}

void BM_FolderOfClipsInTheBrowser(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        clearThumbnailCache();
        double const before = residentMiB();
        auto tab = std::make_unique<Tab>();
        StallMeter stalls;
        QElapsedTimer wall;
        wall.start();
        double scanned = -1.0;
        QObject::connect(&tab->browser, &FileBrowser::endedFolderLoading, &tab->browser,
                         [&] { scanned = double(wall.nsecsElapsed()) * 1e-9; });
        tab->announcements->startPhase();
        tab->browser.setDirectory(f.folder);
        std::vector<TOVA::LazyClip const*> topShown;
        auto const [first, last] = tab->waitForScreen(ClipCount, &topShown);
        double const lastShown = tab->announcements->lastAnnounced(topShown);
        double const opened = double(wall.nsecsElapsed()) * 1e-9;
        double const openedStall = stalls.longestMs();
        int handlers = 0;
        for (auto const& clip : tab->browser.getModel()->getClips())
            handlers += tab->browser.getModel()->findHandler(clip.get()) ? 1 : 0;
        stalls.reset();

        // A jump to the end of the list: what shows there comes before whatever else still waits.
        tab->announcements->startPhase();
        tab->view->verticalScrollBar()->setValue(tab->view->verticalScrollBar()->maximum());
        std::vector<TOVA::LazyClip const*> endShown;
        auto const [endFirst, endLast] = tab->waitForScreen(ClipCount, &endShown);
        (void)endFirst;
        double const endShownLast = tab->announcements->lastAnnounced(endShown);
        double const jumpStall = stalls.longestMs();
        stalls.reset();

        // Every row, a screen at a time, as a user paging through the folder would.
        QScrollBar* const bar = tab->view->verticalScrollBar();
        QElapsedTimer paging;
        paging.start();
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            tab->waitForScreen(ClipCount, nullptr);
        }
        double const pagedSeconds = double(paging.nsecsElapsed()) * 1e-9;
        double const pagingStall = stalls.longestMs();
        double const paged = residentMiB() - before;
        tab->browser.getModel()->thumbnailCache()->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        double const kept = residentMiB() - before;

        clearThumbnailCache();
        double const aloneTop = rendererAlone(pathsOf(topShown));
        double const aloneEnd = rendererAlone(pathsOf(endShown));

        state.SetIterationTime(opened);
        state.counters["on_screen"] = double(topShown.size());
        state.counters["on_screen_clips"] =
            double(std::count_if(topShown.begin(), topShown.end(),
                                 [](TOVA::LazyClip const* clip) { return clip->isK7qClip(); }));
        state.counters["rows"] = double(tab->browser.getSortModel()->rowCount());
        state.counters["first_visible_s"] = first;
        state.counters["last_visible_s"] = last;
        state.counters["renderer_alone_s"] = aloneTop;
        state.counters["scan_ended_s"] = scanned;
        state.counters["last_vs_alone"] = aloneTop > 0.0 ? last / aloneTop : 0.0;
        state.counters["after_jump_last_s"] = endLast;
        state.counters["after_jump_alone_s"] = aloneEnd;
        // The same moments taken when the view was told of each picture, not at the benchmark's next look.
        state.counters["last_announced_s"] = lastShown;
        state.counters["after_jump_announced_s"] = endShownLast;
        state.counters["after_jump_vs_alone"] = aloneEnd > 0.0 ? endShownLast / aloneEnd : 0.0;
        state.counters["paged_all_s"] = pagedSeconds;
        state.counters["handlers_on_opening"] = handlers;
        state.counters["stall_opening_ms"] = openedStall;
        state.counters["stall_jump_ms"] = jumpStall;
        state.counters["stall_paging_ms"] = pagingStall;
        state.counters["rss_paged_MiB"] = paged;
        state.counters["rss_settled_MiB"] = kept;
        tab.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

void BM_RendererAloneOverTheFolder(benchmark::State& state)
{
    Fixture& f = fixture();
    QStringList paths;
    for (QString const& name : QDir(f.folder).entryList({QStringLiteral("*.VDF")}, QDir::Dirs, QDir::Name))
        paths << QDir(QDir(f.folder).filePath(name)).filePath(name.left(name.size() - 4) + "_001.K7Q");
    for (auto _ : state) {
        double const seconds = rendererAlone(paths);
        state.SetIterationTime(seconds);
        state.counters["clips"] = double(paths.size());
        state.counters["to_last_s"] = seconds;
    }
}

BENCHMARK(BM_FolderOfClipsInTheBrowser)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererAloneOverTheFolder)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
