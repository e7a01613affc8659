/*
 * Sends synthetic drag-and-drop events, and some direct drop, delete and reload calls, to the rows
 * of a timeline view, then checks slug spans, placeholders, undo steps, logs and sidecar files. A
 * test builds tracks, shows the view, packs clips or slugs into mime data and sends enter, move
 * and drop to the scene, which passes them on to the row under the pointer. The tests share the
 * fixture's timeline, view and undo stack, so loops that run several cases rebuild or undo between
 * them. Positions assume 2 pixels per frame, and spans are half-open: a slug over frames 0 to 99
 * reads {0, 100}.
 */
#include "ui/timeline/TrackItem.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/LookMimeData.h"
#include "look/ClipLookPreset.h"
#include "look/ClipLookSettings.h"
#include "support/K7QFixture.h"
#include "support/SidecarAutoSaveOn.h"
#include "time/TimeCode.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/SlugGroup.h"
#include "timeline/TrackPlaceholder.h"
#include "ui/timeline/DraggableSlugButton.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineSlugMimeData.h"
#include "ui/timeline/TrackPlaceholderItem.h"
#include "ui/tools/markers/MarkerListModel.h"
#include "ui/widgets/TovaMessageBox.h"

#include "TimelineUiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsSceneDragDropEvent>
#include <QScrollBar>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <functional>

using pellix::test::spans;
using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;
using Spans = std::vector<std::pair<unsigned long, unsigned long>>;

namespace {

using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

// The warnings of the drop, which the shared sink leaves out.
class Warnings : public LogSink
{
public:
    void log(int level, char const* line, char const*) override
    {
        // The lock covers both the push here and the count below, so a line logged from another
        // thread cannot change the vector while a test reads it.
        std::lock_guard<std::mutex> const lock(m_mutex);
        std::string text = line;
        // Trailing line breaks go first because count() compares whole lines; with one left on, no
        // expected text would match.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (level == 4)
            m_lines.push_back(text);
    }
    void flush() override {}
    bool has(std::string const& line) { return count(line) > 0; }
    long count(std::string const& line)
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return std::count(m_lines.begin(), m_lines.end(), line);
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Fixture that plays the part of the view during a drag. The base class supplies the timeline,
// tracks, view and undo stack; this one adds the event plumbing, the clip and mime data builders
// and a sink for warnings.
class TrackItemDropsTest : public TimelineEditTest
{
protected:
    void SetUp() override
    {
        // With snapping on, a nearby edge, the scrubber or frame 0 could pull a drop away from the
        // pointer's frame, and the exact spans below would not hold. The snapping test turns it on
        // for itself.
        settings->snappingEnabled = false;
        Logger::Instance().addSink(warnings);
    }
    void show() { TimelineEditTest::show(900, 400); }

    // The scene point of `frame` on track `i`, `y` down from the top of its band.
    QPointF at(int i, double frame, double y) const { return band(i)->pos() + QPointF(frame * 2.0, y); }
    // Three quarters down lies below the insert zone, which ends at one third, so a drop here
    // overwrites unless Alt is held.
    QPointF middle(int i, double frame) const { return at(i, frame, band(i)->height() * 0.75); }

