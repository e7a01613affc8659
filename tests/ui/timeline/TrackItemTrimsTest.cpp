#include "ui/timeline/TrackItem.h"

#include "timeline/SlugGroup.h"
#include "ui/timeline/SizerItem.h"
#include "ui/timeline/SlugItem.h"

#include "TimelineUiTestSupport.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QUndoStack>

#include <algorithm>
#include <array>

using pellix::test::spans;
using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;
using Spans = std::vector<std::pair<unsigned long, unsigned long>>;

namespace {

constexpr int Select = 0;
constexpr int Roll = 3;
constexpr int Ripple = 4;

class TrackItemTrimsTest : public TimelineEditTest
{
protected:
    // A video and an audio track.
    void SetUp() override
    {
        build({TrackVideo, TrackAudio});
        settings->snappingEnabled = false;
    }

    // One whole gesture on an edge, as a handle drives it.
    void trim(TIMELINE::SlugPtr const& slug, bool left, long frame)
    {
        SlugItem* const item = itemOf(slug);
        item->beginTrimGroupWrapper(left);
        if (left)
            item->trimLeft(frame);
        else
            item->trimRight(frame);
        item->endTrimGroupWrapper();
    }
    void link(TIMELINE::SlugList const& slugs)
    {
        for (TIMELINE::SlugPtr const& slug : slugs)
            itemOf(slug)->setSelected(true);
        v->groupSlugs();
        v->scene()->clearSelection();
    }
    // A mouse event on a handle, at a scene x.
    void mouse(QGraphicsItem* target, QEvent::Type type, double sceneX, Qt::KeyboardModifiers mods = {})
    {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        event.setScenePos(QPointF(sceneX, 0));
        event.setModifiers(mods);
        v->scene()->sendEvent(target, &event);
    }
    // The edit's entry undoes to `before` and redoes to `after`.
    void expectUndoRedo(int track, Spans const& before, Spans const& after)
    {
        stack.undo();
        EXPECT_EQ(spans(*tracks.at(track)), before);
        stack.redo();
        EXPECT_EQ(spans(*tracks.at(track)), after);
    }
};

// A covers 0..100 (source 0..99 of 150 frames), B 100..200 (source 50..149 of 300), C 300..310.
TEST_F(TrackItemTrimsTest, EachToolMovesTheEdgeWithinItsLimitsAsOneUndoStep)
{
    struct Case
    {
        char const* name;
        int tool;
        bool left; // B's left edge, else A's right edge
        long frame;
        Spans after;
        char const* text;
    };
    Spans const before{{0, 100}, {100, 200}, {300, 310}};
    Case const cases[] = {
        {"select: B cannot pass A's end", Select, true, 0, before, "Trim Sequence Clip"},
        {"select: B keeps a frame",
         Select,
         true,
         400,
         {{0, 100}, {199, 200}, {300, 310}},
         "Trim Sequence Clip"},
        {"select: A cannot pass B's start", Select, false, 140, before, "Trim Sequence Clip"},
        {"select: A keeps a frame",
         Select,
         false,
         -20,
         {{0, 1}, {100, 200}, {300, 310}},
         "Trim Sequence Clip"},
        {"roll: the edit point moves left",
         Roll,
         true,
         20,
         {{0, 70}, {70, 200}, {300, 310}},
         "Roll Sequence Clip"},
        {"roll: B's source runs out at its first frame",
         Roll,
         true,
         0,
         {{0, 50}, {50, 200}, {300, 310}},
         "Roll Sequence Clip"},
        {"roll: A never passes its last source frame",
         Roll,
         true,
         140,
         {{0, 150}, {150, 200}, {300, 310}},
         "Roll Sequence Clip"},
        {"roll: A's right edge pushes B's in-point",
         Roll,
         false,
         129,
         {{0, 130}, {130, 200}, {300, 310}},
         "Roll Sequence Clip"},
        {"ripple: B's left edge cannot go left of a run at 0", Ripple, true, 30, before,
         "Ripple Sequence Clip"},
        {"ripple: B's left edge moves the run before it",
         Ripple,
         true,
         70,
         {{20, 120}, {120, 200}, {300, 310}},
         "Ripple Sequence Clip"},
        {"ripple: A grows until its source ends, the rest follow",
         Ripple,
         false,
         400,
         {{0, 150}, {150, 250}, {350, 360}},
         "Ripple Sequence Clip"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        stack.clear();
        build({TrackVideo, TrackAudio});
        TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 99, QStringLiteral("A"), 150);
        TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 100, 50, 149, QStringLiteral("B"), 300);
        addSlug(tracks.at(0), 300, 0, 9, QStringLiteral("C"));
        show();
        settings->editTool = c.tool;
        trim(c.left ? b : a, c.left, c.frame);
        EXPECT_EQ(spans(*tracks.at(0)), c.after);
        EXPECT_EQ(band(0)->trimContext(), nullptr);
        // A trim held at its limit changed nothing: no step.
        if (c.after == before) {
            EXPECT_EQ(stack.count(), 0);
            continue;
        }
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.text(0), QString::fromLatin1(c.text));
        expectUndoRedo(0, before, c.after);
    }
}

