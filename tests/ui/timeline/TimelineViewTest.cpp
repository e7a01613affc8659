/*
 * Tests the timeline view on sequences built for each case: its zoom table and sliders, the
 * placing of tracks and slugs, the play-head, snapping, and input by key, wheel and mouse. The
 * usual way to an exact scale is scaleTrackWidth() followed by doZoomX(), which lays the scene out
 * within the call, so positions can be read without waiting for a timer. Work that the view leaves
 * to the event loop is awaited with qWaitFor(). The zoom and height sliders come from outside the
 * view, so what a view writes to them is checked as well.
 */
#include "ui/timeline/TimelineView.h"

#include "frames/FrameRequest.h"
#include "ui/timeline/RulerItem.h"
#include "ui/timeline/ScrubberItem.h"
#include "ui/timeline/TrackItem.h"

#include "TimelineUiTestSupport.h"

#include <QAction>
#include <QGraphicsLineItem>
#include <QScrollBar>
#include <QSignalSpy>

#include <cmath>

using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;

namespace {

class TimelineViewTest : public TimelineUiTest
{
protected:
    // One video track with a slug of `frames` frames at 0.
    boost::shared_ptr<TIMELINE::TimeLine_Core> oneSlug(long frames)
    {
        auto const timeline = sequence({TrackVideo});
        // The out point is inclusive, so frames - 1 makes the slug exactly `frames` long: 500
        // gives the range 0 to 499 and an end at frame 500. The zoom tests work out their fit
        // scale from this length.
        addSlug(timeline->getTracks().first(), 0, 0, frames - 1, QStringLiteral("A001"), frames + 10);
        return timeline;
    }

