/*
 * Checks the edits a user makes on the timeline's tracks, from shifting, trimming and splitting to
 * deleting, grouping and dragging. A test puts slugs on the model's tracks, shows the view,
 * selects slug items and calls the view or a band, or sends it keys and clicks. The outcome is
 * then read in up to three places: the model through spans(), the items on the band, and the
 * shared undo stack, where an edit counts as one step. Slugs are written as start, first and last
 * clip frame, so 0, 0, 9 covers 0..10 with the end excluded. Slugs go in before show(), and
 * selecting comes after it.
 */
#include "ui/timeline/TrackItem.h"

#include "clip/K7QMarker.h"
#include "clip/kinds/LazyClip.h"
#include "timeline/SlugGroup.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/SlugMarkerItem.h"
#include "ui/timeline/TimelineSlugMimeData.h"
#include "ui/timeline/TrackGapItem.h"

#include "TimelineUiTestSupport.h"

#include <QAction>
#include <QScrollBar>
#include <QUndoStack>

#include <functional>

using pellix::test::spans;
using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;
using Spans = std::vector<std::pair<unsigned long, unsigned long>>;

namespace {

// The base supplies the view, the tracks, the undo stack, the settings and the ripple action; this
// class fixes the layout. Tracks 0 and 1 are video and track 2 is audio, and tests rely on these
// indices.
class TrackItemEditsTest : public TimelineEditTest
{
protected:
    // Two video tracks and an audio track.
    void SetUp() override { build({TrackVideo, TrackVideo, TrackAudio}); }

    // Adds to the current selection and clears nothing, so calls in a row build it up. A test that
    // needs a fresh selection calls clearSelection() on the scene first.
    void select(std::initializer_list<TIMELINE::SlugPtr> slugs)
    {
        for (TIMELINE::SlugPtr const& slug : slugs)
            itemOf(slug)->setSelected(true);
    }
    // Gives a viewport point halfway down the band, which is what QTest's mouse calls take. A
    // frame is 2 scene pixels wide here, so frame 20 lies 40 pixels right of the band's left edge.
    QPoint atFrame(double frame, int track) const
    {
        return v->mapFromScene(band(track)->pos() + QPointF(frame * 2.0, band(track)->height() / 2));
    }
};

TEST_F(TrackItemEditsTest, SelectionFlagsAndTheRippleAction)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9);
    TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 20, 0, 9);
    TIMELINE::SlugPtr const c = addSlug(tracks.at(1), 0, 0, 9);
    // A slug with a null clip pointer is a spacer. It covers 40..50 and has to be added to the
    // track by hand, as it has no clip.
    TIMELINE::SlugPtr const spacer(new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), 40, 0, 9));
    tracks.at(1)->Add(TIMELINE::SlugList() << spacer, {});
    show();
    v->setRippleDeleteAction(&ripple);

    // One slug on each of two tracks: the ripple action stays on, since the rule is at most one
    // selected slug on a track.
    select({a, c});
    EXPECT_FALSE(v->multipleSlugsSelectedOnATrack());
    EXPECT_TRUE(ripple.isEnabled());
    EXPECT_FALSE(v->mixedEmptyNormalSlugs());
    // b joins a on track 0, which makes two on one track and turns the action off.
    select({b});
    EXPECT_TRUE(v->multipleSlugsSelectedOnATrack());
    EXPECT_FALSE(ripple.isEnabled());
    // The spacer joins slugs that have clips, and that is the mix the flag reports.
    select({spacer});
    EXPECT_TRUE(v->mixedEmptyNormalSlugs());

    v->selectAll();
    EXPECT_EQ(band(0)->getSelectedSlugs().size(), 2);
    EXPECT_EQ(band(1)->getSelectedSlugs().size(), 2);
    // Track 1 has two selected slugs but yields one clip, because the spacer has none to give.
    EXPECT_EQ(band(1)->getSelectedClips(), (QList<boost::shared_ptr<TOVA::Clip>>() << c->getClip()));
}

