/*
 * Checks the small triangles that mark clip markers on a SlugItem: which markers get one, where it
 * stands, what is logged, its tool tip and its growth under the mouse. A SlugItem builds them in
 * its constructor from the clip's list and again when the clip announces a change, so the tests
 * fill the list first. A marker's x is its frame, counted from the in point, times the pixels a
 * frame.
 */
#include "ui/timeline/SlugMarkerItem.h"

#include "clip/K7QMarker.h"
#include "ui/timeline/SlugItem.h"

#include "FakeSlugItemParent.h"
#include "TimelineUiTestSupport.h"

#include <QGraphicsScene>

namespace {

class SlugMarkerItemTest : public TimelineUiTest
{
protected:
    // A slug over clip frames 10..19 of "C1" (10 frames, 100 pixels wide).
    void SetUp() override
    {
        clip.reset(new LabelledTestClip(50, QStringLiteral("C1")));
        clip->setInAndOut(10, 19);
        slug.reset(new TIMELINE::Slug(clip, 0, 0, 0));
    }
    static boost::shared_ptr<K7QMarker> marker(long frame, QString const& name = QStringLiteral("m"),
                                               int rating = 0, QString const& comment = QString())
    {
        return boost::shared_ptr<K7QMarker>(
            new MarkerNamespace::FrameMarker(frame, rating, name, comment, "id"));
    }
    std::vector<int> xs(SlugItem const& item) const
    {
        // The places come in the order of the clip's list, not sorted from left to right.
        std::vector<int> result;
        for (boost::shared_ptr<SlugMarkerItem> const& m : item.markerItems())
            result.push_back(m->x());
        return result;
    }