    static int scroll(TimelineView& view) { return view.horizontalScrollBar()->value(); }
};

// Rebuilds the expected table by hand and compares it whole. With 1000 pixels and 500 frames the
// fit is 2.0 pixels per frame, the levels below it are 1.333 and 0.889, and those above climb
// towards 10 by a factor of about 1.0327.
TEST_F(TimelineViewTest, TheZoomTableFitsTheSequenceInSinglePrecision)
{
    auto const timeline = oneSlug(500);
    std::unique_ptr<TimelineView> v = view(timeline, 1000);
    int const width = v->viewport()->width();
    ASSERT_EQ(width, 1000);
    // The levels as the refit computes them: fit and its two reductions, then a float step per level.
    double const fit = width / 500.0;
    // Where the fit is already above 10 the top is one more than the fit, so that a short sequence
    // still gets rising levels: a fit of 12 gives a top of 13.
    double const top = fit > 10.0 ? fit + 1.0 : 10.0;
    // The exponent 0.02 is one fiftieth, so fifty equal steps lead from the fit to the top. The
    // loop below multiplies in float, level by level, because the maps are compared for exact
    // equality and a separate pow() for each level could round differently.
    float const step = float(std::pow(top / fit, 0.02));
    QMap<int, float> expected;
    expected[-2] = float(fit / 1.5 / 1.5);
    expected[-1] = float(fit / 1.5);
    expected[0] = float(fit);
    float value = float(fit);
    for (int level = 1; level <= 49; ++level)
        expected[level] = value *= step;
    // The view started at 1 pixel per frame: the nearest level takes that scale exactly.
    int nearest = -2;
    // The strict comparison keeps the lower level on a tie. Here level -2 is 0.111 away from 1.0
    // and level -1 is 0.333 away, so the search stays at -2 and that entry becomes 1.0.
    for (int level = -2; level <= 49; ++level) {
        if (std::fabs(expected[level] - 1.0) < std::fabs(expected[nearest] - 1.0))
            nearest = level;
    }
    expected[nearest] = 1.0f;
    EXPECT_EQ(v->zoomTable(), expected);
    EXPECT_EQ(v->zoomLevel(), nearest);
    EXPECT_EQ(zoomSlider.minimum(), -2);
    EXPECT_EQ(zoomSlider.maximum(), 49);
    EXPECT_EQ(zoomSlider.value(), nearest);
    // Level 49 stands at about 9.683, and one more factor brings it to 10. The tolerance takes up
    // the float rounding gathered over the multiplications.
    EXPECT_NEAR(double(expected[49] * step), top, 1e-4); // a 50th step would reach the top
}

TEST_F(TimelineViewTest, AnEmptySequenceFitsAsTwoFrames)
{
    std::unique_ptr<TimelineView> v = view(sequence({TrackVideo}), 800);
    // Counting two frames avoids a division by zero: a viewport of 800 pixels gives 400 pixels per
    // frame. The starting scale of 1.0 goes into the nearest level, -2 at about 177.8, and so
    // leaves level 0 untouched.
    EXPECT_EQ(v->zoomTable().value(0), float(v->viewport()->width() / 2.0));
    // A view without width still fits at a positive scale.
    std::unique_ptr<TimelineView> narrow = view(oneSlug(400), 0);
    ASSERT_EQ(narrow->viewport()->width(), 0);
    // A width of zero counts as one pixel, which gives 0.0025 for 400 frames. The other levels are
    // multiples of the fit, so no factor could lift them from a fit of zero.
    EXPECT_EQ(narrow->zoomTable().value(0), float(1.0 / 400));
    EXPECT_GT(narrow->zoomTable().value(-2), 0.0f);
}

TEST_F(TimelineViewTest, ZoomStepsStopAtTheEndsOfTheTable)
{
    std::unique_ptr<TimelineView> v = view(oneSlug(500));
    v->zoom(49);
    // zoom() is called directly, so the slider is put at the same level by hand. The step that
    // follows is then checked against level, scale and slider together.
    zoomSlider.setValue(49);
    double const scale = v->scale().getScale();
    v->zoomInOnScrubber();
    EXPECT_EQ(v->zoomLevel(), 49);
    EXPECT_EQ(v->scale().getScale(), scale);
    EXPECT_EQ(zoomSlider.value(), 49);

    v->zoom(-2);
    zoomSlider.setValue(-2);
    v->zoomOutOnScrubber();
    EXPECT_EQ(v->zoomLevel(), -2);
    EXPECT_EQ(v->scale().getScale(), double(v->zoomTable().value(-2)));
    EXPECT_EQ(zoomSlider.value(), -2);

    // A refused step must not leave the view stuck: the next one the other way moves by exactly
    // one level.
    v->zoomInOnScrubber();
    EXPECT_EQ(v->zoomLevel(), -1);
    EXPECT_EQ(zoomSlider.value(), -1);
    EXPECT_EQ(v->scale().getScale(), double(v->zoomTable().value(-1)));
}

TEST_F(TimelineViewTest, ALevelTheTableDoesNotHoldIsIgnored)
{
    // Before the first refit the table is empty: the slider's first range reaches 50.
    TimelineView fresh(settings, nullptr, &zoomSlider, &heightSlider);
    // This view does not come from the fixture's view() helper, whose views arrive with a filled
    // table, as the second half of the test shows. Level 0 and scale 1.0 are the state before a
    // refit, and a step needs an entry for its target level, so nothing moves.
    fresh.setTimeLine(oneSlug(100));
    for (int level : {-2, 0, 1, 50}) {
        fresh.zoom(level);
        EXPECT_EQ(fresh.scale().getScale(), 1.0) << level;
    }
    fresh.zoomInOnScrubber();
    EXPECT_EQ(fresh.zoomLevel(), 0);
    EXPECT_TRUE(fresh.zoomTable().isEmpty());

    std::unique_ptr<TimelineView> v = view(oneSlug(100));
    v->zoom(3);
    double const scale = v->scale().getScale();
    // The table runs from -2 to 49, so these levels lie just beyond its ends. They have to be
    // refused and not merely looked up, since QMap::value() gives 0 for a missing key and the
    // scale would collapse.
    for (int level : {50, 51, -3}) {
        v->zoom(level);
        EXPECT_EQ(v->scale().getScale(), scale) << level;
        EXPECT_EQ(v->zoomLevel(), 3);
    }
    EXPECT_GT(scale, 0.0);
}

TEST_F(TimelineViewTest, AHiddenViewKeepsItsLevelAndSlidersAtARefit)
{
    std::unique_ptr<TimelineView> v = view(oneSlug(500));
    v->zoom(10);
    zoomSlider.setValue(10);
    heightSlider.setValue(7);
    v->hide();
    // The scale changes without a level to match it, and the refit then runs while the view is
    // hidden. The table is rebuilt around 3.3, but the level and both sliders keep their values,
    // so a view out of sight does not overwrite what the sliders show.
    v->scaleTrackWidth(3.3);
    v->doUpdateZoomSlider();
    EXPECT_EQ(v->zoomLevel(), 10);
    EXPECT_EQ(zoomSlider.value(), 10);
    EXPECT_EQ(heightSlider.value(), 7);
    // The table still holds the present scale exactly.
    EXPECT_TRUE(v->zoomTable().values().contains(3.3f));

    v->show();
    v->doUpdateZoomSlider();
    // Once the view is shown, the same refit moves the level to the entry that holds 3.3 and
    // writes both sliders. The check uses 3.3f because the table stores floats, and float(3.3)
    // does not equal the double 3.3.
    EXPECT_EQ(v->zoomTable().value(v->zoomLevel()), 3.3f);
    EXPECT_EQ(zoomSlider.value(), v->zoomLevel());
    EXPECT_EQ(heightSlider.value(), 2);
}

TEST_F(TimelineViewTest, AZoomStepKeepsThePlayHeadInSight)
{
    std::unique_ptr<TimelineView> v = view(oneSlug(5000), 1000);
    v->scaleTrackWidth(1.0);
    v->doZoomX();
    // Where the play-head ends in the viewport: -1 where it keeps its x.
    struct Case
    {
        int scrollTo;
        unsigned long frame;
        double newScale;
        // Zero is a real expectation, the left edge of the view, so a negative value has to mark
        // the cases that compare with the x measured before the step.
        int expectedX;
    };
    // At 1 pixel per frame the play-head's x is its frame less the scroll value. Frame 2500 at
    // scroll 2000 stands at 500; at scale 0.5 its scene x is 1250, so the view must scroll to 750
    // to keep it there. Frame 100 at scroll 2000 is off to the left and ends at x 0, and frame
    // 1200 at scroll 0 is off to the right and ends 10 pixels inside the right edge.
    int const width = v->viewport()->width();
    // Zooming out keeps the play-head's place as zooming in does, unless it leaves the view.
    for (Case const& c : {Case{0, 300, 2.0, -1}, Case{2000, 100, 1.5, 0}, Case{0, 1200, 2.0, width - 10},
                          Case{2000, 2500, 0.5, -1}, Case{2000, 2900, 0.8, -1}, Case{3000, 3100, 0.9, -1}}) {
        // The scale has to be reset for each case, or the one left by the case before would change
        // where the play-head starts.
        v->scaleTrackWidth(1.0);
        v->doZoomX();
        v->scrubber()->setFrame(c.frame);
        v->horizontalScrollBar()->setValue(c.scrollTo);
        int const before = v->mapFromScene(v->scrubber()->scenePos()).x();
        v->scaleTrackWidth(c.newScale);
        v->doZoomX();
        int const after = v->mapFromScene(v->scrubber()->scenePos()).x();
        EXPECT_EQ(after, c.expectedX < 0 ? before : c.expectedX) << c.frame;
    }
}

// Slug items that stand in sight at a scale other than the view's, none when every item shown is in place.
int misplacedInSight(TimelineView& view)
{
    // The viewport's rectangle maps to a polygon in the scene. Its bounding rectangle is the
    // visible area, of which only the horizontal range is used below.
    QRectF const seen = view.mapToScene(view.viewport()->rect()).boundingRect();
    double const scale = view.scale().getScale();
    int count = 0;
    for (QGraphicsItem* item : view.scene()->items()) {
        if (item->type() != SlugItem::Type)
            continue;
        auto* const slug = static_cast<SlugItem*>(item);
        QRectF const at = slug->sceneBoundingRect();
        // A slug that merely touches the edge of the view still counts as in sight and has to be
        // in place.
        if (at.right() < seen.left() || at.left() > seen.right())
            continue;
        // The expected place is worked out from the first track item's x, so the function suits
        // scenes whose tracks share that x. At scale 2, a slug that starts at frame 30 and lasts
        // 10 frames must begin 60 pixels in and be 20 wide. The tolerance only takes up rounding.
        double const x = view.getTrackItems().front()->x() + double(slug->Start()) * scale;
        if (std::fabs(at.left() - x) > 1e-6 ||
            std::fabs(at.width() - double(slug->duration()) * scale) > 1e-6)
            ++count;
    }
    return count;
}

// A long track: a zoom step places the slugs in sight at once, wherever the step leaves them and wherever the
// view then scrolls; those off screen follow over the next turns of the event loop.
TEST_F(TimelineViewTest, AZoomStepPlacesTheSlugsInSightAtOnceAndTheRestLater)
{
    auto const timeline = sequence({TrackVideo});
    TIMELINE::SlugList slugs;
    for (int i = 0; i < 3000; ++i) {
        boost::shared_ptr<LabelledTestClip> const clip(new LabelledTestClip(100, QStringLiteral("A001")));
        // Out point 9 is inclusive, so each slug lasts 10 frames and the next begins where it
        // ends: 3000 of them fill frames 0 to 29999. At 1 pixel per frame a view of 1000 pixels
        // shows around 100, which leaves plenty for later turns.
        clip->setInAndOut(0, 9);
        slugs << TIMELINE::SlugPtr(new TIMELINE::Slug(clip, 10UL * i, 0, 0));
    }
    timeline->getTracks().first()->Add(slugs, boost::shared_ptr<TIMELINE::TrackUndoState>());
    std::unique_ptr<TimelineView> v = view(timeline, 1000);
    TrackItem* const track = v->getTrackItems().front();
    // The slug items are made over turns of the event loop. misplacedInSight() counts items that
    // exist, so measuring earlier could pass with nothing to check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return track->slugItemsMade(); }, 60000));

    struct Step
    {
        int scrollTo;
        double scale;
    };
    // In from the start, out from the middle, in again near the end.
    for (Step const step : {Step{0, 2.0}, Step{15000, 1.0}, Step{25000, 3.0}}) {
        v->scaleTrackWidth(step.scale);
        v->doZoomX();
        v->horizontalScrollBar()->setValue(step.scrollTo);
        // No turn of the event loop comes between the step and this count, so a slug found in
        // place was put there by doZoomX() or by the scrolling itself.
        EXPECT_EQ(misplacedInSight(*v), 0) << "after the step to " << step.scale;
        // A jump far along shows that part in place too.
        v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
        EXPECT_EQ(misplacedInSight(*v), 0) << "at the end, at " << step.scale;
        v->horizontalScrollBar()->setValue(step.scrollTo);
        EXPECT_EQ(misplacedInSight(*v), 0) << "back, at " << step.scale;
    }
    // The step itself did not rescale the whole track.
    v->scaleTrackWidth(2.0);
    v->doZoomX();
    // Read before the event loop can run: a doZoomX() that rescaled the 3000 slugs in one go would
    // already have finished here. The wait below then shows that the rest does get done.
    EXPECT_FALSE(track->slugItemsScaled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return track->slugItemsScaled(); }, 60000));
    for (QGraphicsItem* item : v->scene()->items()) {
        if (item->type() != SlugItem::Type)
            continue;
        // Starts are whole frames and the scale is 2.0, so the products are exact and need no
        // tolerance.
        ASSERT_EQ(item->x(), track->x() + double(static_cast<SlugItem*>(item)->Start()) * 2.0);
    }
}