TEST_F(TrackItemEditsTest, KeyShiftsAreClampedOneStepsAndOnlyUnderSelect)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9);  // 0..10
    TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 10, 0, 9); // 10..20, touching a
    TIMELINE::SlugPtr const c = addSlug(tracks.at(0), 25, 0, 9); // 25..35
    show();

    struct Case
    {
        TIMELINE::SlugPtr slug;
        long frames;
        long moved;
    };
    // a stands at 0 and b touches a, so neither can go left. b ends at 20 and c starts at 25, so 8
    // frames to the right are cut to 5. c has 5 free frames on its left and moves the full 3.
    for (Case const& k : {Case{a, -1, 0}, Case{b, -1, 0}, Case{b, 8, 5}, Case{c, -3, -3}}) {
        SCOPED_TRACE(k.frames);
        v->scene()->clearSelection();
        select({k.slug});
        unsigned long const before = k.slug->Start();
        int const steps = stack.index();
        band(0)->shiftSelected(k.frames);
        // A shift clamped to nothing still pushes a step. The index is compared because count()
        // keeps counting an undone step: from the second case on it would read 1 both before and
        // after the push.
        EXPECT_EQ(stack.index(), steps + 1);
        // Start() is unsigned, so both values are made signed before the subtraction; otherwise
        // c's move from 25 to 22 would wrap instead of giving -3.
        EXPECT_EQ(long(k.slug->Start()) - long(before), k.moved);
        stack.undo();
        EXPECT_EQ(k.slug->Start(), before);
    }

    // c is the slug selected last and has room on its left, so clamping can't explain why it
    // stays. Under these tools not even an empty step is pushed, unlike the clamped shifts above.
    for (int tool : {3, 4, 5}) {
        settings->editTool = tool;
        int const steps = stack.index();
        band(0)->shiftSelected(-1);
        EXPECT_EQ(stack.index(), steps) << tool;
        EXPECT_EQ(c->Start(), 25u);
    }
}

TEST_F(TrackItemEditsTest, EdgeLimitsFollowTheToolAndALockedTrackHasNone)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 99, QStringLiteral("A001"), 150);   // 0..100
    TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 100, 0, 99, QStringLiteral("A002"), 150); // 100..200
    show();
    TrackItem* const track = band(0);
    struct Case
    {
        int tool;
        // The first and last frame allowed for b's left edge, then for a's right edge. Under tool
        // 0, b's left edge runs from 100, where a ends, to 199, which leaves b one frame; a's
        // right edge runs from 1, which leaves a one frame, to 100, where b starts.
        unsigned long bLeftMin, bLeftMax, aRightMin, aRightMax;
    };
    // Roll keeps A a frame; under Roll and Ripple A may grow until its 150-frame source ends.
    for (Case const& c : {Case{0, 100, 199, 1, 100}, Case{3, 1, 199, 1, 150}, Case{4, 100, 199, 1, 150},
                          Case{5, 0, 199, 1, 2147483647}}) {
        SCOPED_TRACE(c.tool);
        settings->editTool = c.tool;
        SlugItem* limiting = nullptr;
        EXPECT_EQ(track->minSlugTrimLeftValue(itemOf(b), &limiting, false), c.bLeftMin);
        EXPECT_EQ(track->maxSlugTrimLeftValue(itemOf(b)), c.bLeftMax);
        EXPECT_EQ(track->minSlugTrimRightValue(itemOf(a)), c.aRightMin);
        EXPECT_EQ(track->maxSlugTrimRightValue(itemOf(a), nullptr, false), c.aRightMax);
    }
    // Under tool 3 the same call with false gave 1. Passing true gives 100, the limit of tool 0,
    // without a change to the setting.
    settings->editTool = 3;
    SlugItem* limiting = nullptr;
    EXPECT_EQ(track->minSlugTrimLeftValue(itemOf(b), &limiting, true), 100u); // the Select rule on demand
    // The out parameter names the slug that sets the limit, here a, whose end at 100 stops b.
    EXPECT_EQ(limiting, itemOf(a));

    tracks.at(0)->lockTrackToggled(true);
    // Tool 3 is still set and would give 1 and 150, so the lock overrides the tool. The limits
    // become 0 and the largest 32-bit signed value, the same as under tool 5. A null pointer is
    // accepted when the limiting slug isn't wanted.
    EXPECT_EQ(track->minSlugTrimLeftValue(itemOf(b), nullptr, false), 0u);
    EXPECT_EQ(track->maxSlugTrimRightValue(itemOf(a), nullptr, false), 2147483647u);
}

