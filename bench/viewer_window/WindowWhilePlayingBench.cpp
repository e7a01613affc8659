// The window while a 4K clip plays at full decode: a generated 4096x2160 clip plays in the viewer's scene
// window beside a main window with a File menu, and the bench prints the window thread's longest answer
// (the longest stretch its event loop did not turn, which is what a window manager's ping waits for) and
// the time from opening the File menu to its first painted picture, while playing and for five seconds
// after Stop. Args: 0 alone, 1 beside a competing load (another process with a busy thread per CPU it
// is given, on the same CPUs). Run under "taskset -c 0-7" so that both share the same eight.

#include "ViewerGestures.h"
#include "WindowAnswer.h"

#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "viewer/render/SceneMetalWidget.h"

#include "clip/kinds/K7QClip.h"
#include "core/ZarnResources.h"
#include "frames/TimelineContext.h"
#include "look/K7QClipLookSettings.h"
#include "platform/os/UsableCpuCount.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using pellix::bench::AnswerMeter;
using pellix::bench::turnFor;

constexpr uint64_t kClipFrames = 96;

// Notes when a widget was first painted after being asked to show.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            ms = double(since.nsecsElapsed()) * 1e-6;
        }
        return false;
    }
    QElapsedTimer since;
    bool painted = false;
    double ms = 0;
};

double openMenuMs(QMenu& menu)
{
    FirstPaint watch;
    menu.installEventFilter(&watch);
    watch.since.start();
    menu.popup(QPoint(20, 20));
    while (!watch.painted && watch.since.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    menu.removeEventFilter(&watch);
    menu.hide();
    QCoreApplication::processEvents();
    return watch.ms;
}

boost::shared_ptr<TIMELINE::TimeLine_Core> clipTimeline()
{
    static pellix::test::TempDir dir;
    static boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    if (timeline)
        return timeline;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 4096;
    spec.height = 2160;
    QDir().mkpath(QString::fromStdString(dir.path()));
    auto clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), spec, kClipFrames)));
    if (!clip->is_loaded())
        return {};
    clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
    timeline = boost::make_shared<TIMELINE::TimeLine_Core>(true);
    timeline->AppendNewTrack(TIMELINE::TrackVideo, true)
        ->Insert(boost::make_shared<TIMELINE::Slug>(clip, 0, 0, kClipFrames - 1));
    return timeline;
}

struct Phase
{
    double longestAnswerMs = 0;
    std::vector<double> menuMs;
};

// Turns the window's event loop for the given time, opening the File menu every half second.
Phase measure(AnswerMeter& meter, QMenu& menu, int ms)
{
    Phase phase;
    meter.takeLongestMs();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        turnFor(450);
        phase.menuMs.push_back(openMenuMs(menu));
    }
    phase.longestAnswerMs = meter.takeLongestMs();
    return phase;
}

void report(benchmark::State& state, char const* name, Phase const& phase)
{
    std::vector<double> menu = phase.menuMs;
    std::sort(menu.begin(), menu.end());
    std::string const prefix(name);
    state.counters[prefix + "_answer_ms"] = phase.longestAnswerMs;
    state.counters[prefix + "_menu_max_ms"] = menu.empty() ? 0 : menu.back();
    state.counters[prefix + "_menu_med_ms"] = menu.empty() ? 0 : menu[menu.size() / 2];
}

void BM_WindowWhile4KPlays(benchmark::State& state)
{
    bool const loaded = state.range(0) != 0;
    auto const timeline = clipTimeline();
    if (!timeline) {
        state.SkipWithError("the 4K clip did not load");
        return;
    }
    for (auto _ : state) {
        QMainWindow main;
        QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
        for (char const* item :
             {"New Project", "Open Project...", "Open Folder...", "Import...", "Save", "Quit"})
            file->addAction(QString::fromLatin1(item));
        main.resize(1366, 768);
        main.show();

        SCENE::SceneMetalWidget window(nullptr, PlayerTypeSilent, nullptr);
        window.resize(1024, 540);
        std::atomic<uint64_t> shown{0};
        QObject::connect(&window, &SCENE::SceneMetalWidget::frameUpdated,
                         [&](auto played, size_t, int, TOVA::FrameList, int) {
                             if (played)
                                 ++shown;
                         });
        window.setClipMode(TOVA::Mode(1));
        window.setPlayMode(SCENE::PlayMode1, 24);
        window.setLoop(true);
        window.setTimeline(timeline, 0, false);
        window.show();
        window.enableCache();
        turnFor(1500);
        AnswerMeter meter;
        Phase const idle = measure(meter, *file, 3000);

        QProcess load;
        if (loaded) {
            load.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                       {QStringLiteral("--competing-load"), QString::number(zarn::os::usableCpuCount())});
            load.waitForStarted();
            turnFor(500);
        }
        uint64_t const before = shown.load();
        QElapsedTimer playing;
        playing.start();
        window.play();
        Phase const play = measure(meter, *file, 8000);
        double const fps = double(shown.load() - before) / (double(playing.elapsed()) * 1e-3);
        window.pause();
        Phase const afterStop = measure(meter, *file, 5000);
        if (loaded) {
            load.kill();
            load.waitForFinished();
        }
        window.disableCache();
        report(state, "idle", idle);
        report(state, "playing", play);
        report(state, "stopped", afterStop);
        state.counters["shown_fps"] = fps;
        state.counters["cpus"] = zarn::os::usableCpuCount();
    }
}
BENCHMARK(BM_WindowWhile4KPlays)->ArgName("load")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--competing-load") == 0)
        pellix::bench::competingLoad(std::max(1, std::atoi(argv[2])));
    QApplication application(argc, argv);
    ZarnResourcesInit();
    pellix::test::SharedTimelineContextOptions options;
    options.maxMemory = 2048ull << 20;
    options.maxGpuMemory = 2048ull << 20;
    pellix::test::startSharedTimelineContext(options);
    if (argc >= 2 && std::strcmp(argv[1], "--gestures-child") == 0) {
        int const code = pellix::bench::runGesturesChild(argc, argv);
        TimelineContext::shared()->shutdown();
        return code;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TimelineContext::shared()->shutdown();
    return 0;
}
