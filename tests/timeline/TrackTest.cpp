/*
 * Runs Track through inserts, overwrites, splits, deletes and placeholder shifts, and checks where
 * the slugs end up, which signals come out and in what order, and what undo restores. The usual
 * path is to place slugs, take a snapshot, clear the event log, run one edit with a fresh
 * TrackUndoState, then undo and compare with the snapshot. Positions on the track are half-open
 * while clip ranges include their last frame, so a slug at 100 showing frames 0 to 49 ends at 150.
 */
#include "timeline/Track.h"

#include "timeline/SlugGroup.h"
#include "timeline/TimelineLock.h"
#include "timeline/TimelineTestSupport.h"
#include "timeline/TrackUndoState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace TIMELINE;
using pellix::test::makeClip;
using pellix::test::makeSlug;
using pellix::test::snapshot;
using pellix::test::spans;

namespace {

typedef std::vector<std::pair<unsigned long, unsigned long>> Spans;

// A track with its own lock, and a log of the signals it emits.
struct TrackFixture : ::testing::Test
{
    // All three signals go into one log, so an entry's place in it is its place in the emission
    // order. Bounds entries have an empty slug list, as that signal passes none.
    TrackFixture() : track(new Track(boost::shared_ptr<TimelineLock>(new TimelineLock), TrackVideo))
    {
        track->slugsInserted.connect([this](SlugList slugs) { events.push_back({"inserted", slugs}); });
        track->slugsRemoved.connect([this](SlugList slugs) { events.push_back({"removed", slugs}); });
        track->boundsChanged.connect([this] { events.push_back({"bounds", {}}); });
    }

    // Adding emits "inserted", so tests that look at the log clear it after their setup. No undo
    // state is passed, which keeps the setup out of what a later undo reverts.
    SlugPtr put(unsigned long start, long in, long out)
    {
        SlugPtr const slug = makeSlug(start, in, out);
        track->Add(SlugList() << slug, nullptr);
        return slug;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (auto const& event : events)
            result.push_back(event.first);
        return result;
    }

    TrackPtr track;
    std::vector<std::pair<std::string, SlugList>> events;
};

} // namespace

TEST_F(TrackFixture, RippleInsertCutsTheSpanningSlugAndUndoesExactly)
{
    SlugPtr const spanned = put(100, 0, 49);
    auto const before = snapshot(*track);
    SlugPtr const a = makeSlug(0, 0, 9);
    SlugPtr const b = makeSlug(0, 0, 19);
    events.clear();
    boost::shared_ptr<TrackUndoState> const undo = newTrackUndoState();
    // The insert frame lies 20 frames into the slug, which therefore keeps clip frames 0 to 19.
    // The new slugs take 10 and 20 frames, so the cut-off right part, frames 20 to 49, moves from
    // 120 to 150.
    track->Insert(SlugList() << a << b, 120, undo);

    EXPECT_EQ(spanned->ClipStart(), 0u);
    EXPECT_EQ(spanned->ClipEnd(), 19u);
    EXPECT_EQ(a->Start(), 120u);
    EXPECT_EQ(b->Start(), 130u);
    // The outer parentheses are needed: without them the macro would split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(spans(*track), (Spans{{100, 120}, {120, 130}, {130, 150}, {150, 180}}));
    ASSERT_EQ(events.size(), 1u);
    // The right part made by the cut is reported along with the two new slugs, after them, in a
    // single signal.
    ASSERT_EQ(events[0].second.size(), 3);
    EXPECT_EQ(events[0].second.at(0), a);
    EXPECT_EQ(events[0].second.at(1), b);
    SlugPtr const right = events[0].second.at(2);
    EXPECT_EQ(right->ClipStart(), 20u);
    EXPECT_EQ(right->ClipEnd(), 49u);
    EXPECT_EQ(right->Start(), 150u);

    events.clear();
    undo->undo(track);
    EXPECT_EQ(snapshot(*track), before);
    // Undo first gives the cut slug its length back, then reports the three slugs it took off, and
    // ends with an empty "removed" that serves as a plain refresh.
    EXPECT_EQ(names(), (std::vector<std::string>{"bounds", "removed", "removed"}));
    EXPECT_EQ(events[1].second.size(), 3);
    EXPECT_TRUE(events[2].second.isEmpty());
    EXPECT_FALSE(right->isOnTrack());
}