TEST_F(TrackItemTrimsTest, LinkedSlugsTrimTogetherAndOtherTracksRippleInTheSameStep)
{
    TIMELINE::SlugPtr const video = addSlug(tracks.at(0), 0, 0, 99, QStringLiteral("V"), 300);
    TIMELINE::SlugPtr const after = addSlug(tracks.at(0), 100, 0, 49, QStringLiteral("V2"));
    TIMELINE::SlugPtr const audio = addSlug(tracks.at(1), 0, 0, 99, QStringLiteral("A"), 300);
    TIMELINE::SlugPtr const later = addSlug(tracks.at(1), 150, 0, 49, QStringLiteral("A2"));
    show();
    link({video, audio});
    int const linked = stack.count();

    settings->editTool = Select;
    trim(video, false, 89);
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 90}, {100, 150}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{0, 90}, {150, 200}}));
    ASSERT_EQ(stack.count(), linked + 1);
    EXPECT_EQ(stack.command(linked)->childCount(), 2);
    stack.undo();
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 100}, {100, 150}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{0, 100}, {150, 200}}));

    // Under Ripple the slugs after the edit follow on both tracks; each track is one child of the step.
    settings->editTool = Ripple;
    trim(video, false, 119);
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 120}, {120, 170}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{0, 120}, {170, 220}}));
    ASSERT_EQ(stack.count(), linked + 1);
    EXPECT_EQ(stack.text(linked), QStringLiteral("Ripple Sequence Clip"));
    stack.undo();
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 100}, {100, 150}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{0, 100}, {150, 200}}));
    (void)after;
    (void)later;
}

