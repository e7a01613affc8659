// The gestures of a long timeline as a user meets them: a CMX 3600 list over 30 generated clips imported
// as the program does, shown in the timeline window with its thumbnail queue, then Delete of one slug, its
// Undo, Ctrl+A, fit, End, Home, the Timeline menu and a project save. Each gesture reports the longest
// time the window's thread went without turning its event loop (what a window manager's ping waits for)
// at 1000 events beside the same gesture at 20, and the process's CPU time in the second after it. A
// viewer shows the sequence as the program's does, its precache holding the timeline: an edit's CPU runs
// on until the process is quiet again (the background CPU). Both CPU times are counted above what the
// process spends while nothing happens.
#include "bench/ui/timeline/TimelineBenchApplication.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "timeline/SequenceClip.h"
#include "core/TovaSettings.h"
#include "decode/sdk/Sdk.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectSaver.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "ui/interchange/FileImportManager.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/viewer/VideoWindow.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr unsigned Clips = 30;
constexpr int Long = 1000;
constexpr int Short = 20;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct Hold
{
    double longestMs = 0;         // the longest turn of the event loop
    double cpuSeconds = 0;        // the process's CPU time from the gesture to the end of the window
    double backgroundSeconds = 0; // from the gesture until the process is quiet
};

// The CPU the process spends per second while nothing happens (the viewers' precaches and timers wake
// now and then): the gesture's CPU is counted above it.
double idleRate()
{
    double const start = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    double const rate = (processCpuSeconds() - start) / std::max(1e-3, 1e-3 * double(clock.elapsed()));
    // The lowest seen: a measure may still hold the end of an earlier gesture's work.
    static double lowest = rate;
    lowest = std::min(lowest, rate);
    return lowest;
}

// Runs the event loop until a quarter second passes with under a twentieth of it in CPU above the idle
// rate (at most 30 s); answers the CPU spent above the idle rate.
double untilQuiet(double idle)
{
    double const start = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        double const before = processCpuSeconds();
        QElapsedTimer turn;
        turn.start();
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
        if (processCpuSeconds() - before - idle * 1e-3 * double(turn.elapsed()) < 0.0125)
            break;
    }
    return std::max(0.0, processCpuSeconds() - start - idle * 1e-3 * double(clock.elapsed()));
}

// Runs `gesture` from the event loop and lets the loop run `windowMs` more, pinging it every millisecond.
Hold measureHold(std::function<void()> const& gesture, int windowMs, double idle)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer ping;
    ping.setTimerType(Qt::PreciseTimer);
    ping.setInterval(1);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        qint64 const now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    QEventLoop loop;
    double cpu0 = 0;
    QTimer::singleShot(0, [&] {
        cpu0 = processCpuSeconds();
        gesture();
    });
    QTimer::singleShot(windowMs, &loop, &QEventLoop::quit);
    clock.start();
    ping.start();
    loop.exec();
    ping.stop();
    qint64 const now = clock.nsecsElapsed();
    worst = std::max(worst, now - last);
    double const cpu = std::max(0.0, processCpuSeconds() - cpu0 - idle * 1e-9 * double(now));
    return Hold{1e-6 * double(worst), cpu, cpu + untilQuiet(idle)};
}

TimelineBenchApplication& application()
{
    static bool made = false;
    TimelineBenchApplication& app = TimelineBenchApplication::instance("bench_ui_timeline_long");
    if (!made) {
        made = true;
        static pellix::test::TempDir home;
        TovaSettings::App_Preferences_Path = QString::fromStdString(home.path()) + "/Preferences.ini";
        // The program's shared context (the SDK with it), whose memory pool the viewer's precache fills.
        pellix::test::SharedTimelineContextOptions options;
        options.maxMemory = 2ull << 30;
        pellix::test::startSharedTimelineContext(options);
    }
    return app;
}