TEST_F(TrackFixture, RippleInsertAtASlugStartMovesItWhole)
{
    SlugPtr const first = put(0, 0, 49);
    SlugPtr const second = put(50, 0, 9);
    // Frame 50 is the end of the first slug and the start of the second, so nothing is cut. The
    // second moves by the 25 inserted frames to 75, and a count of three shows that no extra piece
    // was made.
    track->Insert(SlugList() << makeSlug(0, 0, 24), 50, nullptr);
    EXPECT_EQ(first->End(), 50u);
    EXPECT_EQ(second->Start(), 75u);
    EXPECT_EQ(second->Duration(), 10u);
    EXPECT_EQ(track->getSlugs().size(), 3);
}

TEST_F(TrackFixture, OverwriteCutsNeighboursRemovesCoveredAndUndoesExactly)
{
    SlugPtr const left = put(90, 0, 19);
    SlugPtr const covered = put(110, 0, 14);
    SlugPtr const right = put(125, 0, 14);
    auto const before = snapshot(*track);
    SlugPtr const fresh = makeSlug(0, 0, 29);
    TrackUndoMap undoMap;
    // Overlay looks up its undo state by track, so the map needs an entry for this track before
    // the call.
    undoMap.insert(track, newTrackUndoState());
    events.clear();
    // The new slug fills 100 to 130. The left one, 90 to 110, loses its last 10 frames; the right
    // one, 125 to 140, loses its first 5 and so starts at 130 with clip frame 5. The one at 110 to
    // 125 lies wholly inside and goes.
    track->Overlay(SlugList() << fresh, 100, &undoMap);

    EXPECT_EQ(left->End(), 100u);
    EXPECT_EQ(right->Start(), 130u);
    EXPECT_EQ(right->ClipStart(), 5u);
    EXPECT_FALSE(covered->isOnTrack());
    EXPECT_EQ(spans(*track), (Spans{{90, 100}, {100, 130}, {130, 140}}));
    // One "bounds" for each trimmed neighbour, then the new slug, then the covered one. The checks
    // on events[2] and events[3] depend on this order.
    EXPECT_EQ(names(), (std::vector<std::string>{"bounds", "bounds", "inserted", "removed"}));
    EXPECT_EQ(events[2].second, SlugList() << fresh);
    EXPECT_EQ(events[3].second, SlugList() << covered);

    undoMap.value(track)->undo(track);
    EXPECT_EQ(snapshot(*track), before);
    EXPECT_TRUE(covered->isOnTrack());
    EXPECT_FALSE(fresh->isOnTrack());
}

TEST_F(TrackFixture, OverwriteInsideOneSlugKeepsItsTailAsAPieceAndUndoes)
{
    SlugPtr const whole = put(0, 0, 199);
    auto const before = snapshot(*track);
    SlugPtr const fresh = makeSlug(0, 0, 9);
    TrackUndoMap undoMap;
    undoMap.insert(track, newTrackUndoState());
    // Maps a slug that was cut in two to the piece made from its tail. It outlives the undo so
    // that the same map can be handed to the second Overlay.
    OverwritePieces pieces;
    events.clear();
    track->Overlay(SlugList() << fresh, 50, &undoMap, &pieces);
    EXPECT_EQ(whole->End(), 50u);
    // An overwrite shifts nothing: the tail begins at 60, where the new slug ends, and the track
    // still ends at 200.
    EXPECT_EQ(spans(*track), (Spans{{0, 50}, {50, 60}, {60, 200}}));
    ASSERT_EQ(pieces.size(), 1);
    SlugPtr const tail = pieces.value(whole);
    EXPECT_EQ(tail->ClipStart(), 60u) << "the tail shows the frames it showed before";
    EXPECT_EQ(tail->ClipEnd(), 199u);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().second, SlugList() << fresh << tail);

    undoMap.value(track)->undo(track);
    EXPECT_EQ(snapshot(*track), before);
    EXPECT_FALSE(tail->isOnTrack());

    // A redo handed the same pieces puts the same tail back.
    undoMap.insert(track, newTrackUndoState());
    // The entry for the track was replaced above, so this run records into an unused undo state.
    // The piece count staying at 1 shows that no second tail was made.
    track->Overlay(SlugList() << fresh, 50, &undoMap, &pieces);
    EXPECT_EQ(spans(*track), (Spans{{0, 50}, {50, 60}, {60, 200}}));
    EXPECT_TRUE(tail->isOnTrack());
    EXPECT_EQ(pieces.size(), 1);
}