// Clip A then clip B on V1, each with its two sound slugs grouped to it; A's or B's sound moved down to
// A3/A4. The Roll tool's drag of the cut moves it on all six slugs, wherever the sound sits, as one step.
TEST_F(TrackItemTrimsTest, ARollMovesTheCutOfEveryLinkedSoundWhereverItSits)
{
    struct Case
    {
        char const* name;
        int aSound; // the first of A's two sound tracks
        int bSound;
        bool left; // B's left handle, else A's right one
        long frames;
        long bSoundIn = 50;      // B's sound's first source frame shown
        long aSoundFrames = 300; // the length of A's sound's source
        long moved = frames;     // how far the cut moves
    };
    Case const cases[] = {
        {"A's sound on A3/A4, A's right handle to the right", 3, 1, false, 12},
        {"A's sound on A3/A4, A's right handle to the left", 3, 1, false, -12},
        {"A's sound on A3/A4, B's left handle to the right", 3, 1, true, 12},
        {"B's sound on A3/A4, A's right handle to the right", 1, 3, false, 12},
        {"B's sound on A3/A4, B's left handle to the left", 1, 3, true, -12},
        {"both sounds on A1/A2", 1, 1, false, 12},
        // The sound that rolls along has less room than the pictures: its source bounds the roll.
        {"B's sound on A3/A4 with 5 frames before its in point", 1, 3, false, -12, 5, 300, -5},
        {"A's sound on A3/A4 with 5 frames after its out point", 3, 1, true, 12, 50, 105, 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        stack.clear();
        build({TrackVideo, TrackAudio, TrackAudio, TrackAudio, TrackAudio});
        // A shows source 0..99 at 0..100, B source 50..149 at 100..200; both have room either way.
        TIMELINE::SlugList a, b;
        a << addSlug(tracks.at(0), 0, 0, 99, QStringLiteral("A"), 300);
        b << addSlug(tracks.at(0), 100, 50, 149, QStringLiteral("B"), 300);
        for (int channel = 0; channel < 2; ++channel) {
            a << addSlug(tracks.at(c.aSound + channel), 0, 0, 99, QStringLiteral("A"), c.aSoundFrames);
            b << addSlug(tracks.at(c.bSound + channel), 100, c.bSoundIn, c.bSoundIn + 99, QStringLiteral("B"),
                         300);
        }
        show();
        link(a);
        link(b);
        stack.clear();
        std::vector<Spans> before;
        for (TIMELINE::TrackPtr const& track : tracks)
            before.push_back(spans(*track));

        settings->editTool = Roll;
        SlugItem* const handled = itemOf(c.left ? b.first() : a.first());
        QGraphicsItem* const handle =
            c.left ? handled->leftSizer()->hotspot() : handled->rightSizer()->hotspot();
        // 2 view units a frame: the cut sits at 200.
        double const cut = 200;
        double const to = cut + 2.0 * double(c.frames);
        mouse(handle, QEvent::GraphicsSceneMousePress, cut);
        mouse(handle, QEvent::GraphicsSceneMouseMove, (cut + to) / 2);
        mouse(handle, QEvent::GraphicsSceneMouseMove, to);
        mouse(handle, QEvent::GraphicsSceneMouseRelease, to);

        unsigned long const at = static_cast<unsigned long>(100 + c.moved);
        for (TIMELINE::SlugPtr const& slug : a) {
            EXPECT_EQ(slug->Start(), 0u);
            EXPECT_EQ(slug->End(), at) << "one of A's slugs kept the old cut";
            EXPECT_EQ(slug->ClipEnd(), at - 1);
        }
        for (TIMELINE::SlugPtr const& slug : b) {
            EXPECT_EQ(slug->Start(), at) << "one of B's slugs kept the old cut";
            EXPECT_EQ(slug->End(), 200u);
            long const in = slug == b.first() ? 50 : c.bSoundIn;
            EXPECT_EQ(slug->ClipStart(), static_cast<unsigned long>(in + c.moved));
        }
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.text(0), QStringLiteral("Roll Sequence Clip"));
        stack.undo();
        for (int track = 0; track < tracks.size(); ++track)
            EXPECT_EQ(spans(*tracks.at(track)), before.at(std::size_t(track))) << "track " << track;
        for (TIMELINE::SlugPtr const& slug : b)
            EXPECT_EQ(slug->ClipStart(), static_cast<unsigned long>(slug == b.first() ? 50 : c.bSoundIn));
        stack.redo();
        for (TIMELINE::SlugPtr const& slug : a + b)
            EXPECT_TRUE(slug->End() == at || slug->Start() == at) << "the redo left a slug at the old cut";
    }
}