// A list of `events` cuts, back to back, each from one of the clips with its own in point and length.
QByteArray editList(int events, QStringList const& reels)
{
    auto tc = [](qlonglong frame) {
        return QByteArray::number(frame / (24 * 3600)).rightJustified(2, '0') + ":" +
               QByteArray::number(frame / (24 * 60) % 60).rightJustified(2, '0') + ":" +
               QByteArray::number(frame / 24 % 60).rightJustified(2, '0') + ":" +
               QByteArray::number(frame % 24).rightJustified(2, '0');
    };
    QByteArray text = "TITLE: Long Cut\nFCM: NON-DROP FRAME\n\n";
    long record = 3600L * 24;
    long const clipStart = 10L * 3600 * 24;
    for (int i = 0; i < events; ++i) {
        QByteArray const reel = reels[i % reels.size()].toLatin1();
        long const in = clipStart + (i * 7) % 40;
        long const length = 12 + (i * 13) % 36;
        text += QByteArray::number(i + 1).rightJustified(4, '0') + "  " + reel + "_001 V     C        " +
                tc(in) + " " + tc(in + length) + " " + tc(record) + " " + tc(record + length) +
                "\n* FROM CLIP NAME: " + reel + "_001.K7Q\n\n";
        record += length;
    }
    return text;
}

struct Media
{
    Media()
    {
        application();
        folder = QString::fromStdString(files.path()) + "/media";
        QDir().mkpath(folder);
        for (unsigned i = 1; i <= Clips; ++i) {
            k7q::ClipSpec format = pellix::test::tinySpec();
            format.clip = i;
            pellix::test::makeK7QClip(folder.toStdString(), format, 96);
            reels << QString::fromStdString(format.baseName());
        }
    }

    QString writeList(int events)
    {
        QString const path = QString::fromStdString(files.path()) + QStringLiteral("/cut%1.edl").arg(events);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(editList(events, reels));
        return path;
    }

    pellix::test::TempDir files;
    QString folder;
    QStringList reels;
};

Media& media()
{
    static Media* const made = new Media;
    return *made;
}

// One imported sequence in its own timeline window with its own undo stack.
struct Timeline
{
    explicit Timeline(int events)
    {
        Media& m = media();
        edl = m.writeList(events);
        manager = std::make_unique<FileImportManager>();
        manager->connectTo(nullptr, nullptr, nullptr, &preferences);
        ImportGuiSettings& import = *preferences.getImportGuiSettings();
        import.prompt = false;
        import.destination = 1;
        import.sources = QStringList{m.folder};
        QObject::connect(manager.get(), &FileImportManager::toTimeline,
                         [this](SequencePtr const& made) { sequence = made; });
        manager->importFrom(edl);
        if (!sequence)
            return;
        queue.start();
        window = std::make_unique<timeline_win>(preferences.getTimelineGuiSettings(), &queue);
        window->resize(1600, 400);
        window->show();
        window->openSequence(QModelIndex(), sequence);
        application().getUndoGroup()->addStack(&undo);
        // The viewer under the timeline, showing its sequence as the program's bottom panel does.
        viewer = std::make_unique<VideoWindow>(nullptr, nullptr, nullptr, nullptr,
                                               QMap<ModeSettings, AppWorkspaces>(), nullptr, PlayerTypeMain,
                                               false);
        viewer->resize(640, 360);
        viewer->show();
        viewer->setSource(TIMELINE::frame_t(sequence, 0));
        following = window->activeSequenceChanged.connect(
            [this](TIMELINE::frame_t const& frame) { viewer->setSource(frame); });
        activate();
        settle();
        untilQuiet(idleRate());
    }

    ~Timeline()
    {
        following.disconnect();
        viewer.reset();
        window.reset();
        queue.clear();
    }

    void activate() { undo.setActive(true); }