TEST_F(TimelineViewTest, TracksStackWithOneGapAboveTheFirstAudioTrack)
{
    auto const timeline = sequence({TrackVideo, TrackAudio, TrackVideo, TrackAudio});
    std::unique_ptr<TimelineView> v = view(timeline);
    QList<TrackItem*> const items = v->getTrackItems();
    ASSERT_EQ(items.size(), 4);
    std::vector<double> ys;
    for (TrackItem* item : items)
        ys.push_back(item->pos().y());
    // Tracks are 45 high and the first starts at 38. The first audio track comes at 38 + 45 + 5 =
    // 88, the next two follow at 133 and 178 without a gap, although the third is video and the
    // fourth audio again. The bottom, 178 + 45 = 223, is both the length of the play-head's line
    // and the height of the scene.
    EXPECT_EQ(ys, (std::vector<double>{38, 88, 133, 178}));
    EXPECT_EQ(v->scrubber()->lines().first()->line().length(), 223.0);
    EXPECT_EQ(v->scene()->sceneRect().height(), 223.0);
    EXPECT_EQ(v->scene()->sceneRect().left(), -30.0);

    v->zoomHeight(4);
    EXPECT_EQ(v->trackHeight(), 75.0);
    // Only the track height grows with the zoom; the start at 38 and the gap of 5 keep their size,
    // which puts the second track at 118.
    EXPECT_EQ(v->getTrackItems().at(1)->pos().y(), 38.0 + 75.0 + 5.0);
}