// Clip A on V1, A1 and A2 at 0..100, linked; clip B after it on each track, some of its slugs linked to its
// picture, some late. A drag of A's right handle under Roll moves the cut on A's slugs and on B's linked
// ones alike; B's other slugs stay whole, and limit the roll where A's sound would reach them.
TEST_F(TrackItemTrimsTest, ARollMovesOnlyTheSlugsAtTheCutAndThoseLinkedToThem)
{
    struct Case
    {
        char const* name;
        std::array<long, 3> late; // where B's slug of each track starts after 100
        std::array<bool, 3> linked;
        long frames;
        long moved; // how far A's edges move
    };
    Case const cases[] = {
        {"B's sound on A2 unlinked and 3 frames late: the roll stops at it",
         {0, 0, 3},
         {true, true, false},
         8,
         3},
        {"the roll to the left leaves that sound where it is", {0, 0, 3}, {true, true, false}, -8, -8},
        {"B's unlinked sound at the cut holds the roll", {0, 0, 0}, {true, true, false}, 8, 0},
        {"B's linked sound 3 frames late rolls along", {0, 0, 3}, {true, true, true}, 8, 8},
        {"no slug meets A's edge: A trims up to B, and nothing of B moves",
         {5, 5, 5},
         {true, true, true},
         8,
         5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        stack.clear();
        build({TrackVideo, TrackAudio, TrackAudio});
        TIMELINE::SlugList a, b, bLinked;
        for (int t = 0; t < 3; ++t) {
            a << addSlug(tracks.at(t), 0, 0, 99, QStringLiteral("A"), 300);
            b << addSlug(tracks.at(t), static_cast<unsigned long>(100 + c.late[t]), 50, 149,
                         QStringLiteral("B"), 300);
            if (c.linked[t])
                bLinked << b.last();
        }
        show();
        link(a);
        link(bLinked);
        stack.clear();
        std::vector<Spans> before;
        for (TIMELINE::TrackPtr const& track : tracks)
            before.push_back(spans(*track));

        settings->editTool = Roll;
        QGraphicsItem* const handle = itemOf(a.first())->rightSizer()->hotspot();
        double const cut = 200;
        double const to = cut + 2.0 * double(c.frames);
        mouse(handle, QEvent::GraphicsSceneMousePress, cut);
        mouse(handle, QEvent::GraphicsSceneMouseMove, to);
        mouse(handle, QEvent::GraphicsSceneMouseRelease, to);

        for (TIMELINE::SlugPtr const& slug : a)
            EXPECT_EQ(slug->End(), static_cast<unsigned long>(100 + c.moved)) << "A's slugs moved apart";
        bool const rolled = c.late.front() == 0;
        for (int t = 0; t < 3; ++t) {
            SCOPED_TRACE("B's slug on track " + std::to_string(t));
            long const shift = rolled && c.linked[t] ? c.moved : 0;
            EXPECT_EQ(b.at(t)->Start(), static_cast<unsigned long>(100 + c.late[t] + shift));
            EXPECT_EQ(b.at(t)->ClipStart(), static_cast<unsigned long>(50 + shift));
            EXPECT_EQ(b.at(t)->End(), static_cast<unsigned long>(200 + c.late[t]));
        }
        if (c.moved == 0) {
            EXPECT_EQ(stack.count(), 0);
            continue;
        }
        ASSERT_EQ(stack.count(), 1);
        stack.undo();
        for (int t = 0; t < tracks.size(); ++t)
            EXPECT_EQ(spans(*tracks.at(t)), before.at(std::size_t(t))) << "track " << t;
    }
}

TEST_F(TrackItemTrimsTest, RippleMovesUnlinkedTracksButALockedTrackTakesNoPart)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 99, QStringLiteral("A"), 300);
    addSlug(tracks.at(1), 150, 0, 49, QStringLiteral("X"));
    show();
    settings->editTool = Ripple;
    trim(a, false, 109);
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{160, 210}}));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.command(0)->childCount(), 2);
    stack.undo();
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{150, 200}}));

    for (int tool : {Select, Roll, Ripple}) {
        SCOPED_TRACE(tool);
        settings->editTool = tool;
        tracks.at(1)->lockTrackToggled(true);
        itemOf(a)->beginTrimGroupWrapper(false);
        EXPECT_EQ(band(1)->trimContext(), nullptr);
        itemOf(a)->trimRight(119);
        itemOf(a)->endTrimGroupWrapper();
        EXPECT_EQ(spans(*tracks.at(1)), (Spans{{150, 200}}));
        EXPECT_EQ(stack.command(stack.index() - 1)->childCount(), 1);
        stack.undo();
    }
}