TEST_F(TrackFixture, OverwriteLeavesSlugsOutsideItsRangeWhateverTheirGroup)
{
    SlugPtr const head = put(0, 0, 9);
    SlugPtr const member = put(40, 0, 99);
    SlugPtr const partly = put(25, 0, 9);
    SlugGroup group(SlugList() << head << member << partly);
    // The range is 20 to 30. Only the slug at 25 to 35 reaches into it; it loses 5 frames and
    // starts at 30. Sharing a group with it does not pull in the slugs at 0 and 40.
    track->Overlay(SlugList() << makeSlug(0, 0, 9), 20, nullptr);
    EXPECT_TRUE(member->isOnTrack());
    EXPECT_EQ(member->Start(), 40u);
    EXPECT_EQ(member->Duration(), 100u);
    EXPECT_EQ(head->End(), 10u);
    EXPECT_EQ(partly->Start(), 30u) << "it loses only its frames inside the range";
    EXPECT_EQ(partly->ClipStart(), 5u);
}

TEST_F(TrackFixture, SplitCutsAtTheFrameAndUndoes)
{
    SlugPtr const slug = put(100, 0, 49);
    auto const before = snapshot(*track);
    SlugPtr reportedOriginal;
    // Starts at a value that differs from the expected index 0, so the check fails if the signal
    // never arrives.
    int finished = -2;
    // These handlers write to the same log as the fixture's, which lets one comparison cover the
    // order of all the signals.
    track->insertSlugGroupFromSplit.connect([&](SlugPtr, SlugPtr original) {
        events.push_back({"group", {}});
        reportedOriginal = original;
    });
    track->createSlugGroupsFromSplit.connect([&](int index, boost::shared_ptr<TrackUndoState>) {
        events.push_back({"created", {}});
        finished = index;
    });
    track->setTrackIndex(0);
    SlugPtr piece;
    boost::shared_ptr<TrackUndoState> const undo = newTrackUndoState();
    events.clear();
    // The piece is handed back through the second argument, which is null on this first run. The
    // cut falls 20 frames into the slug, leaving frames 0 to 19 on the left and 20 to 49 on the
    // right.
    track->Split(120, piece, undo);

    ASSERT_TRUE(piece);
    EXPECT_EQ(slug->ClipEnd(), 19u);
    EXPECT_EQ(slug->End(), 120u);
    EXPECT_EQ(piece->Start(), 120u);
    EXPECT_EQ(piece->ClipStart(), 20u);
    EXPECT_EQ(piece->ClipEnd(), 49u);
    // The group signals follow "inserted", so their handlers find the new piece already on the
    // track.
    EXPECT_EQ(names(), (std::vector<std::string>{"bounds", "inserted", "group", "created"}));
    EXPECT_EQ(reportedOriginal, slug);
    EXPECT_EQ(finished, 0);

    undo->undo(track);
    EXPECT_EQ(snapshot(*track), before);

    // A redo places the same piece again.
    SlugPtr const again = piece;
    // The piece is no longer null here, so Split places that object instead of making a new one.
    // Undo states or groups that refer to it stay valid across a redo.
    track->Split(120, piece, newTrackUndoState());
    EXPECT_EQ(piece, again);
    EXPECT_TRUE(piece->isOnTrack());
}

TEST_F(TrackFixture, SplitAtAFirstFrameOrInAGapCutsNothing)
{
    put(100, 0, 49);
    int created = 0;
    track->createSlugGroupsFromSplit.connect([&](int, boost::shared_ptr<TrackUndoState>) { ++created; });
    SlugPtr piece;
    events.clear();
    // A cut at the slug's first frame would leave nothing on its left side, so the slug stays
    // whole.
    track->Split(100, piece, nullptr);
    EXPECT_TRUE(events.empty());
    // Still reported, so that the pieces of the other tracks get their groups.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(track->getSlugs().size(), 1);

    track->Split(10, piece, nullptr);
    EXPECT_FALSE(piece);
    EXPECT_EQ(created, 2);
    EXPECT_TRUE(events.empty());
}