TEST_F(TimelineViewTest, TrackItemsFollowTracksAddedMovedAndRemoved)
{
    auto const timeline = sequence({TrackVideo, TrackVideo, TrackAudio});
    std::unique_ptr<TimelineView> v = view(timeline);
    // Taken before the moves, so the items can be told apart by the tracks' first order.
    QList<TIMELINE::TrackPtr> tracks = timeline->getTracks();
    // A move to or beyond the number of items makes the item the last.
    timeline->trackMoved(0, 7);
    EXPECT_EQ(v->getTrackItems().last()->getTrack(), tracks.at(0));
    EXPECT_EQ(v->getTrackItems().first()->getTrack(), tracks.at(1));
    // A source index below or beyond the list must neither add nor drop an item.
    timeline->trackMoved(-1, 0);
    timeline->trackMoved(9, 0);
    EXPECT_EQ(v->getTrackItems().size(), 3);

    TIMELINE::TrackPtr const audio(new TIMELINE::Track(
        boost::shared_ptr<TIMELINE::TimelineLock>(new TIMELINE::TimelineLock), TrackAudio));
    timeline->InternalAddTrack(audio, -1, false); // appended, announced with its index
    EXPECT_EQ(v->getTrackItems().size(), 4);
    EXPECT_EQ(v->getTrackItems().at(3)->getTrack(), audio);
    timeline->trackAdded(-1); // −1 appends the item of the timeline's last track
    EXPECT_EQ(v->getTrackItems().size(), 5);
    EXPECT_EQ(v->getTrackItems().at(4)->getTrack(), audio);

    // Two items now show the same track, and deleting it has to take both away, from 5 to 3.
    timeline->DeleteTrack(audio);
    EXPECT_EQ(v->getTrackItems().size(), 3);
}