TEST_F(TrackItemEditsTest, ClipToStartIsStrictAndClipToEndCutsTheTail)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 10, 100, 149); // 10..60 over source 100..149
    show();
    // The scrubber stands exactly on a's start, so there is no head to cut and the clip keeps its
    // first frame, 100.
    v->setFrame(timeline, 10);
    v->clipToStart();
    EXPECT_EQ(a->ClipStart(), 100u);
    // Frame 20 lies 10 frames into a, so the clip now starts at 100 + 10 = 110 while its last
    // frame stays 149.
    v->setFrame(timeline, 20);
    v->clipToStart();
    EXPECT_EQ(a->ClipStart(), 110u);
    EXPECT_EQ(a->ClipEnd(), 149u);

    TIMELINE::SlugPtr const b = addSlug(tracks.at(1), 0, 0, 99);
    v->setFrame(timeline, 30);
    // The frame under the scrubber is kept: b starts at 0 with clip frame 0, so frame 30 becomes
    // its last clip frame and 31 frames remain.
    v->clipToEnd();
    EXPECT_EQ(b->ClipStart(), 0u);
    EXPECT_EQ(b->ClipEnd(), 30u);
}

TEST_F(TrackItemEditsTest, SpacerOfEightySevenFramesOnAnEmptyTrack)
{
    show();
    // With no slugs there is no end to append after, so the spacer starts at frame 0 of the first
    // track.
    v->appendSpacerSlug();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Overlay Slug"));
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 87}}));
    EXPECT_TRUE(tracks.at(0)->getSlugs().front()->isEmpty());
    EXPECT_EQ(band(0)->slugItems().size(), 1);
    stack.undo();
    EXPECT_TRUE(tracks.at(0)->getSlugs().isEmpty());
    EXPECT_TRUE(band(0)->slugItems().isEmpty());
}

TEST_F(TrackItemEditsTest, DeleteOfAGapAndASlugIsOneStepGapFirst)
{
    addSlug(tracks.at(0), 0, 0, 9);                              // 0..10
    TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 30, 0, 9); // 30..40, after a gap of 20
    TIMELINE::SlugPtr const c = addSlug(tracks.at(0), 50, 0, 9); // 50..60
    show();

    // Frame 20 lies in the gap 10..30. The click comes before the selection of c because a click
    // on an empty stretch clears what was selected.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, atFrame(20, 0));
    ASSERT_EQ(band(0)->getSelectedTrackGaps().size(), 1);
    select({c});
    v->deleteSelected();

    ASSERT_EQ(stack.count(), 1);
    // The stack holds one parent command whose two children do the work. Qt redoes children in
    // order and undoes them in reverse, so the order of the gap and the slugs matters.
    QUndoCommand const* const step = stack.command(0);
    EXPECT_EQ(step->text(), QStringLiteral("Remove Selected Clips from Sequence"));
    ASSERT_EQ(step->childCount(), 2);
    EXPECT_EQ(step->child(0)->text(), QStringLiteral("Delete Gaps from Sequence"));
    EXPECT_EQ(step->child(1)->text(), QStringLiteral("Remove Selected Clips from Sequence"));
    // Closing the gap of 20 frames takes b from 30..40 to 10..20 and c from 50 to 30; c is then
    // removed, and a and b are left touching.
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 10}, {10, 20}}));
    EXPECT_EQ(band(0)->slugItems().size(), 2);
    stack.undo();
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 10}, {30, 40}, {50, 60}}));
    EXPECT_EQ(band(0)->slugItems().size(), 3);
    (void)b;

    // Nothing selected: no step.
    v->deleteSelected();
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(TrackItemEditsTest, RippleDeleteUsesTheRightmostSlugAndTheRoomOfEveryTrack)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 19);  // 0..20
    addSlug(tracks.at(0), 40, 0, 9);                              // 40..50
    TIMELINE::SlugPtr const c = addSlug(tracks.at(1), 10, 0, 19); // 10..30, the rightmost selection
    addSlug(tracks.at(1), 30, 0, 9);                              // 30..40
    // The audio track has nothing selected, yet it moves with the others. Its free stretch 25..30
    // is the smallest room of the three tracks, so it sets the shift for all of them.
    addSlug(tracks.at(2), 0, 0, 24);                              // 0..25: leaves the audio track 5 frames
    addSlug(tracks.at(2), 30, 0, 9);                              // 30..40
    show();
    select({a, c});
    v->rippleDeleteSelected();

    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Remove Selected Clips from Sequence (Ripple)"));
    // Every later slug moves left by those 5 frames: 40 to 35 here, 30 to 25 on the other two
    // tracks. The empty stretch left by a and c is therefore not fully closed.
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{35, 45}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{25, 35}}));
    EXPECT_EQ(spans(*tracks.at(2)), (Spans{{0, 25}, {25, 35}}));
    stack.undo();
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 20}, {40, 50}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{10, 30}, {30, 40}}));
    EXPECT_EQ(spans(*tracks.at(2)), (Spans{{0, 25}, {30, 40}}));
}