TEST_F(TrackItemTrimsTest, RippleOfALeftEdgeStopsAtTheRoomOfAnotherTrack)
{
    // Another track has a slug crossing the edit frame 3 frames after the run before it.
    TIMELINE::SlugPtr const first = addSlug(tracks.at(0), 0, 0, 49, QStringLiteral("F"));
    TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 50, 100, 199, QStringLiteral("B"), 300);
    addSlug(tracks.at(1), 0, 0, 29, QStringLiteral("R"));
    addSlug(tracks.at(1), 33, 0, 99, QStringLiteral("X"));
    show();
    settings->editTool = Ripple;
    trim(b, true, 150);
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{3, 53}, {53, 150}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{3, 33}, {33, 133}}));
    (void)first;
}

// The model leaves a slug outside its group's list when the group is dissolved; its handles still work.
TEST_F(TrackItemTrimsTest, ASlugMissingFromItsGroupListStillTrims)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 99);
    show();
    a->setEmptySlugGroup();
    ASSERT_FALSE(a->getSlugGroup()->slugExistsInGroup(a));
    for (int tool : {Select, Roll, Ripple}) {
        SCOPED_TRACE(tool);
        settings->editTool = tool;
        trim(a, false, 79);
        EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 80}}));
        stack.undo();
        EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 100}}));
    }
}

TEST_F(TrackItemTrimsTest, SnappingPullsTheEdgeOntoNearEdgesAndTheScrubber)
{
    struct Case
    {
        char const* name;
        unsigned long otherEnd; // of the slug on the audio track, from 0
        unsigned long scrubber;
        long in; // the requested in-point of B, at 2 pixels per frame
        unsigned long start;
        bool line; // the snap line showed at the new start
    };
    Case const cases[] = {
        {"4 view units from an end: taken", 107, 400, 55, 107, true},
        {"10 view units: not taken", 110, 400, 55, 105, false},
        {"exactly on a candidate: stays", 105, 400, 55, 105, true},
        {"the scrubber is a candidate", 300, 109, 55, 109, true},
        {"not on the last frame of another slug", 110, 109, 55, 105, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        stack.clear();
        build({TrackVideo, TrackAudio});
        TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 100, 50, 149, QStringLiteral("B"), 300);
        addSlug(tracks.at(1), 0, 0, long(c.otherEnd) - 1, QStringLiteral("O"));
        show();
        settings->snappingEnabled = true;
        for (TrackItem* track : v->getTrackItems())
            track->setScrubberFramePos(c.scrubber);
        std::vector<nframe_t> snapLine;
        QObject::connect(band(0), &TrackItem::drawSnapLineSig,
                         [&](nframe_t frame) { snapLine.push_back(frame); });
        trim(b, true, c.in);
        EXPECT_EQ(b->Start(), c.start);
        EXPECT_EQ(b->End(), 200u);
        ASSERT_FALSE(snapLine.empty());
        EXPECT_EQ(snapLine.back(), 0); // the end of a gesture hides it
        bool const shown = std::find(snapLine.begin(), snapLine.end(), nframe_t(c.start)) != snapLine.end();
        EXPECT_EQ(shown, c.line);
    }
    settings->snappingEnabled = false;
}