TEST_F(TimelineViewTest, PlaybackFramesMoveOnlyTheirOwnSequencesPlayHead)
{
    auto const timeline = oneSlug(500);
    std::unique_ptr<TimelineView> v = view(timeline);
    // Both sequences have the same length, so it is identity that tells them apart. The play-head
    // ignores the foreign one, yet the track item takes frame 40, because it is given the frame
    // whatever sequence it came from.
    v->setFrame(oneSlug(500), 40);
    EXPECT_EQ(v->scrubber()->currentFrame(), 0u);
    EXPECT_EQ(v->getTrackItems().first()->scrubberFramePos(), 40u);

    v->setFrame(timeline, 60);
    // The frame number changes within the call while the item's x follows later. Code that reads
    // the position straight after setFrame() still sees the old place.
    EXPECT_EQ(v->scrubber()->currentFrame(), 60u);
    EXPECT_EQ(v->scrubber()->pos().x(), 0.0); // moved by the play-head timer
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->scrubber()->pos().x() > 0.0; }, 60000));

    // While the user scrubs, playback does not move it, and scrubbing never scrolls.
    v->horizontalScrollBar()->setValue(0);
    v->onScrubbingStarted();
    v->setFrame(timeline, 70);
    EXPECT_EQ(v->scrubber()->currentFrame(), 60u);
    // At the starting 1 pixel per frame, 480 lies 20 pixels from the slug's end at 500, too far to
    // snap, so the frame arrives unchanged.
    v->scrubbedToFrame(480);
    EXPECT_EQ(v->scrubber()->currentFrame(), 480u);
    // Gives the play-head timer time to run, since a scroll would come from there and not from the
    // call itself.
    QTest::qWait(300);
    EXPECT_EQ(scroll(*v), 0);
    v->onScrubbingFinished();
    EXPECT_FALSE(v->isScrubbing());
    EXPECT_EQ(v->getTimelineFrame().frame, 480u);
}