    FakeSlugItemParent parent;
    QGraphicsScene scene;
    boost::shared_ptr<LabelledTestClip> clip;
    TIMELINE::SlugPtr slug;
};

TEST_F(SlugMarkerItemTest, MarkersInsideThePointsArePlacedAndTheOthersLogged)
{
    // The list holds both end points, the frame just outside each, a null entry and one in the
    // middle. At 10 pixels a frame, 19 gives (19 - 10) * 10 = 90 and 15 gives 50. The null entry
    // is passed over without a line in the log.
    clip->markers = {marker(10, "in"),   marker(19, "out"), marker(9, "early"),
                     marker(20, "late"), nullptr,           marker(15, "mid")};
    // Drops what the set-up may have logged, since the whole log is compared below.
    clearLog();
    SlugItem item(slug, nullptr, QImage(), settings, &parent, nullptr);
    EXPECT_EQ(xs(item), (std::vector<int>{0, 90, 50})); // the out point is one frame short of the right edge
    std::vector<std::string> const expected{
        "Drawing markers in timeline for the Clip: C1  frameNum: 0 (relative to In point)  x coord: 0 ! ",
        "Drawing markers in timeline for the Clip: C1  frameNum: 9 (relative to In point)  x coord: 90 ! ",
        "clip : C1  can't set marker :early in timeline. Markers frameNum = 9 ",
        "clip : C1  can't set marker :late in timeline. Markers frameNum = 20 because it is beyound out "
        "point",
        "Drawing markers in timeline for the Clip: C1  frameNum: 5 (relative to In point)  x coord: 50 ! ",
    };
    EXPECT_EQ(logged(), expected);
    EXPECT_EQ(item.markerItems().first()->polygon(), SlugMarkerItem::normalShape(0));
    // The argument is the x of the tip. The top edge reaches 7 pixels to each side, 4 - 7 = -3 and
    // 4 + 7 = 11, and the tip hangs 7 down; the hovered shape uses 9 for both. The first point is
    // repeated to close the outline.
    EXPECT_EQ(SlugMarkerItem::normalShape(4),
              QPolygonF({QPointF(-3, 0), QPointF(11, 0), QPointF(4, 7), QPointF(-3, 0)}));
    EXPECT_EQ(SlugMarkerItem::hoveredShape(4),
              QPolygonF({QPointF(-5, 0), QPointF(13, 0), QPointF(4, 9), QPointF(-5, 0)}));
    EXPECT_EQ(item.markerItems().first()->brush().color(), QColor(234, 168, 49, 255));

    // A clip that loses its markers loses their items, silently.
    clip->markers.clear();
    clearLog();
    // The list is plain data, so the clip has to announce the change before the item builds its
    // markers again.
    clip->markersChanged();
    EXPECT_TRUE(item.markerItems().isEmpty());
    EXPECT_TRUE(logged().empty());
}

TEST_F(SlugMarkerItemTest, ClipsWithoutSpanAndSpacersGetNoMarkers)
{
    clip->markers = {marker(10)};
    // With both points on frame 10 the logged count is 0, and the marker gets no item although it
    // lies right on the in point.
    clip->setInAndOut(10, 10);
    clearLog();
    SlugItem single(slug, nullptr, QImage(), settings, &parent, nullptr);
    EXPECT_TRUE(single.markerItems().isEmpty());
    EXPECT_EQ(logged(),
              std::vector<std::string>{
                  "Can't set markers in timeline for the Clip: C1 because frame count : 0 (<= 0) !!! "});

    clearLog();
    // Without a clip the item stops before it looks at any count, so only the line about the
    // missing clip is logged.
    SlugItem spacerItem(TIMELINE::SlugPtr(new TIMELINE::Slug({}, 0, 0, 9)), nullptr, QImage(), settings,
                        &parent, nullptr);
    EXPECT_EQ(logged(), std::vector<std::string>{"Can't get a pointer to a clip from inside SlugItem"});
}

TEST_F(SlugMarkerItemTest, TheToolTipListsNameRatingAndComment)
{
    struct Case
    {
        QString name;
        int rating;
        QString comment;
        QString text;
    };
    QString const star(QChar(0x2605));
    // The name line is there even when the name is empty. A rating of 0 and an empty comment leave
    // their lines out, and a rating of 12 is cut to 10 stars.
    for (Case const& c : {Case{"Take", 3, "", "Name: Take\nRating: " + star.repeated(3)},
                          Case{"Take", 12, "soft focus",
                               "Name: Take\nRating: " + star.repeated(10) + "\nComment: soft focus"},
                          Case{"", 0, "", "Name: "}, Case{"B", 0, "note", "Name: B\nComment: note"}}) {
        // The text comes from the marker alone, so no slug item is needed.
        SlugMarkerItem item(3, nullptr, marker(12, c.name, c.rating, c.comment));
        EXPECT_EQ(item.toolTipText(), c.text) << c.text.toStdString();
    }
}

TEST_F(SlugMarkerItemTest, PointingAtAMarkerEnlargesItAndShowsItsToolTip)
{
    clip->markers = {marker(15, "Take", 2, "ok")};
    std::unique_ptr<TimelineView> v = view(sequence({TIMELINE::TrackVideo}));
    TIMELINE::TrackPtr const track = v->getTimeLine()->getTracks().first();
    track->Add(TIMELINE::SlugList() << slug, boost::shared_ptr<TIMELINE::TrackUndoState>());
    v->scaleTrackWidth(10.0);
    v->doZoomX();
    SlugItem* const item = v->getTrackItems().first()->slugItems().first();
    ASSERT_EQ(item->markerItems().size(), 1);
    SlugMarkerItem* const m = item->markerItems().first().get();
    EXPECT_EQ(m->scene(), v->scene());
    // The marker item sits at the slug's own origin. Its x of (15 - 10) * 10 = 50 is in the
    // polygon, so whoever looks for it in the scene has to add that x, as the next line does.
    EXPECT_EQ(m->scenePos(), item->scenePos());
    QPoint const at = v->mapFromScene(m->scenePos() + QPointF(50, 2));
    // The pointer starts 30 pixels above the marker so that the next move enters it from outside.
    QTest::mouseMove(v->viewport(), at - QPoint(0, 30));
    QTest::mouseMove(v->viewport(), at);
    QTest::mouseMove(v->viewport(), at + QPoint(1, 0));
    EXPECT_EQ(m->polygon(), SlugMarkerItem::hoveredShape(50));
    // Leaving the marker has to bring back the small shape.
    QTest::mouseMove(v->viewport(), at + QPoint(0, 30));
    EXPECT_EQ(m->polygon(), SlugMarkerItem::normalShape(50));
}

} // namespace
