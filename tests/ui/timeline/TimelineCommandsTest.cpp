/*
 * Checks the edit commands made by TimelineCommands by running them through a QUndoStack and
 * comparing the tracks after push, undo and redo. Each test builds a sequence and puts slugs on
 * its tracks directly, so that setup leaves no step on the stack, then pushes commands and reads
 * the tracks back as start and end pairs whose end is exclusive. Pushing runs a command's redo at
 * once, so the state after a push is already the edited one. Several tests also compare object
 * identity, because a later command may hold a pointer to a slug or track that an earlier one
 * made. The last test repeats this over a long random run.
 */
#include "TimelineUiTestSupport.h"

#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "ui/timeline/TimelineCommands.h"

#include <QUndoStack>

#include <functional>
#include <memory>
#include <random>

namespace {

using namespace TimelineCommands;
using pellix::test::spans;
using Spans = std::vector<std::pair<unsigned long, unsigned long>>;

class TimelineCommandsTest : public TimelineUiTest
{
protected:
    // Takes ownership of each pushed command and deletes it when it is cleared, when a new push
    // replaces undone steps, or at the end of the test. As a member of the derived fixture it is
    // destroyed before anything the base fixture holds.
    QUndoStack stack;
};

TEST_F(TimelineCommandsTest, QuickCommandsStayApartAndUndoTheirEditExactly)
{
    auto const timeline = sequence({TIMELINE::TrackVideo});
    TrackPtr const track = timeline->getTracks().at(0);
    // The last argument is the out frame and is inclusive, so 0 to 99 placed at 0 covers 0..100,
    // and 0 to 49 placed at 200 covers 200..250.
    SlugPtr const a = addSlug(track, 0, 0, 99);
    SlugPtr const b = addSlug(track, 200, 0, 49);

    stack.push(makeShiftCommand(timeline->getTracks(), SlugList() << a << b, 10, nullptr));
    stack.push(makeShiftCommand(timeline->getTracks(), SlugList() << a << b, 5, nullptr));
    // Two equal shifts of the same slugs must remain two steps. Were they merged into one shift of
    // 15, a single undo would go back to 0 instead of 10.
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(spans(*track), (Spans{{15, 115}, {215, 265}}));
    stack.undo();
    EXPECT_EQ(spans(*track), (Spans{{10, 110}, {210, 260}}));
    stack.undo();
    EXPECT_EQ(spans(*track), (Spans{{0, 100}, {200, 250}}));
    // Both steps are undone here but still on the stack, so the first one's text can be read.
    EXPECT_EQ(stack.text(0), QStringLiteral("Shift Timeline Clips"));
}

TEST_F(TimelineCommandsTest, SplitRedoHandsTheSameRightPieceBack)
{
    auto const timeline = sequence({TIMELINE::TrackVideo});
    TrackPtr const track = timeline->getTracks().at(0);
    addSlug(track, 0, 0, 99);

    stack.push(makeSplitCommand(track, 40, QString(), nullptr));
    ASSERT_EQ(spans(*track), (Spans{{0, 40}, {40, 100}}));
    // A raw pointer takes no share in the piece, so it does not keep the piece alive across the
    // undo. It is used for the address comparison after the redo and is not dereferenced.
    TIMELINE::Slug const* const piece = track->getSortedSlugs().at(1).get();
    stack.undo();
    EXPECT_EQ(spans(*track), (Spans{{0, 100}}));
    stack.redo();
    ASSERT_EQ(spans(*track), (Spans{{0, 40}, {40, 100}}));
    EXPECT_EQ(track->getSortedSlugs().at(1).get(), piece);

    // Nowhere to split: nothing changes either way.
    stack.push(makeSplitCommand(track, 500, QString(), nullptr));
    // Undoing a split that cut nothing must not join the pieces of the split before it, so the cut
    // at 40 stays.
    stack.undo();
    EXPECT_EQ(spans(*track), (Spans{{0, 40}, {40, 100}}));
}

// An overwrite inside a slug keeps its tail as a piece; a later command that names the piece finds it again
// after both are undone and redone.
TEST_F(TimelineCommandsTest, AnOverwriteRedoHandsTheSameTailBack)
{
    auto const timeline = sequence({TIMELINE::TrackVideo});
    TrackPtr const track = timeline->getTracks().at(0);
    addSlug(track, 0, 0, 199);

    // The new slug is 10 frames long and lands at 50, inside 0..200. It covers 50..60, which
    // leaves the head 0..50 and makes the tail 60..200 a piece of its own.
    stack.push(makeOverlayCommand(track, {track}, SlugList() << pellix::test::makeSlug(0, 0, 9), 50,
                                  QString(), nullptr));
    ASSERT_EQ(spans(*track), (Spans{{0, 50}, {50, 60}, {60, 200}}));
    SlugPtr const tail = track->getSortedSlugs().at(2);
    // This command holds the tail object itself, not its frame range, so its redo depends on the
    // overwrite's redo putting that same object back on the track.
    stack.push(makeDeleteCommand(track, SlugList() << tail, {}, nullptr));
    ASSERT_EQ(spans(*track), (Spans{{0, 50}, {50, 60}}));
    stack.undo();
    stack.undo();
    EXPECT_EQ(spans(*track), (Spans{{0, 200}}));
    stack.redo();
    // Equality of the pointers is the point here: a new slug over the same frames would give the
    // same spans, yet the delete redone next would not find its slug on the track.
    EXPECT_EQ(track->getSortedSlugs().at(2), tail);
    stack.redo();
    EXPECT_EQ(spans(*track), (Spans{{0, 50}, {50, 60}}));
}

TEST_F(TimelineCommandsTest, SplitAllTracksLeavesLockedTracksAlone)
{
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackVideo, TIMELINE::TrackAudio});
    QList<TrackPtr> const tracks = timeline->getTracks();
    for (TrackPtr const& track : tracks)
        addSlug(track, 0, 0, 99);
    // Frame 30 lies inside the slug on each of the three tracks, so the lock is the one thing that
    // sets the middle track apart.
    tracks.at(1)->setLocked(true);

    stack.push(makeSplitAllTracksCommand(tracks, 30, QString(), nullptr));
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 30}, {30, 100}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{0, 100}}));
    EXPECT_EQ(spans(*tracks.at(2)), (Spans{{0, 30}, {30, 100}}));
    stack.undo();
    for (TrackPtr const& track : tracks)
        EXPECT_EQ(spans(*track), (Spans{{0, 100}}));
}