// A picture and its sound selected together whose edges do not line up: the ripple delete closes the whole
// span the two covered, on both tracks, whichever starts first; undo puts both back.
TEST_F(TrackItemEditsTest, RippleDeleteClosesTheWholeSpanOfAGroupWhoseMembersSitApart)
{
    struct Case
    {
        char const* name;
        unsigned long picture, pictureEnd, sound, soundEnd;
        // Expected on both tracks, as the slugs that follow the group start at 40 on each.
        Spans after;
    };
    // The shift is the length of the span the pair covers together. 0..20 with 10..20 covers 20
    // frames, so 40 moves to 20; 10..30 with 0..30 covers 30, so 40 moves to 10; 0..20 with 10..25
    // covers 25, so 40 moves to 15.
    for (Case const& c : {Case{"the sound starts 10 frames later", 0, 20, 10, 20, {{20, 30}}},
                          Case{"the sound starts 10 frames earlier", 10, 30, 0, 30, {{10, 20}}},
                          Case{"the sound starts later and ends later", 0, 20, 10, 25, {{15, 25}}}}) {
        SCOPED_TRACE(c.name);
        // The last clip frame is included, hence the 1 taken off: a picture over 0..20 needs clip
        // frames 0 to 19.
        TIMELINE::SlugPtr const picture =
            addSlug(tracks.at(0), c.picture, 0, long(c.pictureEnd - c.picture) - 1);
        TIMELINE::SlugPtr const sound = addSlug(tracks.at(2), c.sound, 0, long(c.soundEnd - c.sound) - 1);
        SlugGroup group(TIMELINE::SlugList() << picture << sound);
        addSlug(tracks.at(0), 40, 0, 9);
        addSlug(tracks.at(2), 40, 0, 9);
        Spans const pictureBefore = spans(*tracks.at(0)), soundBefore = spans(*tracks.at(2));
        show();
        select({picture, sound});
        v->rippleDeleteSelected();
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(spans(*tracks.at(0)), c.after);
        EXPECT_EQ(spans(*tracks.at(2)), c.after);
        stack.undo();
        EXPECT_EQ(spans(*tracks.at(0)), pictureBefore);
        EXPECT_EQ(spans(*tracks.at(2)), soundBefore);
        // Emptied for the next case, which again expects exactly one step on the stack. The null
        // undo state lets the tracks be emptied without adding a step.
        stack.clear();
        for (TIMELINE::TrackPtr const& track : tracks)
            track->DeleteAll(nullptr);
    }
}