// The later slugs close up, each with the members of its group on the other tracks; the slugs before the
// gap, and their members, stay.
TEST_F(TrackFixture, DeleteGapMovesOnlyLaterSlugsWithTheirGroupsAndUndoes)
{
    SlugPtr const at = put(100, 0, 9);
    SlugPtr const later = put(130, 0, 9);
    // This track is not connected to the fixture's log, so the signal check further down sees the
    // video track alone.
    TrackPtr const sound(new Track(boost::shared_ptr<TimelineLock>(new TimelineLock), TrackAudio));
    SlugPtr const atSound = makeSlug(100, 0, 9);
    SlugPtr const laterSound = makeSlug(128, 0, 9);
    sound->Add(SlugList() << atSound << laterSound, nullptr);
    SlugGroup const first(SlugList() << at << atSound);
    SlugGroup const second(SlugList() << later << laterSound);
    auto const before = snapshot(*track);
    auto const soundBefore = snapshot(*sound);
    boost::shared_ptr<TrackUndoState> const undo = newTrackUndoState();
    events.clear();
    // The slug starting at frame 100 itself stays; those after it move back by 20. The one at 130
    // goes to 110, and its group member on the sound track goes from 128 to 108, keeping its
    // distance of 2 frames.
    track->DeleteGap(100, 20, undo);
    EXPECT_EQ(at->Start(), 100u);
    EXPECT_EQ(later->Start(), 110u);
    EXPECT_EQ(atSound->Start(), 100u);
    EXPECT_EQ(laterSound->Start(), 108u);
    EXPECT_EQ(names(), (std::vector<std::string>{"removed"}));
    // One undo state covers both tracks: undoing on the video track also moves the sound slug
    // back.
    undo->undo(track);
    EXPECT_EQ(snapshot(*track), before);
    EXPECT_EQ(snapshot(*sound), soundBefore);
}

TEST_F(TrackFixture, RippleDeleteClosesTheRangeAndUndoes)
{
    SlugPtr const first = put(0, 0, 9);
    SlugPtr const gone = put(10, 0, 19);
    SlugPtr const last = put(30, 0, 9);
    auto const before = snapshot(*track);
    boost::shared_ptr<TrackUndoState> const undo = newTrackUndoState();
    // The last two numbers are the start and length of the range to close. The removed slug fills
    // 10 to 30, so the one at 30 moves back by 20 to 10.
    track->RippleDelete(SlugList() << gone, 10, 20, undo);
    EXPECT_EQ(spans(*track), (Spans{{0, 10}, {10, 20}}));
    undo->undo(track);
    EXPECT_EQ(snapshot(*track), before);

    // Kept as written: with no slug named it still shifts what follows.
    events.clear();
    track->RippleDelete(SlugList(), 0, 5, nullptr);
    EXPECT_EQ(last->Start(), 25u);
    EXPECT_EQ(first->Start(), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"removed"}));
}

TEST_F(TrackFixture, AppendFollowsTheEndAndDeleteRefusesStrangers)
{
    put(0, 0, 9);
    SlugPtr const a = makeSlug(500, 0, 4);
    SlugPtr const b = makeSlug(500, 0, 4);
    // The start of 500 that both slugs bring along is replaced. The track ends at 10, so the 5
    // frame slugs land at 10 and 15, in list order.
    track->Append(SlugList() << a << b, nullptr);
    EXPECT_EQ(a->Start(), 10u);
    EXPECT_EQ(b->Start(), 15u);
    EXPECT_EQ(track->Total(), 20u);
    // A slug that is not on the track makes Delete return false and leaves the list as it was. An
    // index past the end, such as 3 of 3, gives a null slug.
    EXPECT_FALSE(track->Delete(makeSlug(0, 0, 1)));
    EXPECT_EQ(track->getSlugs().size(), 3);
    EXPECT_FALSE(track->getSlug(3));
    EXPECT_EQ(track->getSlug(2), b);
}

TEST_F(TrackFixture, PlainEditsSignalOnceAndUndoExactly)
{
    struct Edit
    {
        char const* name;
        std::function<void(Track&, boost::shared_ptr<TrackUndoState> const&)> run;
        std::string signal;
    };
    SlugPtr const second = put(10, 0, 9);
    put(0, 0, 9);
    // The edits share one track. Each is undone before the next, so every entry starts from the
    // same two slugs and the order of the table does not matter.
    std::vector<Edit> const edits{
        {"add", [](Track& t, auto const& undo) { t.Add(SlugList() << makeSlug(40, 0, 4), undo); },
         "inserted"},
        {"append", [](Track& t, auto const& undo) { t.Append(SlugList() << makeSlug(0, 0, 4), undo); },
         "inserted"},
        {"delete", [&](Track& t, auto const& undo) { t.Delete(SlugList() << second, undo); }, "removed"},
        {"delete all", [](Track& t, auto const& undo) { t.DeleteAll(undo); }, "removed"},
    };
    for (Edit const& edit : edits) {
        auto const before = snapshot(*track);
        boost::shared_ptr<TrackUndoState> const undo = newTrackUndoState();
        events.clear();
        edit.run(*track, undo);
        EXPECT_EQ(names(), std::vector<std::string>{edit.signal}) << edit.name;
        // Guards the undo check below, which an edit that did nothing would pass as well.
        EXPECT_NE(snapshot(*track), before) << edit.name;
        undo->undo(track);
        EXPECT_EQ(snapshot(*track), before) << edit.name;
    }
    events.clear();
    track->Add(SlugList(), nullptr);
    track->Delete(SlugList(), nullptr);
    track->Overlay(SlugList(), 0, nullptr);
    EXPECT_TRUE(events.empty()) << "empty lists do nothing";
}