TEST_F(TimelineCommandsTest, AppendedTracksComeBackAsTheSameObjectInTheirPlace)
{
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackAudio});
    struct Case
    {
        TIMELINE::Track_Type type;
        // Tells at which end of the track list the new track is expected: a video track comes
        // first, an audio track last.
        bool front;
        char const* text;
    };
    for (Case const& c : {Case{TIMELINE::TrackVideo, true, "Add video track"},
                          Case{TIMELINE::TrackAudio, false, "Add audio track"}}) {
        SCOPED_TRACE(c.text);
        stack.push(makeAppendTrackCommand(timeline, c.type, nullptr));
        // The stack's index counts the commands that are applied, so index minus one is the
        // command just pushed.
        EXPECT_EQ(stack.text(stack.index() - 1), QString::fromLatin1(c.text));
        QList<TrackPtr> tracks = timeline->getTracks();
        TrackPtr const added = c.front ? tracks.front() : tracks.back();
        // Counted with the new track included, so the undo must give count - 1. The first case
        // ends on a redo and keeps its track: the second starts from three tracks and counts four.
        int const count = tracks.size();
        stack.undo();
        EXPECT_EQ(timeline->getTracks().size(), count - 1);
        EXPECT_FALSE(timeline->getTracks().contains(added));
        stack.redo();
        // The list is read again because the local copy dates from before the undo and would still
        // hold the track whatever the redo did.
        tracks = timeline->getTracks();
        EXPECT_EQ(c.front ? tracks.front() : tracks.back(), added);
    }
}