    // A drag event as the scene gets it from the view; answers whether the scene accepted it.
    bool send(QEvent::Type type, QMimeData const* data, QPointF const& pos,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QGraphicsSceneDragDropEvent event(type);
        event.setScenePos(pos);
        // Derived from the scene point through the view, so that the scene and screen positions
        // name the same spot.
        event.setScreenPos(v->viewport()->mapToGlobal(v->mapFromScene(pos)));
        event.setMimeData(data);
        event.setModifiers(modifiers);
        event.setButtons(Qt::LeftButton);
        event.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
        event.setProposedAction(Qt::MoveAction);
        event.setDropAction(Qt::MoveAction);
        event.setWidget(v->viewport());
        // Events start out accepted. Clearing the flag means that a true result comes from a
        // handler that took the event, not from the default.
        event.setAccepted(false);
        QApplication::sendEvent(v->scene(), &event);
        return event.isAccepted();
    }
    // The view's enter and its first move, which the scene turns into the item's enter and move.
    bool enter(QMimeData const* data, QPointF const& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The answer to the enter is discarded; the result is that of the move, by which time the
        // item under the pointer has had its say.
        send(QEvent::GraphicsSceneDragEnter, data, pos, modifiers);
        return send(QEvent::GraphicsSceneDragMove, data, pos, modifiers);
    }
    // Enter and a drop at the same point, as a short drag does.
    bool dragAndDrop(QMimeData const* data, QPointF const& pos,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The drop is sent even if the enter was refused, and the result is the drop's alone. A
        // test that cares about the enter calls enter() itself.
        enter(data, pos, modifiers);
        return send(QEvent::GraphicsSceneDrop, data, pos, modifiers);
    }
    // Walks the timeline's own track list, not the fixture's copy, so tracks that a drop has added
    // are counted too.
    int placeholderCount() const
    {
        int count = 0;
        for (TIMELINE::TrackPtr const& track : timeline->getTracks())
            count += track->getPlaceholders().size();
        return count;
    }
    // A test clip of the given length. The tests here pass type 4 for clips that go on audio
    // tracks and leave the default 2 for those with a picture; channels is the number of sound
    // channels, so 2 asks for two audio rows.
    static boost::shared_ptr<LabelledTestClip> clip(long frames, QString const& name, int type = 2,
                                                    unsigned long channels = 0)
    {
        boost::shared_ptr<LabelledTestClip> const result(new LabelledTestClip(frames, name, type));
        result->channels = channels;
        return result;
    }
    // Wraps each clip in a LazyClip, in the order given, which is also the order they land in. The
    // caller owns the returned object, and the tests hand it straight to a smart pointer.
    static ClipMimeData* clipsData(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
    {
        ClipMimeData* const data = new ClipMimeData;
        QList<LazyClipPtr> lazies;
        for (boost::shared_ptr<TOVA::Clip> const& c : clips)
            lazies.append(boost::make_shared<TOVA::LazyClip>(c, 0));
        data->setClips(lazies);
        return data;
    }
    bool logged(std::string const& line)
    {
        // The qualified name is needed: this overload hides the base class's logged(), which
        // returns all the lines. The match is on the whole line, not on a part of it.
        std::vector<std::string> const lines = TimelineUiTest::logged();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    boost::shared_ptr<Warnings> warnings = boost::make_shared<Warnings>();
};

TEST_F(TrackItemDropsTest, TheInsertZoneIsTheTopThirdAndAltInsertsAnywhere)
{
    struct Case
    {
        char const* name;
        double y; // in track heights
        Qt::KeyboardModifiers modifiers;
        char const* guide;
        // Spans expected on the video track after the drop. An insert at frame 50 splits the slug
        // {0, 100} and pushes its second half to {100, 150}; an overwrite replaces that half and
        // the end stays at 100.
        Spans after;
    };
    Case const cases[] = {
        {"at one third: insert", 1.0 / 3.0, Qt::NoModifier, "- Insert", {{0, 50}, {50, 100}, {100, 150}}},
        {"just below: overwrite", 0.36, Qt::NoModifier, "- Overwrite", {{0, 50}, {50, 100}}},
        {"below with Alt: insert", 0.9, Qt::AltModifier, "- Insert", {{0, 50}, {50, 100}, {100, 150}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves no steps of the previous case behind, so the count of 1 checked below is this
        // case's drop.
        stack.clear();
        build({TrackVideo, TrackAudio});
        addSlug(tracks.at(0), 0, 0, 99);
        show();
        QString guide;
        // Keeps the last text that was not empty, so clearing the status when the drag ends does
        // not wipe out the guide being checked.
        tracks.at(0)->dragStatusText.connect([&](QString text) {
            if (!text.isEmpty())
                guide = text;
        });
        std::unique_ptr<ClipMimeData> const data(clipsData({clip(50, QStringLiteral("B"))}));
        // The quarter frame puts the pointer at 100.5 pixels, inside frame 50 and off its edge, so
        // a small rounding error in the mapping cannot tip it into frame 49. The other tests add
        // .25 for the same reason.
        QPointF const pos = at(0, 50.25, band(0)->height() * c.y);
        EXPECT_TRUE(dragAndDrop(data.get(), pos, c.modifiers));
        EXPECT_EQ(guide, QString::fromLatin1(c.guide));
        EXPECT_EQ(spans(*tracks.at(0)), c.after);
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.text(0), QStringLiteral("Drop clips onto timeline"));
        EXPECT_EQ(placeholderCount(), 0);
        EXPECT_TRUE(band(0)->placeholderItems().isEmpty());
        // One undo has to join the split slug again as well as remove the dropped clip.
        stack.undo();
        EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 100}}));
    }
}

TEST_F(TrackItemDropsTest, PlaceholdersFollowTheDragAndLeaveWithIt)
{
    build({TrackVideo, TrackAudio, TrackAudio});
    show();
    // The clips are laid end to end: dropped at frame 10, the 40-frame stereo clip takes 10 to 50
    // and the 30-frame clip starts at 50. The second has no channels, so each audio track gets one
    // placeholder and not two.
    std::unique_ptr<ClipMimeData> const data(
        clipsData({clip(40, QStringLiteral("A"), 2, 2), clip(30, QStringLiteral("B"))}));
    ASSERT_TRUE(enter(data.get(), middle(0, 10.25)));
    // A video placeholder per clip on this track, the stereo clip's rows on the audio tracks.
    ASSERT_EQ(tracks.at(0)->getPlaceholders().size(), 2);
    EXPECT_EQ(tracks.at(1)->getPlaceholders().size(), 1);
    EXPECT_EQ(tracks.at(2)->getPlaceholders().size(), 1);
    EXPECT_EQ(tracks.at(0)->getPlaceholders().at(1)->Start(), 50);
    ASSERT_EQ(band(0)->placeholderItems().size(), 2);
    // At 2 pixels per frame, start 50 gives x = 100 and 30 frames give a width of 60; the item
    // fills the height of the row.
    EXPECT_EQ(band(0)->placeholderItems().at(1)->rect(), QRectF(100, 0, 60, band(0)->height()));
    EXPECT_TRUE(band(0)->zoneLine()->isVisible());

    // The same placeholders are expected to move, not new ones to pile up: 30 + 40 puts the second
    // at 70, which is x = 140.
    send(QEvent::GraphicsSceneDragMove, data.get(), middle(0, 30.25));
    EXPECT_EQ(tracks.at(0)->getPlaceholders().at(1)->Start(), 70);
    EXPECT_EQ(band(0)->placeholderItems().at(1)->rect().x(), 140);
    send(QEvent::GraphicsSceneDragMove, data.get(), middle(0, 0.25));
    ASSERT_EQ(tracks.at(0)->getPlaceholders().size(), 2);
    EXPECT_EQ(tracks.at(0)->getPlaceholders().at(0)->Start(), 0);

    // A point far outside the scene's rows, as when the pointer leaves the view. Placeholders,
    // their items and the zone line must all go, and the preview must leave no undo step.
    send(QEvent::GraphicsSceneDragLeave, data.get(), QPointF(-500, -500));
    EXPECT_EQ(placeholderCount(), 0);
    EXPECT_TRUE(band(0)->placeholderItems().isEmpty());
    EXPECT_FALSE(band(0)->zoneLine()->isVisible());
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(TrackItemDropsTest, RefusedKindsAndControlChangeNothing)
{
    build({TrackVideo, TrackAudio});
    TIMELINE::SlugPtr const sound = addSlug(tracks.at(1), 0, 0, 49, QStringLiteral("S"), 100);
    show();
    struct Case
    {
        char const* name;
        int track;
        // Shared ownership lets the table hold both data made in place and audioSlugs, which is
        // filled in above.
        std::shared_ptr<QMimeData> data;
        Qt::KeyboardModifiers modifiers;
    };
    std::shared_ptr<TimelineSlugMimeData> const audioSlugs(new TimelineSlugMimeData);
    boost::shared_ptr<LabelledTestClip> const audioClip = clip(50, QStringLiteral("W"), 4);
    // Made for the drag alone and not added to the track, so the span check on the audio track
    // sees just the slug S at {0, 50}.
    TIMELINE::SlugPtr const audioSlug(new TIMELINE::Slug(audioClip, 200, 0, 49));
    audioSlugs->addSlugs({audioSlug}, tracks.at(1));
    audioSlugs->setClips({boost::make_shared<TOVA::LazyClip>(audioClip, 0)});
    Case const cases[] = {
        {"audio clips over a video track", 0,
         std::shared_ptr<QMimeData>(clipsData({clip(50, QStringLiteral("W"), 4)})), Qt::NoModifier},
        {"video clips over an audio track", 1,
         std::shared_ptr<QMimeData>(clipsData({clip(50, QStringLiteral("V"))})), Qt::NoModifier},
        {"audio slugs over a video track", 0, audioSlugs, Qt::NoModifier},
        {"Control held", 0, std::shared_ptr<QMimeData>(clipsData({clip(50, QStringLiteral("V"))})),
         Qt::ControlModifier},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The move and the drop are still sent after the refusal, to show that a drop that arrives
        // anyway makes no placeholder, no step and no change on the audio track.
        EXPECT_FALSE(enter(c.data.get(), middle(c.track, 100), c.modifiers));
        send(QEvent::GraphicsSceneDragMove, c.data.get(), middle(c.track, 100), c.modifiers);
        EXPECT_EQ(placeholderCount(), 0);
        send(QEvent::GraphicsSceneDrop, c.data.get(), middle(c.track, 100), c.modifiers);
        EXPECT_EQ(stack.count(), 0);
        EXPECT_EQ(spans(*tracks.at(1)), (Spans{{0, 50}}));
    }
    (void)sound;
}

TEST_F(TrackItemDropsTest, AMoveCarriesItsKindAcrossTracksSkipsLockedOnesAndIsOneStep)
{
    build({TrackVideo, TrackVideo, TrackVideo, TrackVideo, TrackAudio});
    TIMELINE::SlugPtr const first = addSlug(tracks.at(0), 0, 0, 49, QStringLiteral("V1"));
    TIMELINE::SlugPtr const second = addSlug(tracks.at(1), 100, 0, 49, QStringLiteral("V2"));
    boost::shared_ptr<LabelledTestClip> const sound = clip(100, QStringLiteral("S"), 4);
    // The 50 frames expected of this slug come from the clip's in and out points, 0 to 49, and not
    // from the clip's full 100 frames or the zeros passed to the slug.
    sound->setInAndOut(0, 49);
    TIMELINE::SlugPtr const audio(new TIMELINE::Slug(sound, 0, 0, 0));
    tracks.at(4)->Add({audio}, {});
    show();
    // Locked before the drag starts, since the search for a target track has to step over it.
    tracks.at(2)->lockTrackToggled(true);
    for (TIMELINE::SlugPtr const& slug : {first, second, audio})
        itemOf(slug)->setSelected(true);
    // The press tells where the slug was grabbed. A drop at frame 25 less those 5 frames puts the
    // start at 20, and the same shift of 20 applies to every selected slug: 100 becomes 120, and
    // the audio goes from 0 to 20.
    band(0)->slugPressed(itemOf(first), 10.0); // 5 frames into the slug
    std::unique_ptr<TimelineSlugMimeData> const data(band(0)->makeSlugDragData(itemOf(first)));

    // From track 1 onto track 2, 20 frames later: track 2's slugs skip the locked track 3 for track 4.
    EXPECT_TRUE(dragAndDrop(data.get(), middle(1, 25.25)));
    EXPECT_EQ(spans(*tracks.at(0)), Spans{});
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{20, 70}}));
    EXPECT_EQ(spans(*tracks.at(2)), Spans{});
    EXPECT_EQ(spans(*tracks.at(3)), (Spans{{120, 170}}));
    EXPECT_EQ(spans(*tracks.at(4)), (Spans{{20, 70}})); // the audio slug moves in time only
    // Three slugs on three tracks moved, yet one step is on the stack, so a single undo puts all
    // of them back.
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Move Clips within a Sequence"));
    EXPECT_EQ(placeholderCount(), 0);
    stack.undo();
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 50}}));
    EXPECT_EQ(spans(*tracks.at(1)), (Spans{{100, 150}}));
    EXPECT_EQ(spans(*tracks.at(4)), (Spans{{0, 50}}));
}