TEST_F(TrackItemEditsTest, NothingSelectedFindsNoSlugAfterTheUnsignedPosition)
{
    addSlug(tracks.at(0), 20, 0, 9);
    show();
    // An in and out value: the caller passes the shift it wants and gets back what the track
    // allows. Nothing lies in the way here, so 7 comes back.
    long shift = 7;
    band(0)->findMinTrackShiftLeft(-1, shift);
    EXPECT_EQ(shift, 7);
    long start = 3;
    long end = 4;
    // With nothing selected the call returns false and leaves start as it was, so the result has
    // to be tested before the values are used.
    EXPECT_FALSE(band(0)->findRightSelectedSlugStartEnd(start, end));
    EXPECT_EQ(start, 3);
}

// The room a track leaves a ripple: from the end of the last slug that starts at or before the position to
// the first that starts after it, selected slugs left out, whatever order the track holds its slugs in.
TEST_F(TrackItemEditsTest, TheRippleRoomOfATrackRunsFromTheSlugBeforeToTheSlugAfter)
{
    struct Piece
    {
        unsigned long start, length;
        bool selected;
    };
    struct Case
    {
        char const* name;
        std::vector<Piece> pieces;
        // The position to look from, the shift asked for, and the shift expected back, which is
        // the smaller of the request and the track's room.
        long position, shift, room;
    };
    for (Case const& c : {
             // The slug 0..10 starts before 5 and the next starts at 30, so the room is 30 - 10 =
             // 20 and the 100 asked for is cut to that. With no slug before, the room counts from
             // frame 0, giving 30; with none after, the request stands. In the selected case
             // 10..20 is skipped, and counting it would give 10 instead of 20.
             Case{"a gap between two slugs", {{0, 10, false}, {30, 10, false}}, 5, 100, 20},
             Case{"a smaller shift stays", {{0, 10, false}, {30, 10, false}}, 5, 7, 7},
             Case{"no slug before", {{30, 10, false}}, 5, 100, 30},
             Case{"no slug after", {{0, 10, false}}, 20, 9, 9},
             Case{"a selected slug bounds nothing",
                  {{0, 10, false}, {10, 10, true}, {30, 10, false}},
                  10,
                  100,
                  20},
             Case{"held out of order", {{50, 10, false}, {0, 10, false}, {30, 10, false}}, 20, 100, 20},
             Case{"one starting at the position is before it",
                  {{0, 10, false}, {20, 10, false}, {40, 10, false}},
                  20,
                  100,
                  10},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<TIMELINE::SlugPtr> made;
        for (Piece const& piece : c.pieces)
            made.push_back(addSlug(tracks.at(0), piece.start, 0, long(piece.length) - 1));
        show();
        // select() only adds, so a selection from an earlier case has to be dropped here.
        v->scene()->clearSelection();
        for (size_t i = 0; i < made.size(); ++i)
            if (c.pieces.at(i).selected)
                select({made.at(i)});
        long shift = c.shift;
        band(0)->findMinTrackShiftLeft(c.position, shift);
        EXPECT_EQ(shift, c.room);
        v->scene()->clearSelection();
        tracks.at(0)->DeleteAll(nullptr);
    }
}

TEST_F(TrackItemEditsTest, SplitAtTheScrubberIsOneStepOverUnlockedTracks)
{
    for (TIMELINE::TrackPtr const& track : tracks)
        addSlug(track, 0, 0, 99);
    show();
    // Locked after show(), so the view has to honour a lock that comes once its items exist.
    tracks.at(1)->lockTrackToggled(true);
    v->setFrame(timeline, 40);
    v->splitAtScrubber();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Split Clip in Sequence"));
    // The frame under the scrubber opens the right half: 40 ends the first piece and starts the
    // second. Both unlocked tracks are cut within the one step, so a single undo joins them again.
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 40}, {40, 100}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{0, 100}}));
    EXPECT_EQ(spans(*tracks.at(2)), (Spans{{0, 40}, {40, 100}}));
    EXPECT_EQ(band(2)->slugItems().size(), 2);
    stack.undo();
    EXPECT_EQ(spans(*tracks.at(2)), (Spans{{0, 100}}));
}