TEST_F(TimelineCommandsTest, DeletedTrackReturnsAtItsIndexAndAForeignTrackIsNeverAdded)
{
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackVideo, TIMELINE::TrackAudio});
    QList<TrackPtr> const before = timeline->getTracks();
    stack.push(makeDeleteTrackCommand(timeline, before.at(1), nullptr));
    EXPECT_EQ(timeline->getTracks().size(), 2);
    stack.undo();
    // Comparing the whole list checks both that the same track object is back and that it stands
    // at index 1 again, between its old neighbours.
    EXPECT_EQ(timeline->getTracks(), before);

    auto const other = sequence({TIMELINE::TrackVideo});
    // The track belongs to another sequence, so the delete has nothing to take out. Its undo must
    // then put nothing in, or the foreign track would end up in this timeline.
    stack.push(makeDeleteTrackCommand(timeline, other->getTracks().at(0), nullptr));
    stack.undo();
    EXPECT_EQ(timeline->getTracks(), before);
    stack.redo();
    EXPECT_EQ(timeline->getTracks(), before);
}

TEST_F(TimelineCommandsTest, MoveUndoesOnlyAMoveItsRedoMade)
{
    // Video 0, video 1, audio 2: the second video track may not move below the line.
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackVideo, TIMELINE::TrackAudio});
    QList<TrackPtr> const before = timeline->getTracks();

    stack.push(makeMoveTrackDownCommand(timeline, before.at(1), nullptr));
    EXPECT_EQ(timeline->getTracks(), before);
    // The move down was refused, so its undo must do nothing. An undo that simply moved the track
    // up would swap the two video tracks.
    stack.undo();
    EXPECT_EQ(timeline->getTracks(), before);

    stack.push(makeMoveTrackUpCommand(timeline, before.at(1), nullptr));
    EXPECT_EQ(timeline->getTracks(), (QList<TrackPtr>() << before.at(1) << before.at(0) << before.at(2)));
    EXPECT_EQ(stack.text(stack.index() - 1), QStringLiteral("Move Track Up"));
    stack.undo();
    EXPECT_EQ(timeline->getTracks(), before);
}

TEST_F(TimelineCommandsTest, DropOverlaysItsSpanAndInsertShiftsEveryUnlockedTrack)
{
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackVideo, TIMELINE::TrackAudio});
    QList<TrackPtr> const tracks = timeline->getTracks();
    for (TrackPtr const& track : tracks)
        addSlug(track, 50, 0, 299); // 50..350
    tracks.at(2)->setLocked(true);

    SlugPtr const first = pellix::test::makeSlug(100, 0, 99);  // 100..200
    SlugPtr const second = pellix::test::makeSlug(150, 0, 99); // 150..250
    // Maps each target track to the slugs dropped on it. Together they span 100..250, the earliest
    // start to the latest end, which is wider than either slug alone.
    DropMap drop;
    drop.insert(tracks.at(0), SlugList() << first);
    drop.insert(tracks.at(1), SlugList() << second);

    QList<TrackPtr> const two = tracks.mid(0, 2);
    // The three commands made below attach themselves to this parent, which owns them; that is why
    // their return values are ignored. A parent command redoes its children in the order they were
    // made and undoes them in reverse.
    QUndoCommand* const parent = new QUndoCommand(QStringLiteral("Drop"));
    // The split has to come first: it turns 50..350 into 50..100 and 100..350, so the shift can
    // move the right part alone by the 150 frames of the drop, to 250..500. The overlay then fills
    // the opened space.
    makeSplitAllTracksCommand(tracks, 100, QString(), parent);
    makeShiftAllTracksCommand(tracks, drop, parent);
    makeOverlayDropClipsCommand(two, drop, QString(), parent);
    stack.push(parent);

    // The old slug splits at 100 and its right part moves by 150 on both unlocked tracks.
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{50, 100}, {100, 200}, {250, 500}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{50, 100}, {150, 250}, {250, 500}}));
    EXPECT_EQ(spans(*tracks.at(2)), (Spans{{50, 350}}));
    stack.undo();
    for (TrackPtr const& track : tracks)
        EXPECT_EQ(spans(*track), (Spans{{50, 350}}));
    stack.redo();
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{50, 100}, {150, 250}, {250, 500}}));
}