TEST_F(TrackItemDropsTest, AMoveBeforeFrameZeroLandsAtZero)
{
    build({TrackVideo, TrackAudio});
    TIMELINE::SlugPtr const slug = addSlug(tracks.at(0), 100, 0, 49);
    show();
    itemOf(slug)->setSelected(true);
    band(0)->slugPressed(itemOf(slug), 40.0); // 20 frames in
    std::unique_ptr<TimelineSlugMimeData> const data(band(0)->makeSlugDragData(itemOf(slug)));
    // Grabbed 20 frames in and dropped at frame 5, the slug would start at 5 - 20 = -15. The start
    // is held at 0 and the length stays 50, so nothing is cut off the front.
    EXPECT_TRUE(dragAndDrop(data.get(), middle(0, 5.25)));
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 50}}));
}

TEST_F(TrackItemDropsTest, TheNewEmptySlugIsEightySevenFramesWithItsUndoText)
{
    struct Case
    {
        double y;
        char const* text;
        Spans after;
    };
    // At 0.9 of the height the empty slug covers the first 87 of 100 frames and leaves {87, 100}.
    // At 0.1 it is in the insert zone and pushes the whole slug along to {87, 187}.
    for (Case const& c :
         {Case{0.9, "Overlay Slug", {{0, 87}, {87, 100}}},
          Case{0.1, "Insert dropped clips into sequence (Ripple Insert)", {{0, 87}, {87, 187}}}}) {
        SCOPED_TRACE(c.text);
        stack.clear();
        build({TrackVideo, TrackAudio});
        addSlug(tracks.at(0), 0, 0, 99);
        show();
        // What the toolbar's slug button drags.
        DraggableSlugButton const button(QStringLiteral("application/tova-timeline/placeholder-slug"));
        std::unique_ptr<QMimeData> const data(button.makeDragData());
        EXPECT_TRUE(dragAndDrop(data.get(), at(0, 0.25, band(0)->height() * c.y)));
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.text(0), QString::fromLatin1(c.text));
        EXPECT_EQ(spans(*tracks.at(0)), c.after);
        // A null clip is what marks the slug as empty; the first slug in time order is the one
        // just dropped.
        EXPECT_FALSE(tracks.at(0)->getSortedSlugs().front()->getClip());
    }
}