TEST_F(TrackFixture, CountsAndLookupsOfEmptyTracks)
{
    EXPECT_EQ(track->Total(), 0u);
    EXPECT_EQ(track->numSlugs(), 0u);
    // This slug has no clip. It is not counted while alone on the track, but it does count once a
    // slug with a clip joins it, which gives the 2 at the end.
    track->Add(SlugList() << SlugPtr(new Slug(nullptr, 0, 0, 9)), nullptr);
    EXPECT_EQ(track->numSlugs(), 0u) << "a lone empty slug counts nothing";
    SlugPtr const hidden = put(20, 0, 9);
    hidden->Hide(true);
    // Frame 25 lies inside the hidden slug, at 20 to 30. Hiding keeps it from being found by frame
    // but not from being counted.
    EXPECT_FALSE(track->findSlug(25));
    EXPECT_EQ(track->numSlugs(), 2u);
}

TEST_F(TrackFixture, SlugsFollowTheTrackIndexAndDisconnectOnRemoval)
{
    SlugPtr const slug = put(0, 0, 9);
    track->setTrackIndex(4);
    EXPECT_EQ(slug->getTrackIndex(), 4);
    events.clear();
    // Emits the slug's own signal, which the track passes on as its own for as long as the slug is
    // on it. After the Delete below, the same call reaches the log no more.
    slug->boundsChanged();
    EXPECT_EQ(names(), (std::vector<std::string>{"bounds"}));
    track->Delete(SlugList() << slug, nullptr);
    events.clear();
    slug->boundsChanged();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(slug->getTrackIndex(), 4) << "a removed slug keeps its index";
}

TEST_F(TrackFixture, PlaceholdersShiftNoFurtherThanFrameZero)
{
    TrackPlaceholderPtr const early(new TrackPlaceholder(30, 10, true, SlugPtr()));
    TrackPlaceholderPtr const late(new TrackPlaceholder(80, 10, true, SlugPtr()));
    track->AddPlaceholders({early, late});
    // The earliest placeholder starts at 30, so a shift of -50 is limited to -30, which brings it
    // to frame 0.
    EXPECT_EQ(track->CalculateMaxPlaceholderShift(-50), -30);
    EXPECT_EQ(track->GetPlaceholderAt(85), late);
    // The early placeholder covers 30 to 39; frame 40 is its end and no longer belongs to it.
    EXPECT_FALSE(track->GetPlaceholderAt(40));
    // Naming the same placeholder twice is allowed and leaves the other one in place.
    track->RemovePlaceholders({early, early});
    EXPECT_EQ(track->getPlaceholders(), QList<TrackPlaceholderPtr>() << late);

    TrackPlaceholder placeholder(100, 30, false, SlugPtr());
    int moved = 0;
    placeholder.moved.connect([&] { ++moved; });
    EXPECT_EQ(placeholder.End(), 130);
    EXPECT_TRUE(placeholder.Contains(100));
    EXPECT_TRUE(placeholder.Contains(129));
    EXPECT_FALSE(placeholder.Contains(130));
    EXPECT_FALSE(placeholder.Contains(99));
    // Shift applies the distance as given, here from 100 to -50. The stop at frame 0 comes from
    // CalculateMaxPlaceholderShift, so a caller that needs it has to ask the track first.
    placeholder.Shift(-150);
    EXPECT_EQ(placeholder.Start(), -50);
    EXPECT_EQ(moved, 1);
}