TEST_F(TrackItemEditsTest, RemoveClipsTakesEachSlugOnceAndAnUnloadableClipNothing)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9);
    addSlug(tracks.at(0), 20, 0, 9);
    TIMELINE::SlugPtr const spacer(new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), 40, 0, 9));
    tracks.at(0)->Add(TIMELINE::SlugList() << spacer, {});
    show();

    // Names a file that this test does not create, so no clip can be loaded from it and no slug
    // can match. The call must then leave the stack without an empty step.
    boost::shared_ptr<TOVA::LazyClip> const missing(
        new TOVA::LazyClip(QString::fromStdString(m_home.file("missing.k7q")), 0));
    band(0)->removeClips(QList<boost::shared_ptr<TOVA::LazyClip>>() << missing);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(band(0)->slugItems().size(), 3);

    boost::shared_ptr<TOVA::LazyClip> const clip(new TOVA::LazyClip(a->getClip(), 0));
    // The same clip is listed twice, but its slug must be removed once; a second removal would
    // upset the undo that follows.
    band(0)->removeClips(QList<boost::shared_ptr<TOVA::LazyClip>>() << clip << clip);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Remove Clips from Sequence"));
    // The slugs after a keep their places, because this removal does not ripple.
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{20, 30}, {40, 50}}));
    EXPECT_EQ(band(0)->slugItems().size(), 2);
    stack.undo();
    EXPECT_EQ(band(0)->slugItems().size(), 3);
    // Undo brings back the same slug object, so a can still be used to look up its item.
    EXPECT_NE(itemOf(a), nullptr);
}

TEST_F(TrackItemEditsTest, GroupingTheSelectionIsOneStepAndUndoes)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9);
    TIMELINE::SlugPtr const b = addSlug(tracks.at(1), 0, 0, 9);
    show();
    select({a, b});
    v->groupSlugs();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Group Selected Slugs"));
    ASSERT_NE(a->getSlugGroup(), nullptr);
    EXPECT_EQ(a->getSlugGroup()->getGroupSlugList(), (TIMELINE::SlugList() << a << b));
    // The selection is still a and b, so no new select() is needed before ungrouping.
    v->ungroupSlugs();
    EXPECT_EQ(stack.text(1), QStringLiteral("Ungroup Selected Slugs"));
    // An ungrouped slug is left in a group holding just itself, not with a null group.
    EXPECT_EQ(a->getSlugGroup()->getGroupSlugList(), (TIMELINE::SlugList() << a));
    stack.undo();
    EXPECT_EQ(a->getSlugGroup()->getGroupSlugList(), (TIMELINE::SlugList() << a << b));
}

TEST_F(TrackItemEditsTest, KeysSelectAllAndDeleteAsOneUndoStep)
{
    addSlug(tracks.at(0), 0, 0, 9);
    addSlug(tracks.at(1), 0, 0, 9);
    show();
    v->setFocus();
    QTest::keyClick(v->viewport(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(v->multipleSlugsSelectedOnATrack());
    EXPECT_EQ(band(0)->getSelectedSlugs().size() + band(1)->getSelectedSlugs().size(), 2);
    QTest::keyClick(v->viewport(), Qt::Key_Delete);
    // The slugs lie on two tracks, yet one key press gives one step, and a single undo restores
    // both.
    ASSERT_EQ(stack.count(), 1);
    EXPECT_TRUE(tracks.at(0)->getSlugs().isEmpty());
    EXPECT_TRUE(tracks.at(1)->getSlugs().isEmpty());
    EXPECT_TRUE(band(0)->slugItems().isEmpty());
    stack.undo();
    EXPECT_EQ(band(0)->slugItems().size() + band(1)->slugItems().size(), 2);
}

TEST_F(TrackItemEditsTest, RippleDeleteWithNothingSelectedLeavesNoUndoStep)
{
    addSlug(tracks.at(0), 0, 0, 9);
    addSlug(tracks.at(0), 20, 0, 9);
    show();
    v->setRippleDeleteAction(&ripple);
    v->setFocus();
    // The key and the direct call are tried in turn with nothing selected. Neither may close the
    // gap 10..20 or push a step.
    QTest::keyClick(v->viewport(), Qt::Key_Backspace, Qt::ShiftModifier);
    v->rippleDeleteSelected();
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 10}, {20, 30}}));
}