TEST_F(TrackItemDropsTest, TheSlugButtonsPictureIsTheTilePaintedOverItself)
{
    QImage const tile(QStringLiteral(":/images/timeline/slug_tile"));
    QImage const picture = DraggableSlugButton::makeDragPixmap().toImage();
    // Must hold before the loops, which read both images at the same coordinates.
    ASSERT_EQ(picture.size(), tile.size());
    // Source-over nine times: a pixel of partial cover grows more opaque, a clear one stays clear.
    bool stronger = false;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            // Painting a pixel of cover a over itself nine times gives 1 - (1 - a)^9. Half cover
            // becomes about 0.998, while 0 stays 0 and full cover stays full.
            int const once = qAlpha(tile.pixel(x, y));
            int const nine = qAlpha(picture.pixel(x, y));
            EXPECT_GE(nine, once);
            if (once == 0) {
                EXPECT_EQ(nine, 0);
            }
            // Records whether at least one partly covered pixel grew more opaque. Clear and opaque
            // pixels are left out because repeated painting cannot change them.
            stronger = stronger || (once > 0 && once < 255 && nine > once);
        }
    }
    // A tile without an alpha channel is opaque throughout, so nothing can grow stronger; one with
    // alpha must show the effect somewhere, which proves that it was painted more than once.
    EXPECT_EQ(stronger, tile.hasAlphaChannel());
}

TEST_F(TrackItemDropsTest, BinsAreFlattenedDepthFirstAndAnEmptyBinDropsNothing)
{
    build({TrackVideo, TrackAudio});
    show();
    boost::shared_ptr<TOVA::BinClip> const inner(new TOVA::BinClip(QStringLiteral("inner")));
    inner->appendClip(boost::make_shared<TOVA::LazyClip>(clip(10, QStringLiteral("B")), 0));
    boost::shared_ptr<TOVA::BinClip> const outer(new TOVA::BinClip(QStringLiteral("outer")));
    // The nested bin goes in ahead of clip C, so depth-first order gives A, then B from the inner
    // bin, then C. With lengths 5, 10 and 20 the spans run 0 to 5, 5 to 15 and 15 to 35.
    outer->appendClip(boost::make_shared<TOVA::LazyClip>(inner, 0));
    outer->appendClip(boost::make_shared<TOVA::LazyClip>(clip(20, QStringLiteral("C")), 0));
    ClipMimeData data;
    data.setClips({boost::make_shared<TOVA::LazyClip>(clip(5, QStringLiteral("A")), 0),
                   boost::make_shared<TOVA::LazyClip>(outer, 0)});
    QList<boost::shared_ptr<TOVA::Clip>> dropped;
    // The view's signal reports the clips after flattening, so the names show the order directly
    // and no bin should appear among them.
    v->clipsDroppedSig.connect([&](QList<boost::shared_ptr<TOVA::Clip>> const& clips) { dropped = clips; });
    EXPECT_TRUE(dragAndDrop(&data, middle(0, 0.25)));
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 5}, {5, 15}, {15, 35}}));
    QStringList names;
    for (boost::shared_ptr<TOVA::Clip> const& c : dropped)
        names << c->name();
    EXPECT_EQ(names, (QStringList{"A", "B", "C"}));

    ClipMimeData empty;
    empty.setClips({boost::make_shared<TOVA::LazyClip>(
        boost::shared_ptr<TOVA::BinClip>(new TOVA::BinClip(QStringLiteral("empty"))), 0)});
    // Emptied first so that the cancel message found below belongs to the empty bin and not to the
    // drop before it.
    clearLog();
    EXPECT_FALSE(dragAndDrop(&empty, middle(0, 100.25)));
    EXPECT_TRUE(logged("Drop of clips onto the timeline was canceled."));
    // The one step is that of the first drop; the empty bin added none.
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(TrackItemDropsTest, ClipsNeedingMoreAudioRowsAddTracksAsAStepOfTheirOwn)
{
    build({TrackVideo, TrackAudio});
    show();
    // Two channels need two audio rows and there is one audio track, so a track has to be added
    // before the clip can be placed.
    std::unique_ptr<ClipMimeData> const data(clipsData({clip(30, QStringLiteral("A"), 2, 2)}));
    EXPECT_TRUE(dragAndDrop(data.get(), middle(0, 0.25)));
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.text(0), QStringLiteral("Add tracks to the timeline"));
    EXPECT_EQ(stack.text(1), QStringLiteral("Drop clips onto timeline"));
    // The fixture's list dates from build() and does not hold the added track, so it is read again
    // before the third track is looked at.
    tracks = timeline->getTracks();
    ASSERT_EQ(tracks.size(), 3);
    EXPECT_EQ(tracks.at(1)->numSlugs(), 1u);
    EXPECT_EQ(tracks.at(2)->numSlugs(), 1u);
    // Takes back the clips alone. Adding the track is the step below it and would need an undo of
    // its own.
    stack.undo();
    EXPECT_EQ(spans(*tracks.at(0)), Spans{});
}