TEST_F(TimelineCommandsTest, OverlayDropCoversTheWholeSpanOnEveryTrack)
{
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackVideo});
    QList<TrackPtr> const tracks = timeline->getTracks();
    for (TrackPtr const& track : tracks) {
        addSlug(track, 0, 0, 149);   // 0..150
        addSlug(track, 200, 0, 199); // 200..400
    }
    DropMap drop;
    // These two cover 100..200 and 150..250, so the drop as a whole spans 100..250. That range is
    // cleared on both tracks: 0..150 is cut to 0..100 and 200..400 to 250..400, even on the first
    // track, whose own new slug ends at 200.
    drop.insert(tracks.at(0), SlugList() << pellix::test::makeSlug(100, 0, 99));
    drop.insert(tracks.at(1), SlugList() << pellix::test::makeSlug(150, 0, 99));
    stack.push(makeOverlayDropClipsCommand(tracks, drop, QString(), nullptr));
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 100}, {100, 200}, {250, 400}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{0, 100}, {150, 250}, {250, 400}}));
    stack.undo();
    for (TrackPtr const& track : tracks)
        EXPECT_EQ(spans(*track), (Spans{{0, 150}, {200, 400}}));
}

TEST_F(TimelineCommandsTest, DeletesAndGapDeletesUndoExactly)
{
    auto const timeline = sequence({TIMELINE::TrackVideo});
    TrackPtr const track = timeline->getTracks().at(0);
    SlugPtr const a = addSlug(track, 0, 0, 99);
    SlugPtr const b = addSlug(track, 100, 0, 99);
    addSlug(track, 300, 0, 99);
    Spans const start{{0, 100}, {100, 200}, {300, 400}};

    struct Case
    {
        char const* text;
        // A factory and not a finished command, so each command is made when its case runs, on a
        // track that is back in its starting state.
        std::function<QUndoCommand*()> make;
        Spans after;
    };
    // Ripple delete takes out 100..200 and closes those 100 frames, so 300..400 moves to 200..300.
    // The gap delete names the gap by start 200 and length 100 and moves the same slug equally
    // far, but keeps the slug before it.
    std::vector<Case> const cases{
        {"Delete Clips from Sequence",
         [&] { return makeDeleteCommand(track, SlugList() << b, {}, nullptr); },
         {{0, 100}, {300, 400}}},
        {"Ripple Delete Clips from Sequence",
         [&] { return makeRippleDeleteCommand(track, SlugList() << b, 100, 100, {}, nullptr); },
         {{0, 100}, {200, 300}}},
        {"Delete Gap from Sequence",
         [&] { return makeDeleteGapCommand(track, {track}, 200, 100, {}, nullptr); },
         {{0, 100}, {100, 200}, {200, 300}}},
        {"Add Clips to Sequence (Overlay)",
         [&] {
             // Fifty frames at 150 cover the second half of 100..200, which is cut to 100..150,
             // and stop exactly where the gap begins.
             return makeOverlayCommand(track, QList<TrackPtr>() << track,
                                       SlugList() << pellix::test::makeSlug(0, 0, 49), 150, {}, nullptr);
         },
         {{0, 100}, {100, 150}, {150, 200}, {300, 400}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        stack.push(c.make());
        EXPECT_EQ(stack.text(stack.index() - 1), QString::fromLatin1(c.text));
        EXPECT_EQ(spans(*track), c.after);
        stack.undo();
        EXPECT_EQ(spans(*track), start);
        stack.redo();
        EXPECT_EQ(spans(*track), c.after);
        // Leaves the track in its starting state for the next case, whose push also discards this
        // undone command from the stack.
        stack.undo();
    }
    (void)a;
}

TEST_F(TimelineCommandsTest, EmptyTextsGetDefaultsOnlyWhereTheCommandHasOne)
{
    auto const timeline = sequence({TIMELINE::TrackVideo});
    TrackPtr const track = timeline->getTracks().at(0);
    struct Case
    {
        // Not pushed on a stack, so neither redo nor undo runs and the loop has to delete it.
        QUndoCommand* command;
        char const* text;
    };
    std::vector<Case> const cases{
        {makeSplitCommand(track, 0, {}, nullptr), "Split Clip in Sequence"},
        {makeSplitAllTracksCommand({}, 0, {}, nullptr), "Split All Tracks"},
        {makeOverlayDropClipsCommand({}, {}, {}, nullptr), "Add Clips to Sequence (Overlay)"},
        {makeShiftAllTracksCommand({}, {}, nullptr), "Shift All Timeline Clips"},
        {makeMoveTrackDownCommand(timeline, track, nullptr), "Move Track Down"},
        {makeDeleteTrackCommand(timeline, track, nullptr), "Delete Track"},
        {makeGenericTrackCommand(track, {}, {}, {}, nullptr), ""},
        {makeGroupSlugsCommand(timeline, {}, {}), ""},
        {makeUngroupSlugsCommand(timeline, {}, {}), ""},
        {makeSplitCommand(track, 0, QStringLiteral("Mine"), nullptr), "Mine"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.command->text(), QString::fromLatin1(c.text));
        // An id of -1 tells QUndoStack not to try merging a command with the one before it, which
        // keeps quick repeats as separate steps.
        EXPECT_EQ(c.command->id(), -1);
        delete c.command;
    }
}

TEST_F(TimelineCommandsTest, GroupingUndoRestoresTheFormerGroups)
{
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackVideo});
    QList<TrackPtr> const tracks = timeline->getTracks();
    SlugPtr const a = addSlug(tracks.at(0), 0, 0, 99);
    SlugPtr const b = addSlug(tracks.at(0), 200, 0, 99);
    SlugPtr const c = addSlug(tracks.at(1), 0, 0, 99);
    SlugGroupManager* const manager = timeline->getSlugGroupManager();
    // Before the edit a and c form one group across two tracks, and b has a group of its own.
    // Grouping a with b therefore has to take a away from c.
    manager->addSlugGroup(SlugList() << a << c);
    manager->addSlugGroup(SlugList() << b);

    // A slug without a group gives an empty list, which differs from a slug alone in its group,
    // where the list holds that slug.
    auto members = [](SlugPtr const& slug) {
        return slug->getSlugGroup() ? slug->getSlugGroup()->getGroupSlugList() : SlugList();
    };
    stack.push(makeGroupSlugsCommand(timeline, SlugList() << a << b, QStringLiteral("Group Selected Slugs")));
    EXPECT_EQ(members(a), (SlugList() << a << b));
    EXPECT_EQ(members(b), (SlugList() << a << b));
    // Grouping selects its slugs as well, and the undo below takes the selection back along with
    // the groups.
    EXPECT_TRUE(a->isSelected());
    stack.undo();
    EXPECT_EQ(members(a), (SlugList() << a << c));
    EXPECT_EQ(members(c), (SlugList() << a << c));
    EXPECT_EQ(members(b), (SlugList() << b));
    EXPECT_FALSE(a->isSelected());

    stack.push(makeUngroupSlugsCommand(timeline, SlugList() << a, QStringLiteral("Ungroup Selected Slugs")));
    // Ungrouping leaves the slug in a group of one, not without a group.
    EXPECT_EQ(members(a), (SlugList() << a));
    stack.undo();
    EXPECT_EQ(members(a), (SlugList() << a << c));
}