TEST_F(TrackItemEditsTest, SelectAllSelectsEverySlugOfEveryTrackAndSetsTheRippleActionOnce)
{
    TIMELINE::SlugList all;
    // Deals the slugs out track by track, 10 to each, with 2 free frames between neighbours. For
    // example, i = 4 goes to track 1 at frame 12.
    for (int i = 0; i < 30; ++i)
        all << addSlug(tracks.at(i % 3), unsigned(12 * (i / 3)), 0, 9);
    show();
    v->setRippleDeleteAction(&ripple);
    // Switches the action on first, so that selecting everything has a state to change.
    select({all.at(0)});
    ASSERT_TRUE(ripple.isEnabled());

    v->setFocus();
    QTest::keyClick(v->viewport(), Qt::Key_A, Qt::ControlModifier);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(band(t)->getSelectedSlugs().size(), 10) << t;
        // The selection is kept by both the item and its slug, and the two must agree.
        for (SlugItem* item : band(t)->slugItems())
            EXPECT_TRUE(item->isSelected() && item->getSlug()->isSelected());
    }
    EXPECT_TRUE(v->multipleSlugsSelectedOnATrack());
    EXPECT_FALSE(ripple.isEnabled());

    // A later change of the selection still reaches the action.
    v->scene()->clearSelection();
    // Index 4 is a single slug on track 1, so no track has two selected and the action comes back
    // on.
    select({all.at(4)});
    EXPECT_FALSE(v->multipleSlugsSelectedOnATrack());
    EXPECT_TRUE(ripple.isEnabled());
}

TEST_F(TrackItemEditsTest, ADragCarriesTheSelectionOfEveryTrackThenThePressedSlug)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9);
    TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 20, 0, 9);
    TIMELINE::SlugPtr const c = addSlug(tracks.at(1), 10, 0, 9);
    show();
    select({a, c});
    // The press must come before the drag data is made, because the data takes its position from
    // it: b starts at 20, and 3 frames in gives the 23 expected below.
    band(0)->slugPressed(itemOf(b), 6.0); // 3 frames into b at 2 pixels per frame
    // The test takes ownership of the returned data and frees it.
    std::unique_ptr<TimelineSlugMimeData> const data(band(0)->makeSlugDragData(itemOf(b)));

    // The pressed slug was not selected, so it comes last.
    EXPECT_EQ(data->getSlugMap().value(tracks.at(0)), (TIMELINE::SlugList() << a << b));
    EXPECT_EQ(data->getSlugMap().value(tracks.at(1)), TIMELINE::SlugList() << c);
    EXPECT_EQ(data->getOriginatingPosition(), 23);
    EXPECT_EQ(data->getOriginatingSlug(), b);
    EXPECT_EQ(data->getOriginatingTrack(), tracks.at(0));
    EXPECT_EQ(data->getTimeline(), timeline);
    EXPECT_EQ(data->getClips().size(), 3);
}