TEST_F(TrackItemDropsTest, LockedTracksAreHandledWithoutChange)
{
    build({TrackVideo, TrackAudio});
    show();
    tracks.at(0)->lockTrackToggled(true);
    std::unique_ptr<ClipMimeData> const data(clipsData({clip(30, QStringLiteral("A"))}));
    // Called directly, without events. True here means that the drop was dealt with, not that
    // something was placed: the track stays empty and no step is made.
    EXPECT_TRUE(
        band(0)->dropClips(QList<boost::shared_ptr<TOVA::Clip>>{clip(30, QStringLiteral("A"))}, 0, false));
    EXPECT_EQ(spans(*tracks.at(0)), Spans{});
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(TrackItemDropsTest, LooksAndUnknownDataMakeNoStep)
{
    build({TrackVideo, TrackAudio});
    show();
    LookMimeData look;
    look.setLook(boost::make_shared<ClipLookPreset>());
    int answers = 0;
    v->lookPresetDroppedSig.connect([&](boost::shared_ptr<ClipLookPreset> const&) {
        ++answers;
        // The handler answers false, and the success line is expected in the log all the same.
        return false;
    });
    EXPECT_TRUE(enter(&look, middle(0, 10)));
    EXPECT_EQ(placeholderCount(), 0);
    send(QEvent::GraphicsSceneDrop, &look, middle(0, 10));
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(logged("Successfully dropped a look on the timeline."));

    QMimeData unknown;
    unknown.setData(QStringLiteral("application/x-unknown"), "x");
    clearLog();
    // The drag is accepted although the track has nothing to show for this data. The problem
    // surfaces at the drop, which finds no placeholder, warns and leaves the undo stack alone.
    EXPECT_TRUE(enter(&unknown, middle(0, 10)));
    EXPECT_EQ(placeholderCount(), 0);
    send(QEvent::GraphicsSceneDrop, &unknown, middle(0, 10));
    EXPECT_TRUE(warnings->has("Attempting to drop using an invalid placeholder"));
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(TrackItemDropsTest, PlaceholdersSnapToSlugEdgesTheScrubberAndFrameZero)
{
    struct Case
    {
        char const* name;
        double frame;        // where the pointer enters
        unsigned long scrub; // the scrubber frame
        long start;          // the placeholder's start after the snap
        nframe_t line;       // the last snap line drawn
    };
    // A slug covers 100..200 on the audio track; the dragged clip is 20 frames long.
    Case const cases[] = {
        {"4 pixels from a slug end", 198.25, 1000, 200, 200},
        {"its end 4 pixels from a slug start", 78.25, 1000, 80, 100},
        {"10 pixels away", 205.25, 1000, 205, 0},
        {"onto the scrubber", 302.25, 300, 300, 300},
        {"not onto the scrubber on a slug's last frame", 197.25, 199, 200, 200},
        {"onto frame 0, which hides the line", 3.25, 1000, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        build({TrackVideo, TrackAudio});
        addSlug(tracks.at(1), 100, 0, 99, QStringLiteral("S"), 200);
        show();
        settings->snappingEnabled = true;
        // Each row keeps its own scrubber position, so all of them are told, as the view would do.
        for (TrackItem* track : v->getTrackItems())
            track->setScrubberFramePos(c.scrub);
        std::vector<nframe_t> lines;
        // Enter and move may each draw or clear the line, so every value is collected and the last
        // one is compared; 0 stands for a hidden line.
        QObject::connect(band(0), &TrackItem::drawSnapLineSig,
                         [&](nframe_t frame) { lines.push_back(frame); });
        std::unique_ptr<ClipMimeData> const data(clipsData({clip(20, QStringLiteral("A"))}));
        ASSERT_TRUE(enter(data.get(), middle(0, c.frame)));
        ASSERT_EQ(tracks.at(0)->getPlaceholders().size(), 1);
        EXPECT_EQ(tracks.at(0)->getPlaceholders().front()->Start(), c.start);
        // Calling back() on an empty vector is undefined, so the test stops here if no line was
        // signalled.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.line);
        send(QEvent::GraphicsSceneDragLeave, data.get(), QPointF(-500, -500));
        settings->snappingEnabled = false;
    }
}

// The dragged clip and the copy the drop places both keep their own rate, at which their source frames and
// time codes count; the sequence keeps its own rate, which its first clip no longer decides.
TEST_F(TrackItemDropsTest, ARawClipAndItsDroppedCopyKeepTheirRateAndTheSequenceItsOwn)
{
    pellix::test::startSharedTimelineContext();
    pellix::test::TempDir dir;
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 6));
    build({TrackVideo, TrackAudio});
    boost::shared_ptr<LabelledTestClip> const first = clip(10, QStringLiteral("F"));
    // The clip already in the sequence runs at 25 and the dragged one at 24, so a rate leaking
    // from one to the other would show in the numerators below.
    first->rate = TOVA::framerate_t{25, 1, 25.0};
    TIMELINE::SlugPtr const slug(new TIMELINE::Slug(first, 0, 0, 9));
    tracks.at(0)->Add({slug}, {});
    show();
    // Built from a path alone; the clip behind it has to be there once the drag has entered, since
    // a placeholder needs its length.
    LazyClipPtr const lazy = boost::make_shared<TOVA::LazyClip>(path, 0);
    ClipMimeData data;
    data.setClips({lazy});
    ASSERT_TRUE(enter(&data, middle(0, 20.25)));
    ASSERT_TRUE(lazy->getClip());
    EXPECT_EQ(lazy->getClip()->frame_rate_ex().numerator, 24u);
    send(QEvent::GraphicsSceneDragMove, &data, middle(0, 20.25));
    EXPECT_TRUE(send(QEvent::GraphicsSceneDrop, &data, middle(0, 20.25)));
    EXPECT_EQ(lazy->getClip()->frame_rate_ex().numerator, 24u);
    TIMELINE::SlugPtr const dropped = tracks.at(0)->findSlug(20);
    ASSERT_TRUE(dropped);
    // The slug must hold a copy. If it shared the bin's clip, the rate checks on the two would be
    // testing one object.
    ASSERT_NE(dropped->getClip(), lazy->getClip());
    EXPECT_EQ(dropped->getClip()->frame_rate_ex().numerator, 24u);
    EXPECT_EQ(dropped->getClip()->frame_rate_ex().denominator, 1u);
    TimeCode code;
    ASSERT_TRUE(dropped->getClip()->getAbsoluteTimeCode(code, 5));
    EXPECT_EQ(code.toString().toStdString(), "10:00:00:05") << "counted at the clip's own 24";
    EXPECT_EQ(timeline->ownFrameRate().numerator, 25u);
    stack.undo();
    // A numerator of 0 means that the sequence has no rate of its own, which was the state before
    // the drop.
    EXPECT_EQ(timeline->ownFrameRate().numerator, 0u) << "the drop's undo takes the rate it kept back";
    EXPECT_FALSE(tracks.at(0)->findSlug(20));
}

// A 59.94 fps clip with sound beside a 24 fps one: dropped with it in the first batch of an empty sequence,
// or alone into the sequence the 24 fps clip made, its copy keeps its 59.94 both times, it comes without its
// sound, and the warning says its sound is left out; the 24 fps clip keeps its sound.
TEST_F(TrackItemDropsTest, AClipAtAnotherRateKeepsItsRateAndLosesItsSoundAlikeInTheFirstBatchAndLater)
{
    pellix::test::startSharedTimelineContext();
    pellix::test::TempDir dir;
    k7q::ClipSpec film = pellix::test::tinySpec();
    film.clip = 1;
    film.audio = true;
    k7q::ClipSpec sport = pellix::test::tinySpec();
    sport.clip = 2;
    sport.fpsNumerator = 60000;
    sport.fpsDenominator = 1001;
    sport.audio = true;
    QString const filmPath = QString::fromStdString(pellix::test::makeK7QClip(dir.file("film"), film, 24));
    QString const sportPath = QString::fromStdString(pellix::test::makeK7QClip(dir.file("sport"), sport, 60));
    // Used for both the log line and the message box, which must carry the same text. 60000 / 1001
    // is 59.94 to two decimals.
    std::string const said =
        "The sound of " + QFileInfo(sportPath).fileName().toStdString() +
        " is left out: the clip runs at 59.94 fps and is conformed to the sequence's 24.00 fps.";
    // Runs on across both passes because the sink keeps its lines: the count must be 1 after the
    // first pass and 2 after the second.
    long expectedWarnings = 0;
    for (bool const together : {true, false}) {
        SCOPED_TRACE(together ? "in the first batch" : "later");
        build({TrackVideo, TrackAudio, TrackAudio});
        show();
        auto const filmClip = boost::make_shared<TOVA::K7QClip>(filmPath);
        auto const sportClip = boost::make_shared<TOVA::K7QClip>(sportPath);
        ASSERT_TRUE(filmClip->is_loaded());
        ASSERT_TRUE(sportClip->is_loaded());
        // Without sound in the source, finding none under the placed clip would prove nothing.
        ASSERT_GT(sportClip->audio_channel_count(), 0u);
        if (together) {
            ASSERT_TRUE(
                band(0)->dropClips(QList<boost::shared_ptr<TOVA::Clip>>{filmClip, sportClip}, 0, false));
        } else {
            ASSERT_TRUE(band(0)->dropClips(QList<boost::shared_ptr<TOVA::Clip>>{filmClip}, 0, false));
            // Dropped at frame 24, right behind the 24-frame film, so it lies where the batch drop
            // puts it and the checks below serve both passes.
            ASSERT_TRUE(band(0)->dropClips(QList<boost::shared_ptr<TOVA::Clip>>{sportClip}, 24, false));
        }
        EXPECT_EQ(timeline->getFrameRateEx().numerator, 24u);
        EXPECT_EQ(timeline->ownFrameRate().numerator, 24u) << "a sequence of mixed rates keeps its own";
        // Frame 30 is past the film, which covers 0 to 23, so it belongs to the sport clip; frame
        // 5 belongs to the film.
        TIMELINE::SlugPtr const placed = tracks.at(0)->findSlug(30);
        ASSERT_TRUE(placed);
        ASSERT_TRUE(placed->getClip());
        EXPECT_EQ(placed->getClip()->path(), sportPath);
        EXPECT_EQ(placed->getClip()->frame_rate_ex().numerator, 60000u);
        EXPECT_EQ(placed->getClip()->frame_rate_ex().denominator, 1001u);
        EXPECT_EQ(sportClip->frame_rate_ex().numerator, 60000u) << "the dropped clip itself keeps its rate";
        // The film's sound under its picture; nothing under the sport clip's, and no group beyond its
        // picture.
        for (int t = 1; t < int(timeline->getTracks().size()); ++t) {
            EXPECT_FALSE(timeline->getTracks().at(t)->findSlug(30)) << "track " << t;
            EXPECT_TRUE(timeline->getTracks().at(t)->findSlug(5)) << "track " << t;
        }
        SlugGroup* const group = placed->getSlugGroup();
        EXPECT_TRUE(!group || group->getGroupSlugList().size() == 1);
        EXPECT_EQ(warnings->count(said), ++expectedWarnings);
        // Over the view's window, once the drop has returned: one box, naming the clip.
        QList<TovaMessageBox*> boxes;
        // The box appears after dropClips has returned, so the event loop has to run until it
        // shows up, for at most 60 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                boxes = v->window()->findChildren<TovaMessageBox*>();
                return !boxes.isEmpty();
            },
            60000));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.front()->isVisible());
        EXPECT_FALSE(boxes.front()->isModal());
        EXPECT_EQ(boxes.front()->windowTitle(), QStringLiteral("Sound Left Out"));
        EXPECT_EQ(boxes.front()->text().toStdString(), said);
        // Deleted so that the next pass cannot find this box and take it for its own.
        delete boxes.front();
    }
}

