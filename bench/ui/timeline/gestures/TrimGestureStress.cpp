// The random handle run of the timeline suite over many seeds (PELLIX_TRIM_SEEDS, 200 by default, from
// PELLIX_TRIM_FIRST_SEED, 1000 by default). Every broken rule is printed with its seed; any fails the run.
#include "bench/ui/timeline/TimelineBenchApplication.h"
#include "tests/ui/timeline/TrimGestureRun.h"

#include "core/ZarnResources.h"

#include <QApplication>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Runs one random gesture run per benchmark iteration, each with the next seed. runSeed builds a
// new undo stack and view, lets TrimGestureRun act on them, and returns a text that is empty when
// no rule was broken. BM_RandomTrimGestures prints the texts that are not empty and reports an
// error once all seeds are done.
TimelineBenchApplication& application()
{
    return TimelineBenchApplication::instance("bench_ui_timeline_gestures");
}

// An unset or empty variable gives the fallback. Text that does not begin with a number gives 0,
// not the fallback.
long fromEnvironment(char const* name, long fallback)
{
    char const* const value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

// One seed: a sequence, a shown view at 1 pixel a frame, 300 steps.
std::string runSeed(unsigned seed)
{
    TimelineBenchApplication& app = application();
    QUndoStack stack;
    app.getUndoGroup()->addStack(&stack);
    stack.setActive(true);
    // Declared outside the block so that it outlasts the view and the run, which are destroyed
    // before the stack leaves the group.
    std::string broken;
    {
        QSlider zoom(Qt::Horizontal);
        QSlider height(Qt::Horizontal);
        auto const settings = boost::make_shared<TimelineGuiSettings>();
        TimelineView view(settings, nullptr, &zoom, &height);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(900, 300);
        view.show();
        view.setTimeLine(pellix::test::TrimGestureRun::makeSequence(seed));
        view.doUpdateZoomSlider();
        view.scaleTrackWidth(1.0);
        view.doZoomX();
        QApplication::setActiveWindow(&view);
        // A window that never becomes active counts as a failure of this seed, since the text
        // returned is not empty.
        if (!QTest::qWaitForWindowActive(&view))
            return "seed " + std::to_string(seed) + ": the view's window did not become active";
        // Takes the seed that made the sequence, so one number is enough to repeat both.
        pellix::test::TrimGestureRun run(view, stack, *settings, seed);
        run.linkTracks();
        broken = run.run(300);
    }
    app.getUndoGroup()->removeStack(&stack);
    return broken;
}

void BM_RandomTrimGestures(benchmark::State& state)
{
    unsigned seed = unsigned(fromEnvironment("PELLIX_TRIM_FIRST_SEED", 1000));
    long failures = 0;
    long seeds = 0;
    for (auto _ : state) {
        std::string const broken = runSeed(seed++);
        ++seeds;
        if (!broken.empty()) {
            ++failures;
            std::fprintf(stderr, "%s\n", broken.c_str());
        }
    }
    state.counters["seeds"] = double(seeds);
    state.counters["failures"] = double(failures);
    // Raised only after the loop, so a broken seed does not keep later ones from running.
    if (failures > 0)
        state.SkipWithError("a gesture broke a rule: see the seeds above");
}
// The variable is read as the benchmark is registered, before main begins. The fixed count keeps
// the library from choosing its own: by default the seeds are 1000 to 1199.
BENCHMARK(BM_RandomTrimGestures)
    ->Iterations(fromEnvironment("PELLIX_TRIM_SEEDS", 200))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return TimelineBenchApplication::runBenchmarks(argc, argv);
}
