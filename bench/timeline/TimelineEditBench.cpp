#include "tests/timeline/TimelineTestSupport.h"

#include "timeline/TimeLine_Core.h"
#include "timeline/TrackUndoState.h"

#include <benchmark/benchmark.h>

namespace {

using namespace TIMELINE;

constexpr int kSlugs = 10000;
constexpr long kLength = 10;

// One video track of 10 000 slugs of 10 frames each, back to back.
boost::shared_ptr<TimeLine_Core> longTimeline()
{
    boost::shared_ptr<TimeLine_Core> timeline(new TimeLine_Core(false));
    TrackPtr const track = timeline->AppendNewTrack(TrackVideo, false);
    SlugList slugs;
    for (int i = 0; i < kSlugs; ++i)
        slugs.append(pellix::test::makeSlug(static_cast<unsigned long>(i * kLength), 0, kLength - 1));
    track->Add(slugs, nullptr);
    return timeline;
}

// A ripple insert into the middle, cutting a slug and moving half the track, then its undo.
void BM_RippleInsertAndUndo(benchmark::State& state)
{
    boost::shared_ptr<TimeLine_Core> const timeline = longTimeline();
    TrackPtr const track = timeline->getTrack(0);
    unsigned long const middle = kSlugs / 2 * kLength + kLength / 2;
    for (auto _ : state) {
        boost::shared_ptr<TrackUndoState> const undo = newTrackUndoState();
        track->Insert(SlugList() << pellix::test::makeSlug(0, 0, 4), middle, undo);
        undo->undo(track);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RippleInsertAndUndo)->Unit(benchmark::kMillisecond);

// An overwrite across three slugs in the middle, then its undo.
void BM_OverwriteAndUndo(benchmark::State& state)
{
    boost::shared_ptr<TimeLine_Core> const timeline = longTimeline();
    TrackPtr const track = timeline->getTrack(0);
    unsigned long const middle = kSlugs / 2 * kLength + kLength / 2;
    for (auto _ : state) {
        TrackUndoMap undoMap;
        undoMap.insert(track, newTrackUndoState());
        track->Overlay(SlugList() << pellix::test::makeSlug(0, 0, 2 * kLength - 1), middle, &undoMap);
        undoMap.value(track)->undo(track);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OverwriteAndUndo)->Unit(benchmark::kMillisecond);

// The look-up playback makes for every frame.
void BM_FindSlugAtFrame(benchmark::State& state)
{
    boost::shared_ptr<TimeLine_Core> const timeline = longTimeline();
    unsigned long frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(timeline->findSlug(frame));
        frame = (frame + 7919) % (kSlugs * kLength);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindSlugAtFrame)->Unit(benchmark::kMicrosecond);

// The copy made when a sequence is duplicated or pasted.
void BM_CopyTimeline(benchmark::State& state)
{
    boost::shared_ptr<TimeLine_Core> const timeline = longTimeline();
    for (auto _ : state)
        benchmark::DoNotOptimize(timeline->copy(true, false));
    state.SetItemsProcessed(state.iterations() * kSlugs);
}
BENCHMARK(BM_CopyTimeline)->Unit(benchmark::kMillisecond);

} // namespace
