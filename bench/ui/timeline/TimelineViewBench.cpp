// The paths the timeline view runs for a long sequence: setTimeLine, a full repaint of the viewport, a
// scrub that asks every track for a snap frame, a zoom step that rescales every item, a drag move that
// snaps 100 placeholders, and one drop of 100 clips.
#include "bench/ui/timeline/TimelineBenchApplication.h"
#include "tests/timeline/TimelineTestSupport.h"

#include "clip/ClipMimeData.h"
#include "clip/kinds/LazyClip.h"

#include "core/ZarnResources.h"
#include "prefs/TimelineGuiSettings.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// Times a TimelineView over generated sequences of up to 10000 slugs. Each benchmark calls
// application() before it builds a Fixture, since no widget can be made without a QApplication.
// The Fixture takes its sequence from generated(), shows it, waits until the items exist, then
// zooms and scrolls to the middle. The timed loops call the view directly, render it into an
// image, or send drag events to its scene through sendDrag, carrying clips from draggedClips. The
// application is shared by the whole process, while a fixture lives for one run or, in the drop
// benchmark, one iteration.
QApplication& application()
{
    return TimelineBenchApplication::instance("bench_ui_timeline");
}

// `count` slugs of 10 frames, 2 frames apart, spread over two video tracks and one audio track.
boost::shared_ptr<TIMELINE::TimeLine_Core> generated(int count)
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(false));
    QList<TIMELINE::TrackPtr> tracks{timeline->AppendNewTrack(TIMELINE::TrackVideo, true),
                                     timeline->AppendNewTrack(TIMELINE::TrackVideo, true),
                                     timeline->AppendNewTrack(TIMELINE::TrackAudio, true)};
    QList<TIMELINE::SlugList> slugs{{}, {}, {}};
    for (int i = 0; i < count; ++i) {
        int const track = i % 3;
        // Whole division gives the three slugs of one round the same start: i = 7 goes to track 1
        // at 7 / 3 * 12 = 24, and i = 8 to track 2, also at 24. Such a slug covers frames 24 to
        // 33, and the next one on its track starts at 36.
        unsigned long const start = (unsigned long)(i / 3) * 12;
        auto const clip = pellix::test::makeClip(
            100, QStringLiteral("A%1_C%2").arg(i / 100, 3, 10, QChar('0')).arg(i % 100));
        // In and out both count, so 5 to 14 is 10 frames and leaves unused frames at both ends of
        // the clip.
        clip->setInAndOut(5, 14);
        slugs[track].append(TIMELINE::SlugPtr(new TIMELINE::Slug(clip, start, 0, 0)));
    }
    for (int t = 0; t < 3; ++t)
        tracks[t]->Add(slugs[t], boost::shared_ptr<TIMELINE::TrackUndoState>());
    return timeline;
}