    static void settle(int ms = 300)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    TimelineView* view() const { return window->currentView()->getView(); }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(view(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(view(), &release);
    }

    // The slug in the middle of the first track, alone in the selection.
    void selectMiddleSlug() const
    {
        view()->scene()->clearSelection();
        QList<SlugItem*> const slugs = view()->getTrackItems().front()->slugItems();
        if (!slugs.isEmpty())
            slugs.at(slugs.size() / 2)->setSelected(true);
    }

    int slugCount() const { return sequence ? sequence->totalSlugCount() : 0; }

    ZarnTovaPreferences preferences;
    std::unique_ptr<FileImportManager> manager;
    ThumbnailRenderQueue queue;
    QUndoStack undo;
    std::unique_ptr<timeline_win> window;
    std::unique_ptr<VideoWindow> viewer;
    boost::signals2::scoped_connection following;
    SequencePtr sequence;
    QString edl;
};

std::map<int, std::unique_ptr<Timeline>>& timelines()
{
    static std::map<int, std::unique_ptr<Timeline>> made;
    return made;
}

Timeline& timeline(int events)
{
    std::unique_ptr<Timeline>& entry = timelines()[events];
    if (!entry)
        entry = std::make_unique<Timeline>(events);
    entry->activate();
    return *entry;
}

// Runs the gesture at both lengths in each iteration; the iteration's time is the long one's hold.
void sideBySide(benchmark::State& state, std::function<void(Timeline&)> const& prepare,
                std::function<void(Timeline&)> const& gesture, int windowMs = 1000)
{
    Timeline& big = timeline(Long);
    Timeline& small = timeline(Short);
    if (big.slugCount() != Long || small.slugCount() != Short) {
        state.SkipWithError("the import did not place every event");
        return;
    }
    double bigMs = 0, smallMs = 0, bigWorst = 0, bigCpu = 0, smallCpu = 0, bigBackground = 0,
           smallBackground = 0, idleSum = 0;
    for (auto _ : state) {
        for (Timeline* t : {&big, &small}) {
            t->activate();
            if (prepare)
                prepare(*t);
            Timeline::settle(50);
            double const idle = idleRate();
            idleSum += idle;
            Hold const hold = measureHold([&] { gesture(*t); }, windowMs, idle);
            if (t == &big) {
                bigMs += hold.longestMs;
                bigWorst = std::max(bigWorst, hold.longestMs);
                bigCpu += hold.cpuSeconds;
                bigBackground += hold.backgroundSeconds;
                state.SetIterationTime(1e-3 * hold.longestMs);
            } else {
                smallMs += hold.longestMs;
                smallCpu += hold.cpuSeconds;
                smallBackground += hold.backgroundSeconds;
            }
        }
    }
    double const n = double(state.iterations());
    state.counters["hold_ms_1000"] = bigMs / n;
    state.counters["hold_ms_20"] = smallMs / n;
    state.counters["worst_ms_1000"] = bigWorst;
    state.counters["cpu_s_1000"] = bigCpu / n;
    state.counters["cpu_s_20"] = smallCpu / n;
    state.counters["bg_cpu_s_1000"] = bigBackground / n;
    state.counters["bg_cpu_s_20"] = smallBackground / n;
    state.counters["idle_cpu_pct"] = 100.0 * idleSum / (2 * n);
}

void DeleteOneSlug(benchmark::State& state)
{
    sideBySide(
        state, [](Timeline& t) { t.selectMiddleSlug(); },
        [](Timeline& t) {
            t.key(Qt::Key_Delete);
        },
        1500);
    // Leaves both sequences whole for the next gesture.
    for (int events : {Long, Short}) {
        Timeline& t = timeline(events);
        while (t.undo.canUndo())
            t.undo.undo();
        Timeline::settle(200);
    }
}
BENCHMARK(DeleteOneSlug)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void UndoDelete(benchmark::State& state)
{
    sideBySide(
        state,
        [](Timeline& t) {
            t.selectMiddleSlug();
            t.key(Qt::Key_Delete);
            Timeline::settle(1200);
        },
        [](Timeline& t) { t.undo.undo(); }, 1500);
}
BENCHMARK(UndoDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void SelectAll(benchmark::State& state)
{
    sideBySide(
        state, [](Timeline& t) { t.view()->scene()->clearSelection(); },
        [](Timeline& t) { t.key(Qt::Key_A, Qt::ControlModifier); }, 300);
}
BENCHMARK(SelectAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void FitInWindow(benchmark::State& state)
{
    sideBySide(
        state,
        [](Timeline& t) {
            t.view()->scene()->clearSelection();
            t.view()->zoom(30);
            t.view()->doZoomX();
            Timeline::settle(300);
        },
        [](Timeline& t) { t.window->fitTimelineInWindow(); }, 1500);
}
BENCHMARK(FitInWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One step of the window's Zoom In and Zoom Out (Ctrl+= and Ctrl+-), from the middle of the zoom range
// with the scrubber in the middle of the sequence.
void zoomStep(benchmark::State& state, int action)
{
    sideBySide(
        state,
        [](Timeline& t) {
            t.view()->scene()->clearSelection();
            t.view()->setFrame(t.sequence, t.sequence->Total() / 2);
            t.view()->zoom(25);
            t.view()->doZoomX();
            Timeline::settle(300);
        },
        [action](Timeline& t) { t.window->editActions().at(action)->trigger(); }, 800);
}

void ZoomInStep(benchmark::State& state)
{
    zoomStep(state, 3);
}
BENCHMARK(ZoomInStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void ZoomOutStep(benchmark::State& state)
{
    zoomStep(state, 4);
}
BENCHMARK(ZoomOutStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void EndKey(benchmark::State& state)
{
    sideBySide(
        state, [](Timeline& t) { t.key(Qt::Key_Home); }, [](Timeline& t) { t.key(Qt::Key_End); }, 500);
}
BENCHMARK(EndKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void HomeKey(benchmark::State& state)
{
    sideBySide(
        state, [](Timeline& t) { t.key(Qt::Key_End); }, [](Timeline& t) { t.key(Qt::Key_Home); }, 500);
}
BENCHMARK(HomeKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The Timeline menu as the main window fills it, opened over the window and closed again.
void TimelineMenu(benchmark::State& state)
{
    sideBySide(state, nullptr,
               [](Timeline& t) {
                   auto* const menu = new QMenu(QStringLiteral("&Timeline"));
                   menu->addAction(QStringLiteral("&Delete Slug(s)"));
                   t.window->addToolActionsToMenu(menu);
                   menu->popup(t.window->mapToGlobal(QPoint(200, 100)));
                   QTimer::singleShot(150, menu, [menu] {
                       menu->hide();
                       menu->deleteLater();
                   });
               },
               500);
}
BENCHMARK(TimelineMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The save writes the sequence into a project file from the window's thread as the program's save does:
// the loop turns between items and the disk steps run aside. Beside the hold, the save's whole time.
void SaveProject(benchmark::State& state)
{
    static pellix::test::TempDir out;
    std::map<int, qint64> sizes;
    std::map<int, double> seconds;
    sideBySide(
        state, nullptr,
        [&sizes, &seconds](Timeline& t) {
            boost::shared_ptr<TOVA::BinClip> const bin = ZarnProject::ProjectClipAccess::makeBin("Project");
            bin->setId("root");
            ZarnProject::LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(bin, 2);
            boost::shared_ptr<TOVA::SequenceClip> const clip(new TOVA::SequenceClip(t.sequence));
            ZarnProject::LazyClipPtr const entry = ZarnProject::ProjectClipAccess::wrap(clip, 2);
            bin->appendClip(entry);
            entry->setParent(root);
            QString const path =
                QString::fromStdString(out.path()) + QStringLiteral("/cut%1.plx").arg(t.slugCount());
            QElapsedTimer clock;
            clock.start();
            ZarnProject::ProjectSaver saver;
            saver.keepEventLoopTurning();
            saver.saveZip(path, root);
            seconds[t.slugCount()] = 1e-9 * double(clock.nsecsElapsed());
            sizes[t.slugCount()] = saver.foundError() ? -1 : QFileInfo(path).size();
        },
        1500);
    state.counters["file_MB_1000"] = 1e-6 * double(sizes[Long]);
    state.counters["file_MB_20"] = 1e-6 * double(sizes[Short]);
    state.counters["save_s_1000"] = seconds[Long];
    state.counters["save_s_20"] = seconds[Short];
}
BENCHMARK(SaveProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The import of the list with Ctrl+I's path: read, relink and build, then shown in the window.
void ImportList(benchmark::State& state)
{
    sideBySide(state, nullptr,
               [](Timeline& t) {
                   t.manager->importFrom(t.edl);
                   t.window->openSequence(QModelIndex(), t.sequence);
               },
               1500);
}
BENCHMARK(ImportList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// The timelines and their viewers end before the application, and it before main returns.
int main(int argc, char** argv)
{
    return TimelineBenchApplication::runBenchmarks(argc, argv, [] { timelines().clear(); });
}