TEST(TrackUndoStateTest, RippleDeletedKeepStartOrder)
{
    TrackUndoStateClass state;
    SlugPtr const s50 = makeSlug(50, 0, 1);
    SlugPtr const s10 = makeSlug(10, 0, 1);
    SlugPtr const s30 = makeSlug(30, 0, 1);
    SlugPtr const s30b = makeSlug(30, 0, 1);
    state.rememberRippleDeleted(SlugList() << s50 << s10 << s30);
    state.rememberRippleDeleted(SlugList() << s30b);
    // The second call merges into the list instead of appending to it. Slugs with equal starts
    // keep the order they were remembered in, so s30b follows s30.
    EXPECT_EQ(state.rippleDeleted(), SlugList() << s10 << s30 << s30b << s50);
}

TEST_F(TrackFixture, UndoOfNothingOnlyRefreshes)
{
    put(0, 0, 9);
    int cleared = 0;
    track->clearSelection.connect([&] { ++cleared; });
    events.clear();
    // Even with nothing recorded, undo clears the selection once and emits an empty "removed".
    newTrackUndoState()->undo(track);
    EXPECT_EQ(cleared, 1);
    ASSERT_EQ(names(), (std::vector<std::string>{"removed"}));
    EXPECT_TRUE(events[0].second.isEmpty());
}

// Undo puts each taken slug back at its index in the track's list, which views that walk the list in order
// (marker rows, edit-list export) rely on; the list is deliberately not in start order.
TEST_F(TrackFixture, UndoPutsTakenSlugsBackAtTheirListIndex)
{
    using Run =
        std::function<void(TrackPtr const&, SlugList const&, boost::shared_ptr<TrackUndoState> const&)>;
    // The left field is the number of slugs on the track after the edit, pieces and new slugs
    // included.
    struct Edit
    {
        char const* name;
        Run run;
        int left;
    };
    std::vector<Edit> const edits{
        {"delete the first",
         [](TrackPtr const& t, SlugList const& s, auto const& u) { t->Delete(SlugList() << s[0], u); }, 4},
        {"delete two apart",
         [](TrackPtr const& t, SlugList const& s, auto const& u) {
             // Given in reverse list order, so putting slugs back simply in the order they were
             // named would not restore the list.
             t->Delete(SlugList() << s[3] << s[1], u);
         },
         3},
        {"delete all", [](TrackPtr const& t, SlugList const&, auto const& u) { t->DeleteAll(u); }, 0},
        {"ripple delete two",
         [](TrackPtr const& t, SlugList const& s, auto const& u) {
             // These are the slugs at 20 and 10, which together fill the range 10 to 30 that is
             // being closed.
             t->RippleDelete(SlugList() << s[0] << s[3], 10, 20, u);
         },
         3},
        {"overwrite two and cut a third",
         [](TrackPtr const& t, SlugList const&, auto const& u) {
             TrackUndoMap map;
             map.insert(t, u);
             // Covers 10 to 35: the slugs at 10 and 20 go, the one at 30 is cut to start at 35,
             // and the new one joins, so 5 - 2 + 1 leaves 4.
             t->Overlay(SlugList() << makeSlug(0, 0, 24), 10, &map);
         },
         4},
    };
    // Put on at 20, 0, 40, 10, 30: the list keeps the order they came in.
    SlugList const slugs{put(20, 0, 9), put(0, 0, 9), put(40, 0, 9), put(10, 0, 9), put(30, 0, 9)};
    for (Edit const& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Compares the list itself, as a snapshot is sorted by start and would not show a changed
        // order. It ends the test if the previous undo went wrong, since the later edits pick
        // slugs by index.
        ASSERT_EQ(track->getSlugs(), slugs);
        auto const before = snapshot(*track);
        boost::shared_ptr<TrackUndoState> const undo = newTrackUndoState();
        edit.run(track, slugs, undo);
        EXPECT_EQ(track->getSlugs().size(), edit.left);
        undo->undo(track);
        EXPECT_EQ(track->getSlugs(), slugs);
        EXPECT_EQ(snapshot(*track), before);
    }
    // A slug recorded as deleted by a caller that gave no index still comes back, at the end.
    boost::shared_ptr<TrackUndoState> const undo = newTrackUndoState();
    track->Delete(SlugList() << slugs[1], nullptr);
    // The Delete above ran without an undo state, so the slug is recorded by hand here, with no
    // list index.
    undo->rememberDeleted(SlugList() << slugs[1]);
    undo->undo(track);
    EXPECT_EQ(track->getSlugs(), (SlugList() << slugs[0] << slugs[2] << slugs[3] << slugs[4] << slugs[1]));
}