struct Fixture
{
    explicit Fixture(int count)
        : settings(boost::make_shared<TimelineGuiSettings>()), timeline(generated(count)),
          view(new TimelineView(settings, nullptr, &zoom, &height))
    {
        view->resize(1600, 400);
        view->show();
        view->setTimeLine(timeline);
        // Zoom and scroll wait for the last item, so the timed code starts from a full scene and
        // no leftover item making falls into the first iterations.
        finishItems();
        view->doUpdateZoomSlider();
        // 2 pixels per frame: about 65 slugs per track in sight, in the middle of the sequence.
        view->scaleTrackWidth(2.0);
        view->doZoomX();
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
        // Taken after the resize and show, at the viewport's own size, so that render() paints
        // without scaling.
        image = QImage(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    // A long track makes its slugs' items over several turns of the event loop; the longest turn, in ms.
    double finishItems()
    {
        double longest = 0.0;
        auto const made = [this] {
            for (TrackItem* track : view->getTrackItems())
                if (!track->slugItemsMade())
                    return false;
            return true;
        };
        QElapsedTimer turn;
        // The timer restarts for each turn, so the result is the longest single turn and not the
        // sum: turns of 3 ms, 8 ms and 5 ms give 8. If all items are already made the loop is
        // never entered and the result is 0.
        while (!made()) {
            turn.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed() * 1e-6);
        }
        return longest;
    }

    // Goes through render() rather than update(), so the whole viewport is painted before the call
    // returns, not just the parts marked as changed. The image is reused, which keeps its
    // allocation out of the timing.
    void repaint()
    {
        QPainter painter(&image);
        view->render(&painter);
    }

    // The arrangement the flat scene replaces: slugs as children of their track items, no index.
    void makeItemTree()
    {
        view->scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
        for (TrackItem* track : view->getTrackItems()) {
            for (SlugItem* slug : track->slugItems()) {
                // The parent must be set before the position: from here on setPos counts from the
                // track's corner, not the scene's, and Qt does not convert the old position when
                // the parent changes.
                slug->setParentItem(track);
                slug->setPos(track->mapToView(long(slug->Start())), 0);
            }
        }
    }

    // The view gets plain pointers to both sliders, so they are declared before it: members are
    // built in this order and destroyed in reverse, and the view goes while the sliders still
    // stand.
    QSlider zoom{Qt::Horizontal};
    QSlider height{Qt::Horizontal};
    boost::shared_ptr<TimelineGuiSettings> settings;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    std::unique_ptr<TimelineView> view;
    QImage image;
};

void BM_SetTimeLine(benchmark::State& state)
{
    application();
    Fixture fixture(int(state.range(0)));
    auto const other = generated(int(state.range(0)));
    bool flip = false;
    double longest = 0.0;
    for (auto _ : state) {
        QElapsedTimer call;
        call.start();
        // The first pass shows `other`, the second the fixture's own, and so on, so no call is
        // handed the timeline already on show. Both have the same size, which keeps the passes
        // comparable.
        fixture.view->setTimeLine((flip = !flip) ? other : fixture.timeline);
        longest = std::max(longest, call.nsecsElapsed() * 1e-6);
        QCoreApplication::processEvents();
        longest = std::max(longest, fixture.finishItems());
    }
    // The window's thread is held at most this long at a time while the sequence's items are made.
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_SetTimeLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state)
{
    application();
    Fixture fixture(int(state.range(0)));
    if (state.range(1) != 0)
        fixture.makeItemTree();
    fixture.repaint(); // the first paint of each slug builds its name
    for (auto _ : state)
        fixture.repaint();
    state.SetLabel(state.range(1) != 0 ? "per-slug item tree" : "flat indexed scene");
}
// The second number picks the arrangement, 0 for flat and 1 for the tree. The two runs at 10000
// differ in nothing else.
BENCHMARK(BM_FullRepaint)->Args({1000, 0})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

void BM_ScrubSnapStep(benchmark::State& state)
{
    application();
    Fixture fixture(int(state.range(0)));
    unsigned long const total = fixture.timeline->Total();
    unsigned long frame = total / 2;
    for (auto _ : state) {
        fixture.view->scrubbedToFrame(frame);
        // Slugs repeat every 12 frames and 7 shares no factor with 12, so twelve steps in a row
        // meet every offset from a slug's start. The frame stays below the total: with a total of
        // 100, 93 is followed by 0.
        frame = frame + 7 < total ? frame + 7 : 0;
    }
}
BENCHMARK(BM_ScrubSnapStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ZoomStep(benchmark::State& state)
{
    application();
    Fixture fixture(int(state.range(0)));
    int level = 20;
    for (auto _ : state) {
        fixture.view->zoom(level);
        fixture.view->doZoomX();
        // Alternates so that no pass asks for the level the pass before it set.
        level = level == 20 ? 21 : 20;
    }
}
BENCHMARK(BM_ZoomStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A drag of `count` clips of 10 frames, each already loaded.
std::unique_ptr<ClipMimeData> draggedClips(int count)
{
    std::unique_ptr<ClipMimeData> data(new ClipMimeData);
    QList<boost::shared_ptr<TOVA::LazyClip>> clips;
    for (int i = 0; i < count; ++i)
        clips.append(boost::make_shared<TOVA::LazyClip>(
            pellix::test::makeClip(10, QStringLiteral("D%1").arg(i, 3, 10, QChar('0'))), 0));
    data->setClips(clips);
    return data;
}

// Sends a drag event to the view's scene, the way the view hands it on.
void sendDrag(TimelineView& view, QEvent::Type type, QMimeData const* data, QPointF const& pos)
{
    // The event may live on the stack because sendEvent returns only after the scene has handled
    // it. It does not own the mime data, which the caller keeps until the drag is over.
    QGraphicsSceneDragDropEvent event(type);
    event.setScenePos(pos);
    event.setScreenPos(view.viewport()->mapToGlobal(view.mapFromScene(pos)));
    event.setMimeData(data);
    event.setButtons(Qt::LeftButton);
    event.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
    event.setProposedAction(Qt::CopyAction);
    QApplication::sendEvent(view.scene(), &event);
}

void BM_DragMoveSnap(benchmark::State& state)
{
    application();
    Fixture fixture(int(state.range(0)));
    fixture.settings->snappingEnabled = true;
    std::unique_ptr<ClipMimeData> const data = draggedClips(100);
    TrackItem* const track = fixture.view->getTrackItems().front();
    double const middle = fixture.view->horizontalScrollBar()->value() + 100.0;
    QPointF const a = track->pos() + QPointF(middle, track->height() * 0.75);
    // 7 pixels are 3.5 frames at 2 pixels a frame. The untimed move above ends at a and the loop
    // begins with b, so every timed move changes the position.
    QPointF const b = a + QPointF(7.0, 0.0);
    sendDrag(*fixture.view, QEvent::GraphicsSceneDragEnter, data.get(), a);
    sendDrag(*fixture.view, QEvent::GraphicsSceneDragMove, data.get(), a);
    bool flip = false;
    for (auto _ : state)
        sendDrag(*fixture.view, QEvent::GraphicsSceneDragMove, data.get(), (flip = !flip) ? b : a);
    // Read before the drag leaves, so the report shows how many placeholders the timed moves
    // carried.
    state.counters["placeholders"] = double(track->getTrack()->getPlaceholders().size());
    sendDrag(*fixture.view, QEvent::GraphicsSceneDragLeave, data.get(), QPointF(-1000, -1000));
}
BENCHMARK(BM_DragMoveSnap)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DropHundredClips(benchmark::State& state)
{
    QUndoStack stack;
    // A cast across to the other base: application() returns a QApplication&, but the object
    // behind it is a TimelineBenchApplication, which is both.
    UndoGroupApplication* const undo = dynamic_cast<UndoGroupApplication*>(&application());
    undo->getUndoGroup()->addStack(&stack);
    stack.setActive(true);
    std::unique_ptr<ClipMimeData> const data = draggedClips(100);
    for (auto _ : state) {
        state.PauseTiming();
        // A drop changes the sequence, so each pass gets a fresh one, built with the clock
        // stopped.
        Fixture fixture(1000);
        TrackItem* const track = fixture.view->getTrackItems().front();
        QPointF const at = track->pos() + QPointF(fixture.view->horizontalScrollBar()->value() + 50.0,
                                                  track->height() * 0.75);
        state.ResumeTiming();
        sendDrag(*fixture.view, QEvent::GraphicsSceneDragEnter, data.get(), at);
        sendDrag(*fixture.view, QEvent::GraphicsSceneDragMove, data.get(), at);
        sendDrag(*fixture.view, QEvent::GraphicsSceneDrop, data.get(), at);
        state.PauseTiming();
        // Clears the commands of this drop while the timeline they were made on still exists, and
        // leaves the next pass an empty stack.
        stack.clear();
        state.ResumeTiming();
    }
    undo->getUndoGroup()->removeStack(&stack);
}
BENCHMARK(BM_DropHundredClips)->Unit(benchmark::kMillisecond);

} // namespace

// No beforeRelease is needed: the fixtures are locals of the benchmarks, so their views are gone
// before the application is released.
int main(int argc, char** argv)
{
    return TimelineBenchApplication::runBenchmarks(argc, argv);
}