TEST_F(TimelineViewTest, ScrubbingSnapsToTheNearestEdgeAndTiesGoToTheUpperTrack)
{
    auto const timeline = sequence({TrackVideo, TrackVideo, TrackAudio});
    QList<TIMELINE::TrackPtr> const tracks = timeline->getTracks();
    addSlug(tracks.at(0), 0, 0, 99);   // ends at 100
    addSlug(tracks.at(1), 108, 0, 49); // starts at 108
    std::unique_ptr<TimelineView> v = view(timeline);
    v->scaleTrackWidth(1.0);
    v->doZoomX();
    std::vector<unsigned long> got;
    // Collects the frames as announced, after snapping. Locals are destroyed in reverse order, so
    // the connection ends before the vector it writes to is gone.
    boost::signals2::scoped_connection const c =
        v->scrubbedToFrameSig.connect([&](unsigned long frame) { got.push_back(frame); });

    v->scrubbedToFrame(104); // 4 from both edges: the upper track wins; the empty audio track has nothing
    v->scrubbedToFrame(107); // nearer the lower track's start
    v->scrubbedToFrame(91);  // 9 px from the end snaps
    v->scrubbedToFrame(90);  // 10 px does not
    EXPECT_EQ(got, (std::vector<unsigned long>{100, 108, 100, 90}));
    EXPECT_EQ(v->scrubber()->currentFrame(), 90u);
    EXPECT_EQ(v->getTrackItems().at(2)->scrubberFramePos(), 90u);

    // The setting is read at each scrub, so switching it off takes effect in a view that already
    // exists.
    settings->snappingEnabled = false;
    v->scrubbedToFrame(104);
    EXPECT_EQ(got.back(), 104u);
}

TEST_F(TimelineViewTest, HomeAndEndScrubToTheFirstAndLastFrameWithoutSnapping)
{
    std::unique_ptr<TimelineView> v = view(oneSlug(100));
    v->scaleTrackWidth(1.0);
    v->doZoomX();
    std::vector<std::string> got;
    boost::signals2::scoped_connection const started =
        v->scrubbingStartedSig.connect([&] { got.push_back("started"); });
    boost::signals2::scoped_connection const moved =
        v->scrubbedToFrameSig.connect([&](unsigned long frame) { got.push_back(std::to_string(frame)); });
    boost::signals2::scoped_connection const finished =
        v->scrubbingFinishedSig.connect([&] { got.push_back("finished"); });
    // Leaves frame 0, so that both keys have to move the play-head. The clear() drops what this
    // call recorded.
    v->scrubbedToFrame(50);
    got.clear();
    // The last frame, 99, is 1 pixel from the slug's end at 100, and snapping would pull the
    // play-head there, past the last frame. Each key makes a whole scrub of its own: started, the
    // frame, finished.
    QTest::keyClick(v.get(), Qt::Key_End);
    EXPECT_EQ(v->scrubber()->currentFrame(), 99u);
    QTest::keyClick(v.get(), Qt::Key_Home);
    EXPECT_EQ(v->scrubber()->currentFrame(), 0u);
    EXPECT_EQ(got, (std::vector<std::string>{"started", "99", "finished", "started", "0", "finished"}));
    EXPECT_FALSE(v->isScrubbing());
}

TEST_F(TimelineViewTest, TheSnapLineHidesForFrameZero)
{
    std::unique_ptr<TimelineView> v = view(oneSlug(100));
    v->scaleTrackWidth(2.0);
    v->drawSnapLine(25);
    EXPECT_TRUE(v->snapLine()->isVisible());
    // Frame 25 at 2 pixels per frame gives 50. The line is placed from the current scale, so no
    // doZoomX() is needed first.
    EXPECT_EQ(v->snapLine()->pos().x(), 50.0);
    // Frame 0 is the value that takes the line away, which means that a snap to frame 0 itself
    // shows none.
    v->drawSnapLine(0);
    EXPECT_FALSE(v->snapLine()->isVisible());
}