TEST_F(TimelineCommandsTest, GroupCommandOutlivesTheCallersSequence)
{
    auto timeline = sequence({TIMELINE::TrackVideo});
    SlugPtr const a = addSlug(timeline->getTracks().at(0), 0, 0, 99);
    stack.push(makeGroupSlugsCommand(timeline, SlugList() << a, QString()));
    // Drops this test's pointer to the sequence, so undo and redo have to work with what the
    // command itself holds. There is nothing to compare afterwards: the check is that these calls
    // run through.
    timeline.reset();
    stack.undo();
    stack.redo();
    stack.clear();
}

} // namespace

namespace {

// Every state a random run of edits passes through comes back, in reverse on undo and forward on redo.
TEST_F(TimelineCommandsTest, RandomEditsUndoAndRedoThroughEveryState)
{
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackVideo, TIMELINE::TrackAudio});
    QList<TrackPtr> const tracks = timeline->getTracks();
    // Starts run 0, 150, up to 900, so each track gets seven slugs of 100 frames with gaps of 50
    // between them.
    for (TrackPtr const& track : tracks)
        for (unsigned long start = 0; start < 1000; start += 150)
            addSlug(track, start, 0, 99);
    using State = std::vector<std::vector<pellix::test::SlugState>>;
    auto state = [&] {
        State result;
        for (TrackPtr const& track : tracks)
            result.push_back(pellix::test::snapshot(*track));
        return result;
    };

    // A fixed seed repeats the same run of edits, so a failure can be reproduced.
    std::mt19937 random(103);
    // Entry i is the state after i commands, with entry 0 taken before any edit.
    std::vector<State> states{state()};
    for (int i = 0; i < 1000; ++i) {
        TrackPtr const track = tracks.at(int(random() % 3));
        SlugList const slugs = track->getSortedSlugs();
        // The slugs end at 1000 at first, so frames up to 1199 also give splits that find nothing
        // to cut, and those must undo cleanly too.
        long const frame = long(random() % 1200);
        QUndoCommand* command = nullptr;
        switch (random() % 5) {
        case 0:
            command = makeSplitCommand(track, frame, {}, nullptr);
            break;
        case 1:
            if (!slugs.isEmpty())
                command = makeShiftCommand(tracks, SlugList() << slugs.at(int(random() % slugs.size())),
                                           long(random() % 20), nullptr);
            break;
        case 2:
            if (!slugs.isEmpty())
                command = makeDeleteCommand(track, SlugList() << slugs.at(int(random() % slugs.size())), {},
                                            nullptr);
            break;
        case 3:
            if (!slugs.isEmpty()) {
                SlugPtr const slug = slugs.at(int(random() % slugs.size()));
                // Passing the slug's own start and length makes the ripple close exactly the room
                // the slug filled.
                command = makeRippleDeleteCommand(track, SlugList() << slug, long(slug->Start()),
                                                  long(slug->Duration()), {}, nullptr);
            }
            break;
        default:
            command = makeSplitAllTracksCommand(tracks, frame, {}, nullptr);
            break;
        }
        // A track emptied by earlier deletes offers no slug to pick. Such a round records no state
        // either, so that the states keep in step with the commands on the stack.
        if (command == nullptr)
            continue;
        stack.push(command);
        states.push_back(state());
    }
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        stack.undo();
        // Fatal on purpose: after one wrong state every later comparison would fail as well and
        // hide the step that broke.
        ASSERT_EQ(state(), states.at(i - 1)) << "undo to step " << i - 1;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        stack.redo();
        ASSERT_EQ(state(), states.at(i)) << "redo to step " << i;
    }
}

} // namespace