TEST_F(TrackItemDropsTest, FilesAreTakenBySuffixFoldersExpandedAndOthersIgnored)
{
    pellix::test::startSharedTimelineContext();
    pellix::test::TempDir dir;
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(dir.file("one"), pellix::test::tinySpec(), 6));
    QString const folder = QString::fromStdString(dir.file("card"));
    QDir().mkpath(folder);
    pellix::test::makeK7QClip(folder.toStdString(), pellix::test::tinySpec(), 4);
    QString const notes = QString::fromStdString(dir.file("notes.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    build({TrackVideo, TrackAudio});
    show();
    QMimeData data;
    // The text file comes first and must take up no room: the 6-frame clip starts at 0, and the
    // folder's 4-frame clip follows at {6, 10}. All of it is one undo step.
    data.setUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(path), QUrl::fromLocalFile(folder)});
    EXPECT_TRUE(dragAndDrop(&data, middle(0, 0.25)));
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 6}, {6, 10}}));
    EXPECT_EQ(stack.count(), 1);
}

// Each edit a user makes, its undo and its redo leave every track's list in the order it had, so the
// marker list (built from the sequence's clips in track order, as the viewer hands them) keeps its rows.
TEST_F(TrackItemDropsTest, UndoAndRedoOfEditsKeepTheTracksOrderAndTheMarkerRows)
{
    build({TrackVideo, TrackVideo});
    TIMELINE::SlugList slugs;
    // Four slugs of 50 frames start at 0, 100, 200 and 300, leaving gaps of 50. Each clip carries
    // one marker named after it, so the marker rows MA to MD reveal the order of the clips.
    for (int i = 0; i < 4; ++i) {
        QString const name(QChar('A' + i));
        TIMELINE::SlugPtr const slug = addSlug(tracks.at(0), unsigned(100 * i), 0, 49, name);
        // The cast is unchecked and relies on addSlug giving its slugs a LabelledTestClip.
        auto* const held = static_cast<LabelledTestClip*>(slug->getClip().get());
        held->markers << MarkerFactory::makeMarker(10, 0, QStringLiteral("M") + name, {}, {});
        slugs << slug;
    }
    show();
    v->setRippleDeleteAction(&ripple);
    auto order = [this] {
        std::vector<TIMELINE::SlugList> lists;
        for (TIMELINE::TrackPtr const& track : tracks)
            lists.push_back(track->getSlugs());
        return lists;
    };
    auto rows = [this] {
        MarkerListModel model;
        model.setClipList(timeline->getAllClips());
        std::vector<std::string> names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.push_back(model.getMarkerAtRow(row)->getName().toStdString());
        return names;
    };
    // Makes the selection exactly the given slugs: the others are deselected, and an empty list
    // clears it.
    auto select = [this](TIMELINE::SlugList const& chosen) {
        for (TrackItem* track : v->getTrackItems())
            for (SlugItem* item : track->slugItems())
                item->setSelected(chosen.contains(item->getSlug()));
    };
    // A drag of the slug from five frames into it, dropped on track `to` so that it starts at `start`.
    auto move = [this, &select](TIMELINE::SlugPtr const& slug, int to, long start) {
        select({slug});
        band(0)->slugPressed(itemOf(slug), 10.0);
        std::unique_ptr<TimelineSlugMimeData> const data(band(0)->makeSlugDragData(itemOf(slug)));
        EXPECT_TRUE(dragAndDrop(data.get(), middle(to, double(start) + 5.25)));
    };
    struct Edit
    {
        char const* name;
        std::function<void()> make;
        std::vector<std::string> rowsAfter;
    };
    // Each edit starts from the same four slugs. In the last one B lands on 200 to 250 and wipes
    // out C, and its row comes after MD although B now lies before D in time: rows follow the
    // stored order, not the start frames.
    std::vector<Edit> const edits{
        {"delete",
         [&] {
             select({slugs[1]});
             v->setFocus();
             QTest::keyClick(v->viewport(), Qt::Key_Delete);
         },
         {"MA", "MC", "MD"}},
        {"delete two apart",
         [&] {
             select({slugs[0], slugs[2]});
             v->setFocus();
             QTest::keyClick(v->viewport(), Qt::Key_Delete);
         },
         {"MB", "MD"}},
        {"ripple delete",
         [&] {
             select({slugs[1]});
             v->rippleDeleteSelected();
         },
         {"MA", "MC", "MD"}},
        {"move to the other track", [&] { move(slugs[1], 1, 100); }, {"MA", "MC", "MD", "MB"}},
        {"move over a neighbour", [&] { move(slugs[1], 0, 200); }, {"MA", "MD", "MB"}},
    };
    std::vector<TIMELINE::SlugList> const before = order();
    std::vector<std::string> const rowsBefore = rows();
    ASSERT_EQ(rowsBefore, (std::vector<std::string>{"MA", "MB", "MC", "MD"}));
    for (Edit const& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.make();
        // One step per edit is what lets the single undo and redo below cover the whole of it.
        ASSERT_EQ(stack.count(), 1);
        // Recorded before the undo, so that the redo can be compared with what the edit itself
        // left.
        std::vector<TIMELINE::SlugList> const after = order();
        EXPECT_EQ(rows(), edit.rowsAfter);
        stack.undo();
        EXPECT_EQ(order(), before);
        EXPECT_EQ(rows(), rowsBefore);
        stack.redo();
        EXPECT_EQ(order(), after);
        EXPECT_EQ(rows(), edit.rowsAfter);
        stack.undo();
        EXPECT_EQ(order(), before);
        EXPECT_EQ(band(0)->slugItems().size(), 4);
        // The undo has already restored the tracks; this drops the step left for redo, so the next
        // edit again counts as 1.
        stack.clear();
        select({});
    }
}

} // namespace