TEST_F(TimelineViewTest, KeysAskForMarkersAndDeletesOnlyWhatTheyMayAsk)
{
    std::unique_ptr<TimelineView> v = view(oneSlug(100));
    QSignalSpy markers(v.get(), &TimelineView::addMarkerRequested);
    for (Qt::Key key : {Qt::Key_0, Qt::Key_3, Qt::Key_5, Qt::Key_6, Qt::Key_9})
        QTest::keyClick(v.get(), key);
    // Of the five digits, 0, 3 and 5 ask for a marker and pass their number along; 6 and 9 must
    // stay silent.
    ASSERT_EQ(markers.count(), 3);
    EXPECT_EQ(markers.at(0).at(0).toInt(), 0);
    EXPECT_EQ(markers.at(1).at(0).toInt(), 3);
    EXPECT_EQ(markers.at(2).at(0).toInt(), 5);

    // Shift+Delete with the ripple action disabled or absent does nothing, and no key reaches the scene.
    QAction ripple(nullptr);
    ripple.setEnabled(false);
    v->setRippleDeleteAction(&ripple);
    // Sent as an event of its own instead of by keyClick(), because the accepted flag has to be
    // read afterwards. Accepted means that the view took the key although there was nothing to do,
    // so Qt does not offer it to a parent.
    QKeyEvent shiftDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(v.get(), &shiftDelete);
    EXPECT_TRUE(shiftDelete.isAccepted());
}

TEST_F(TimelineViewTest, TheWheelScrollsSidewaysOnly)
{
    auto const timeline = oneSlug(5000);
    std::unique_ptr<TimelineView> v = view(timeline, 600, 120);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->scaleTrackWidth(1.0);
    v->doZoomX();
    v->horizontalScrollBar()->setValue(500);
    double const scale = v->scale().getScale();
    QPoint const centre = v->viewport()->rect().center();
    // An angle delta of -120 is one notch down on an ordinary wheel. It is sent to the viewport,
    // where a scroll area gets its wheel events, and has to raise the horizontal value above 500.
    QWheelEvent wheel(QPointF(centre), QPointF(v->viewport()->mapToGlobal(centre)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->viewport(), &wheel);
    EXPECT_GT(scroll(*v), 500);
    EXPECT_EQ(v->verticalScrollBar()->value(), 0);
    EXPECT_EQ(v->scale().getScale(), scale);
}

TEST_F(TimelineViewTest, TheZoomToolZoomsByClicksAndAltZoomsOut)
{
    // The setting is in place before the view exists and the change is announced afterwards, so
    // that both agree on the tool.
    settings->editTool = TimelineView::ZoomTool;
    std::unique_ptr<TimelineView> v = view(oneSlug(500));
    v->onToolChanged(TimelineView::ZoomTool);
    int const level = v->zoomLevel();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_EQ(v->zoomLevel(), level + 1);
    EXPECT_EQ(zoomSlider.value(), level + 1);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::AltModifier, QPoint(300, 100));
    EXPECT_EQ(v->zoomLevel(), level);
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, QPoint(300, 100));
    EXPECT_EQ(v->zoomLevel(), level);
    QTest::keyPress(v.get(), Qt::Key_Alt);
    // Copies of a pixmap that share its data have the same cacheKey(), so equal keys mean the same
    // cursor picture. Null pixmaps would compare equal too, which is why the last line asks for a
    // real one.
    EXPECT_EQ(v->viewport()->cursor().pixmap().cacheKey(), v->zoomOutCursor().pixmap().cacheKey());
    QTest::keyRelease(v.get(), Qt::Key_Alt);
    EXPECT_EQ(v->viewport()->cursor().pixmap().cacheKey(), v->zoomInCursor().pixmap().cacheKey());
    EXPECT_FALSE(v->zoomInCursor().pixmap().isNull());
}

TEST_F(TimelineViewTest, ASequenceOpensAndPlaysAtOnce)
{
    auto const timeline = oneSlug(500);
    std::unique_ptr<TimelineView> v(new TimelineView(settings, nullptr, &zoomSlider, &heightSlider));
    v->resize(700, 300);
    v->show();
    v->setTimeLine(timeline);
    // Play right away: frames arrive before any timer of the view has run.
    for (unsigned long frame = 0; frame < 30; ++frame)
        v->setFrame(timeline, frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v->zoomTable().isEmpty(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->ruler()->currentRenderData() != nullptr; }, 60000));
    // The waits above let the timers run after the thirty frames had come in. The last of them,
    // 29, has to survive the first refit and the ruler's first rendering.
    EXPECT_EQ(v->scrubber()->currentFrame(), 29u);
    v->setTimeLine(oneSlug(200)); // a second sequence replaces every item
    EXPECT_EQ(v->getTrackItems().size(), 1);
    EXPECT_EQ(v->scrubber()->currentFrame(), 0u);
}

} // namespace