// Shift+Delete of the first slug, its undo and its redo: each later slug's marker stands on its clip frame,
// for a slug in sight at once, for one out of sight as soon as the view scrolls to it, and for one never
// scrolled to once the turns after the edit have run.
TEST_F(TrackItemEditsTest, MarkersFollowTheSlugsARippleDeleteMovesUndoesAndRedoes)
{
    struct Marked
    {
        char const* name;
        unsigned long start;
        // A clip frame, not a timeline frame. These clips are used from frame 0, so marker 10 in
        // the slug at 20 stands at timeline frame 30.
        long markerFrame;
        bool scrolledTo;
    };
    std::vector<Marked> const rows{
        {"in sight", 20, 10, false},
        {"out of sight, scrolled to", 1000, 5, true},
        {"out of sight, left to the turns", 2000, 30, false},
    };
    TIMELINE::SlugPtr const first = addSlug(tracks.at(0), 0, 0, 19); // 0..20, the frames the ripple closes
    std::vector<TIMELINE::SlugPtr> slugs;
    for (Marked const& row : rows) {
        slugs.push_back(addSlug(tracks.at(0), row.start, 0, 39));
        // The markers are set before show(), so the items find them when they are made.
        auto const clip = boost::static_pointer_cast<LabelledTestClip>(slugs.back()->getClip());
        clip->markers = {boost::shared_ptr<K7QMarker>(
            new MarkerNamespace::FrameMarker(row.markerFrame, 0, QString::fromLatin1(row.name), {}, "id"))};
    }
    show();
    std::vector<SlugItem*> items;
    for (TIMELINE::SlugPtr const& slug : slugs)
        items.push_back(itemOf(slug));
    ripple.setEnabled(true);
    v->setRippleDeleteAction(&ripple);

    // Where the marker's tip stands in the scene, and where its clip frame is at 2 pixels per frame.
    auto const tip = [&](size_t i) {
        // Answers -1 unless the item has exactly one marker item, so first() is never called on an
        // empty list.
        return items[i]->markerItems().size() == 1
                   ? items[i]->markerItems().first()->scenePos().x() + items[i]->markerItems().first()->x()
                   : -1.0;
    };
    auto const wanted = [&](size_t i) {
        // Reads the slug's start at each call, so it follows the edit. The first row's marker
        // belongs 60 pixels from the band's left edge at the outset, and 20 once the slug has
        // moved from 20 to 0.
        return band(0)->pos().x() + 2.0 * double(slugs[i]->Start() + rows[i].markerFrame);
    };
    auto const check = [&](char const* step, size_t i) {
        SCOPED_TRACE(std::string(step) + ", " + rows[i].name);
        // A failed ASSERT leaves this lambda but not the test; it keeps first() below from running
        // on an empty list.
        ASSERT_EQ(items[i]->markerItems().size(), 1);
        EXPECT_EQ(items[i]->markerItems().first()->scene(), v->scene());
        EXPECT_EQ(tip(i), wanted(i));
    };
    struct Step
    {
        char const* name;
        std::function<void()> run;
        // How far left of its starting place each marked slug stands after the step: 20 once the
        // delete is applied, 0 after the undo.
        unsigned long shift;
    };
    std::vector<Step> const steps{
        {"ripple delete",
         [&] {
             v->scene()->clearSelection();
             itemOf(first)->setSelected(true);
             QTest::keyClick(v.get(), Qt::Key_Delete, Qt::ShiftModifier);
         },
         20},
        {"undo", [&] { stack.undo(); }, 0},
        {"redo", [&] { stack.redo(); }, 20},
    };
    // The steps build on one another, as the undo and redo act on the command pushed by the
    // delete.
    for (Step const& step : steps) {
        step.run();
        ASSERT_EQ(slugs[0]->Start(), rows[0].start - step.shift) << step.name;
        // Checked before any events are processed, so a marker in sight must already be right when
        // the edit returns.
        check(step.name, 0);
        for (size_t i = 1; i < rows.size(); ++i) {
            if (!rows[i].scrolledTo)
                continue;
            QScrollBar* const bar = v->horizontalScrollBar();
            // mapFromScene() gives the distance from the viewport's left edge, so adding it to the
            // bar's value and taking off 100 puts the marker 100 pixels in from the left.
            bar->setValue(bar->value() + int(v->mapFromScene(QPointF(wanted(i), 0)).x()) - 100);
            // Again without a wait: scrolling alone must bring the item up to date.
            check(step.name, i);
            bar->setValue(0);
        }
        // Lets the event loop run until the band reports its items scaled, for at most 20 seconds.
        // After that the slug that was never scrolled to must be right as well, so every row is
        // checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return band(0)->slugItemsScaled(); }, 20000)) << step.name;
        for (size_t i = 0; i < rows.size(); ++i)
            check(step.name, i);
    }
}

} // namespace