// A clip dropped from the bin becomes a slug of its own: a grade or a trim given to the slug, before and
// after its Reload VMK, writes nothing beside the media, while Reload VMK still gives it the camera clip's
// look. The bin's clip goes on writing the camera clip's sidecar.
TEST_F(TrackItemDropsTest, ADroppedOrReloadedSlugWritesNothingBesideItsMedia)
{
    pellix::test::startSharedTimelineContext();
    // Has to live to the end of the test, since the sidecar writes being checked depend on
    // automatic saving being on.
    pellix::test::SidecarAutoSaveOn const autoSave;
    AutoSaveVmkManager* const manager = autoSave.manager();
    pellix::test::TempDir dir;
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 12));
    build({TrackVideo, TrackAudio});
    show();
    LazyClipPtr const lazy = boost::make_shared<TOVA::LazyClip>(path, 0);
    boost::shared_ptr<TOVA::Clip> const binClip = lazy->getClip();
    ASSERT_TRUE(binClip && binClip->is_loaded() && manager->isRegistered(binClip));
    binClip->getLookSettings()->ExposureAdjust().set(0.5f);
    binClip->colorCorrectionChanged();
    // Writes the queued changes now, so the file can be read at once without waiting for the
    // automatic save.
    autoSave.saveWhatIsQueued();
    QString const sidecar = binClip->getVmkPath(QString());
    auto const bytesOf = [&sidecar] {
        QFile file(sidecar);
        // A file that cannot be opened reads as empty bytes, which then fails the check for the
        // exposure entry.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QByteArray const written = bytesOf();
    ASSERT_TRUE(written.contains("exposure")) << written.toStdString();

    ClipMimeData data;
    data.setClips({lazy});
    ASSERT_TRUE(dragAndDrop(&data, middle(0, 0.25)));
    TIMELINE::SlugPtr const slug = tracks.at(0)->findSlug(0);
    ASSERT_TRUE(slug && slug->getClip() && slug->getClip() != binClip);
    // Grades and trims the slug's clip, flushes the save queue and expects the sidecar to be byte
    // for byte what the bin's clip wrote. The clip is fetched anew on each call because a reload
    // may have given the slug another one.
    auto const gradeAndTrim = [&](float exposure) {
        boost::shared_ptr<TOVA::Clip> const clip = slug->getClip();
        EXPECT_FALSE(manager->isRegistered(clip));
        clip->getLookSettings()->ExposureAdjust().set(exposure);
        clip->colorCorrectionChanged();
        clip->setInAndOut(3, 8);
        clip->boundsChanged();
        autoSave.saveWhatIsQueued();
        EXPECT_TRUE(bytesOf() == written) << bytesOf().toStdString();
    };
    gradeAndTrim(1.5f);
    itemOf(slug)->setSelected(true);
    v->reloadVmk();
    ASSERT_EQ(stack.text(stack.count() - 1), QStringLiteral("Reload VMK"));
    // The slug stood at 1.5 before the reload; 0.5 is the value the bin's clip saved, so the look
    // came from the sidecar.
    EXPECT_FLOAT_EQ(slug->getClip()->getLookSettings()->ExposureAdjust().get(), 0.5f);
    // Repeated after the reload, which must not leave the slug's clip registered for saving. 2.0
    // differs from the values used so far, so a stray write would change the file.
    gradeAndTrim(2.0f);

    binClip->getLookSettings()->ExposureAdjust().set(0.75f);
    binClip->colorCorrectionChanged();
    autoSave.saveWhatIsQueued();
    // Makes a clip from the path again, as reopening the media would. 0.75 has not been used
    // before, so a sidecar that had stopped being updated would still give 0.5 here.
    boost::shared_ptr<TOVA::Clip> const reread = ClipFactory::clip(path, 0);
    EXPECT_FLOAT_EQ(reread->getLookSettings()->ExposureAdjust().get(), 0.75f);
}