TEST_F(TrackItemTrimsTest, HandleKeysAndMouseGesturesAreOneUndoStepEach)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 10, 99, QStringLiteral("A"), 100);
    show();
    settings->editTool = Select;
    SlugItem* const item = itemOf(a);
    QGraphicsItem* const right = item->rightSizer()->hotspot();
    QGraphicsItem* const left = item->leftSizer()->hotspot();

    // "]" at the last source frame, and "<" at frame 0, change nothing: no step.
    QKeyEvent more(QEvent::KeyPress, Qt::Key_BracketRight, Qt::NoModifier, QStringLiteral("]"));
    v->scene()->sendEvent(right, &more);
    EXPECT_EQ(a->ClipEnd(), 99u);
    EXPECT_EQ(stack.count(), 0);
    QKeyEvent less(QEvent::KeyPress, Qt::Key_Less, Qt::NoModifier, QStringLiteral("<"));
    v->scene()->sendEvent(left, &less);
    EXPECT_EQ(a->ClipStart(), 10u); // a slug at frame 0 cannot grow at its left edge
    EXPECT_EQ(a->Start(), 0u);
    EXPECT_EQ(a->End(), 90u);
    EXPECT_EQ(stack.count(), 0);
    // "]" on the left edge takes a frame off: a step.
    v->scene()->sendEvent(left, &more);
    EXPECT_EQ(a->ClipStart(), 11u);
    EXPECT_EQ(a->Start(), 1u);
    EXPECT_EQ(stack.count(), 1);

    // A press and release in place is a click: no step.
    mouse(right, QEvent::GraphicsSceneMousePress, 180, Qt::NoModifier);
    mouse(right, QEvent::GraphicsSceneMouseRelease, 180, Qt::NoModifier);
    EXPECT_EQ(stack.count(), 1);
    // A drag of the right handle 40 view units left: 20 frames.
    mouse(right, QEvent::GraphicsSceneMousePress, 180, Qt::NoModifier);
    mouse(right, QEvent::GraphicsSceneMouseMove, 150, Qt::NoModifier);
    mouse(right, QEvent::GraphicsSceneMouseMove, 140, Qt::NoModifier);
    mouse(right, QEvent::GraphicsSceneMouseRelease, 140, Qt::NoModifier);
    EXPECT_EQ(a->ClipEnd(), 79u);
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.text(1), QStringLiteral("Trim Sequence Clip"));

    // With Alt the press starts no gesture, and the release closes none.
    mouse(right, QEvent::GraphicsSceneMousePress, 140, Qt::AltModifier);
    EXPECT_EQ(band(0)->trimContext(), nullptr);
    mouse(right, QEvent::GraphicsSceneMouseRelease, 140, Qt::AltModifier);
    EXPECT_EQ(a->ClipEnd(), 79u);
    EXPECT_EQ(stack.count(), 2);

    stack.undo();
    EXPECT_EQ(a->ClipEnd(), 99u);
    stack.undo();
    EXPECT_EQ(a->ClipStart(), 10u);
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 90}}));
}

// A narrow slug is all handles: a click on it, wherever it lands, selects it as a click on a wide slug does,
// and Delete then takes it out; a drag of its handle still trims.
TEST_F(TrackItemTrimsTest, AClickOnANarrowSlugSelectsItSoDeleteRemovesIt)
{
    settings->editTool = Select;
    struct Case
    {
        unsigned long frames; // 2 view pixels a frame
        double at;            // where across the slug the click lands, 0 to 1
    };
    for (Case const c :
         {Case{3, 0.5}, Case{4, 0.5}, Case{4, 0.1}, Case{5, 0.5}, Case{5, 0.9}, Case{20, 0.5}}) {
        SCOPED_TRACE(std::to_string(c.frames * 2) + " px at " + std::to_string(c.at));
        build({TrackVideo, TrackAudio});
        settings->snappingEnabled = false;
        addSlug(tracks.at(0), 0, 0, 9, QStringLiteral("A"), 100);
        TIMELINE::SlugPtr const narrow =
            addSlug(tracks.at(0), 10, 0, long(c.frames) - 1, QStringLiteral("B"), 100);
        addSlug(tracks.at(0), 10 + c.frames, 0, 9, QStringLiteral("C"), 100);
        show();
        SlugItem* const item = itemOf(narrow);
        itemOf(tracks.at(0)->getSlugs().first())->setSelected(true);
        int const steps = stack.count();
        QRectF const rect = item->sceneBoundingRect();
        QPoint const where = v->mapFromScene(QPointF(rect.left() + c.at * rect.width(), rect.center().y()));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, where);
        EXPECT_TRUE(item->isSelected());
        EXPECT_EQ(v->scene()->selectedItems().size(), 1);
        EXPECT_EQ(stack.count(), steps) << "a click trims nothing";
        QTest::keyClick(v.get(), Qt::Key_Delete);
        EXPECT_EQ(tracks.at(0)->getSlugs().size(), 2);
        EXPECT_FALSE(tracks.at(0)->getSlugs().contains(narrow));
    }
}

TEST_F(TrackItemTrimsTest, LockedTrackItemsTrimNothing)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 99);
    show();
    tracks.at(0)->lockTrackToggled(true);
    trim(a, false, 49);
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 100}}));
    EXPECT_EQ(band(0)->trimContext(), nullptr);
}

} // namespace
