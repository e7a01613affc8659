#include "ui/timeline/TrackItem.h"

#include "timeline/SlugGroup.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TrackGapItem.h"

#include "TimelineUiTestSupport.h"
#include "support/ModalScript.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTest>

using TIMELINE::TrackVideo;

namespace {

class TrackItemTest : public TimelineUiTest
{
protected:
    // A view of one video track with slugs over frames [10, 20) and [40, 60), at 2 pixels per frame.
    void SetUp() override
    {
        timeline = sequence({TrackVideo, TIMELINE::TrackAudio});
        track = timeline->getTracks().first();
        left = addSlug(track, 10, 0, 9);
        right = addSlug(track, 40, 0, 19);
        v = view(timeline, 800, 300);
        v->scaleTrackWidth(2.0);
        v->doZoomX();
        v->horizontalScrollBar()->setValue(0);
        item = v->getTrackItems().first();
    }

    QPoint atFrame(double frame, TrackItem* on = nullptr) const
    {
        TrackItem* const band = on != nullptr ? on : item;
        return v->mapFromScene(band->pos() + QPointF(frame * 2.0, band->height() / 2));
    }
    void click(QPoint const& at) { QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at); }

    std::vector<QRectF> gapRects() const
    {
        std::vector<QRectF> rects;
        for (TrackGapItem* gap : item->gapItems())
            rects.push_back(gap->rect());
        return rects;
    }

    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    TIMELINE::TrackPtr track;
    TIMELINE::SlugPtr left;
    TIMELINE::SlugPtr right;
    std::unique_ptr<TimelineView> v;
    TrackItem* item = nullptr;
};

TEST_F(TrackItemTest, PressesOnEmptyStretchesSelectTheGapBetweenSlugs)
{
    click(atFrame(5));
    EXPECT_EQ(gapRects(), std::vector<QRectF>{QRectF(0, 0, 20, 45)}); // from the start to the first slug
    ASSERT_EQ(item->gapItems().size(), 1);
    EXPECT_TRUE(item->gapItems().first()->isSelected());

    // A second stretch: the release clears the selection, which removes the first gap.
    click(atFrame(30));
    QCoreApplication::processEvents();
    EXPECT_EQ(gapRects(), std::vector<QRectF>{QRectF(40, 0, 40, 45)});
    EXPECT_TRUE(item->gapItems().first()->isSelected());

    // Right of the last slug there is no gap; nor on the empty audio track.
    click(atFrame(70));
    EXPECT_TRUE(item->gapItems().isEmpty());
    TrackItem* const audio = v->getTrackItems().at(1);
    click(atFrame(5, audio));
    EXPECT_TRUE(audio->gapItems().isEmpty());
}

TEST_F(TrackItemTest, ClickingASelectedGapRemovesItAndStartsARubberBand)
{
    click(atFrame(30));
    ASSERT_EQ(item->gapItems().size(), 1);
    QSignalSpy rubber(v.get(), &QGraphicsView::rubberBandChanged);
    QPoint const start = atFrame(30);
    QTest::mousePress(v->viewport(), Qt::LeftButton, {}, start);
    EXPECT_TRUE(item->gapItems().isEmpty());
    QMouseEvent move(QEvent::MouseMove, start + QPoint(60, 30),
                     v->viewport()->mapToGlobal(start + QPoint(60, 30)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &move);
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, start + QPoint(60, 30));
    EXPECT_FALSE(rubber.isEmpty());
}

TEST_F(TrackItemTest, ZoomingAndNewSlugsClearTheGaps)
{
    click(atFrame(30));
    ASSERT_EQ(item->gapItems().size(), 1);
    item->scaleX();
    EXPECT_TRUE(item->gapItems().isEmpty());
    click(atFrame(30));
    addSlug(track, 100, 0, 4);
    EXPECT_TRUE(item->gapItems().isEmpty());
    EXPECT_EQ(item->slugItems().size(), 3);
    EXPECT_EQ(item->getWidth(), 210.0);
}

TEST_F(TrackItemTest, LockingDimsHatchesAndUngroupsHiddenTracksStayFaint)
{
    TIMELINE::TrackPtr const audio = timeline->getTracks().at(1);
    TIMELINE::SlugPtr const linked = addSlug(audio, 10, 0, 9);
    left->getSlugGroup()->addSlugToGroup(linked);
    ASSERT_EQ(left->getSlugGroup()->getGroupSlugList().size(), 2);

    track->lockTrackToggled(true);
    EXPECT_TRUE(track->isLocked());
    EXPECT_EQ(item->opacity(), 0.75);
    EXPECT_FALSE(item->isEnabled());
    for (SlugItem* slug : item->slugItems()) {
        EXPECT_EQ(slug->opacity(), 0.75);
        EXPECT_FALSE(slug->isEnabled());
    }
    EXPECT_EQ(linked->getSlugGroup()->getGroupSlugList().size(), 1);

    // The hatch covers the whole band from x -30, over a transparent picture.
    QImage band(int(item->boundingRect().width()), 45, QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::transparent);
    {
        QPainter painter(&band);
        painter.translate(30, 0);
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
    }
    auto inked = [&](int x) {
        int count = 0;
        for (int y = 1; y < 44; ++y)
            count += band.pixelColor(x, y).alpha() != 0;
        return count;
    };
    EXPECT_GT(inked(2), 0);
    EXPECT_GT(inked(band.width() / 2), 0);
    EXPECT_GT(inked(band.width() - 3), 0);

    track->setVisible(false);
    EXPECT_EQ(item->opacity(), 0.25);
    track->lockTrackToggled(false);
    band.fill(Qt::transparent);
    {
        QPainter painter(&band);
        painter.translate(30, 0);
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
    }
    EXPECT_EQ(inked(2) + inked(band.width() / 2), 0); // unlocked: only the two edge lines
    EXPECT_EQ(item->opacity(), 0.25);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(linked->getSlugGroup()->getGroupSlugList().size(), 2);
    track->setVisible(true);
    EXPECT_EQ(item->opacity(), 1.0);
    EXPECT_EQ(item->slugItems().first()->opacity(), 1.0);

    // A track hidden before the sequence is shown starts faint, slugs included.
    audio->setVisible(false);
    std::unique_ptr<TimelineView> again = view(timeline);
    TrackItem* const faint = again->getTrackItems().at(1);
    EXPECT_EQ(faint->opacity(), 0.25);
    EXPECT_EQ(faint->slugItems().first()->opacity(), 0.25);

    // A group and the members holding it keep each other; the sequence would break that when it goes.
    for (TIMELINE::TrackPtr const& each : timeline->getTracks())
        for (TIMELINE::SlugPtr const& slug : each->getSlugs())
            if (SlugGroup* const group = slug->getSlugGroup())
                group->removeAllSlugs();
}

TEST_F(TrackItemTest, TheSpacerTileIsThreeQuartersOfTheTrackHigh)
{
    item->setHeight(60.0);
    EXPECT_EQ(item->tileImage().height(), 45);
    for (SlugItem* slug : item->slugItems())
        EXPECT_EQ(slug->spacerSlugImage().height(), 45);
}

TEST_F(TrackItemTest, AnUpdateForAClipElsewhereStillMovesThePlayHeadToZero)
{
    std::vector<nframe_t> scrub;
    QObject::connect(item, &TrackItem::setScrubberToFrameSig,
                     [&](nframe_t frame) { scrub.push_back(frame); });
    track->updateClipOnTrack(pellix::test::makeClip(50));
    track->updateClipOnTrack(right->getClip());
    EXPECT_EQ(scrub, (std::vector<nframe_t>{0, 40}));
}

TEST_F(TrackItemTest, SlugItemsAreSceneItemsTheIndexFindsAndGoWithTheirTrack)
{
    SlugItem* const first = item->slugItems().first();
    EXPECT_EQ(first->parentItem(), nullptr);
    EXPECT_EQ(first->scenePos(), item->pos() + QPointF(20, 0));
    QList<QGraphicsItem*> const under = v->scene()->items(item->pos() + QPointF(25, 10));
    EXPECT_TRUE(under.contains(first));
    // Laying the tracks out again moves the slugs with their band.
    v->zoomHeight(5);
    EXPECT_EQ(first->scenePos(), item->pos() + QPointF(20, 0));

    // Removing slugs from the model takes their items out of the scene.
    track->Delete(TIMELINE::SlugList() << left, boost::shared_ptr<TIMELINE::TrackUndoState>());
    EXPECT_EQ(item->slugItems().size(), 1);
    v->removeSlugs(TIMELINE::SlugList() << right);
    EXPECT_TRUE(item->slugItems().isEmpty());
    int slugsInScene = 0;
    for (QGraphicsItem* sceneItem : v->scene()->items())
        slugsInScene += sceneItem->type() == SlugItem::Type;
    EXPECT_EQ(slugsInScene, 0);

    // A track removed from the sequence takes its slug items along.
    addSlug(track, 0, 0, 4);
    timeline->DeleteTrack(track);
    for (QGraphicsItem* sceneItem : v->scene()->items())
        EXPECT_NE(sceneItem->type(), SlugItem::Type);
}

// A long track: the view answers before every slug has its item, makes the rest while the window turns,
// lays them out as it laid out the first, and a look-up meanwhile (a scrub's snap, a removal) sees them all.
class LongTrackItemTest : public TimelineUiTest
{
protected:
    static constexpr int Slugs = 2500;
    void SetUp() override
    {
        timeline = sequence({TrackVideo});
        track = timeline->getTracks().first();
        TIMELINE::SlugList slugs;
        for (int i = 0; i < Slugs; ++i) {
            boost::shared_ptr<LabelledTestClip> const clip(new LabelledTestClip(100, QStringLiteral("A001")));
            clip->setInAndOut(0, 9);
            slugs << TIMELINE::SlugPtr(new TIMELINE::Slug(clip, (unsigned long)(i)*10, 0, 0));
        }
        track->Add(slugs, boost::shared_ptr<TIMELINE::TrackUndoState>());
    }
    static bool finish(TrackItem* item)
    {
        return QTest::qWaitFor([item] { return item->slugItemsMade(); }, 20000);
    }

    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    TIMELINE::TrackPtr track;
};

TEST_F(LongTrackItemTest, ItemsComeWhileTheWindowTurnsLaidOutAsTheFirst)
{
    std::unique_ptr<TimelineView> const v = view(timeline, 800, 300);
    TrackItem* const item = v->getTrackItems().first();
    EXPECT_FALSE(item->slugItemsMade()) << "the view waited for every item";
    v->scaleTrackWidth(2.0);
    v->doZoomX();
    v->zoomHeight(5);
    ASSERT_TRUE(finish(item));
    QList<SlugItem*> const items = item->slugItems();
    ASSERT_EQ(items.size(), Slugs);
    for (int index : {0, Slugs / 2, Slugs - 1}) {
        SCOPED_TRACE(index);
        SlugItem* const slug = items[index];
        EXPECT_EQ(slug->getSlug()->Start(), (unsigned long)(index)*10);
        EXPECT_EQ(slug->scenePos(), item->pos() + QPointF(index * 10 * 2.0, 0));
        EXPECT_EQ(slug->boundingRect().size(), items.first()->boundingRect().size());
        EXPECT_EQ(slug->spacerSlugImage().height(), item->tileImage().height());
    }
    int inScene = 0;
    for (QGraphicsItem* sceneItem : v->scene()->items())
        inScene += sceneItem->type() == SlugItem::Type;
    EXPECT_EQ(inScene, Slugs);
}

TEST_F(LongTrackItemTest, ALookUpBeforeTheItemsAreMadeSeesEveryOne)
{
    std::unique_ptr<TimelineView> v = view(timeline, 800, 300);
    v->scaleTrackWidth(1.0);
    v->doZoomX();
    TrackItem* item = v->getTrackItems().first();
    ASSERT_FALSE(item->slugItemsMade());
    // Near the last slug's start, which has no item yet: the scrub snaps to it.
    std::vector<unsigned long> got;
    boost::signals2::scoped_connection const c =
        v->scrubbedToFrameSig.connect([&](unsigned long frame) { got.push_back(frame); });
    v->scrubbedToFrame((Slugs - 1) * 10 + 3);
    EXPECT_EQ(got, (std::vector<unsigned long>{(Slugs - 1) * 10}));
    EXPECT_TRUE(item->slugItemsMade());

    // A slug removed from the model before its item was made leaves no item behind.
    v = view(timeline, 800, 300);
    item = v->getTrackItems().first();
    ASSERT_FALSE(item->slugItemsMade());
    TIMELINE::SlugPtr const last = track->getSlugs().last();
    track->Delete(TIMELINE::SlugList() << last, boost::shared_ptr<TIMELINE::TrackUndoState>());
    ASSERT_TRUE(finish(item));
    EXPECT_EQ(item->slugItems().size(), Slugs - 1);
    for (SlugItem* slug : item->slugItems())
        ASSERT_NE(slug->getSlug(), last);

    // A view closed while its items are still coming.
    v = view(timeline, 800, 300);
    ASSERT_FALSE(v->getTrackItems().first()->slugItemsMade());
    v.reset();
    QCoreApplication::processEvents();
}

// A clip whose markers find no memory while `failing`, as the marker list's copy would.
class NoMemoryMarkersClip : public LabelledTestClip
{
public:
    using LabelledTestClip::LabelledTestClip;
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override
    {
        if (failing)
            throw std::bad_alloc();
        return LabelledTestClip::getMarkers();
    }
    bool failing = true;
};

// An item made in the turns after the view that finds no memory is said once and leaves no part of itself:
// the items before it stand, it and those after it wait, and a scrub then makes them all.
TEST_F(LongTrackItemTest, AnItemThatFindsNoMemoryLeavesNoPartAndTheRestComeWhenLookedUp)
{
    constexpr int Failing = Slugs / 2;
    auto const failing = boost::make_shared<NoMemoryMarkersClip>(100, QStringLiteral("A001"));
    failing->setInAndOut(0, 9);
    TIMELINE::SlugPtr const slug = track->getSlugs().at(Failing);
    slug->replaceClip(failing);
    std::unique_ptr<TimelineView> const v = view(timeline, 800, 300);
    TrackItem* const item = v->getTrackItems().first();
    ASSERT_FALSE(item->slugItemsMade());
    auto const inScene = [&v] {
        int count = 0;
        for (QGraphicsItem* sceneItem : v->scene()->items())
            count += sceneItem->type() == SlugItem::Type;
        return count;
    };
    {
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
        EXPECT_EQ(
            script.seen().front().text,
            QStringLiteral("Not enough memory to show every clip of the timeline.\nNothing was changed."));
        QCoreApplication::processEvents();
    }
    // A look-up now would make the waiting items, and find no memory again.
    EXPECT_FALSE(item->slugItemsMade());
    EXPECT_EQ(inScene(), Failing);

    failing->failing = false;
    boost::signals2::scoped_connection const c = v->scrubbedToFrameSig.connect([](unsigned long) {});
    v->scrubbedToFrame((Slugs - 1) * 10 + 3);
    EXPECT_TRUE(item->slugItemsMade());
    ASSERT_EQ(item->slugItems().size(), Slugs);
    EXPECT_EQ(item->slugItems().at(Failing - 1)->getSlug(), track->getSlugs().at(Failing - 1));
    EXPECT_EQ(item->slugItems().at(Failing)->getSlug(), slug);
    EXPECT_EQ(inScene(), Slugs);
}

// Zoomed out so far that each slug is narrower than a few pixels, the slugs show as their track's band, a
// click still takes one and its selection shows; a zoom step shows the band at the new scale at once, and
// every item takes that scale in the turns after.
TEST_F(LongTrackItemTest, NarrowSlugsShowAsTheTracksBandAndStillTakeAClick)
{
    std::unique_ptr<TimelineView> const v = view(timeline, 800, 300);
    TrackItem* const item = v->getTrackItems().first();
    ASSERT_TRUE(finish(item));
    v->horizontalScrollBar()->setValue(0);
    // A slug of 10 frames is 0.2 pixels wide: the whole track is 500 pixels.
    v->scaleTrackWidth(0.02);
    v->doZoomX();
    ASSERT_TRUE(QTest::qWaitFor([item] { return item->slugItemsScaled(); }, 20000));
    QList<SlugItem*> const items = item->slugItems();
    ASSERT_TRUE(items.first()->isNarrow());
    auto const rowAt = [&](double sceneY) {
        QImage const shot = v->viewport()->grab().toImage();
        int const y = v->mapFromScene(QPointF(0, sceneY)).y();
        std::vector<QColor> row;
        for (int x = 0; x < shot.width(); ++x)
            row.push_back(shot.pixelColor(x, y));
        return row;
    };
    double const middle = item->pos().y() + item->height() / 2;
    auto const columnOf = [&](double frame) {
        return v->mapFromScene(item->pos() + QPointF(frame * 0.02, 0)).x();
    };
    auto const isBand = [](QColor const& c) { return c == QColor(60, 60, 60) || c == QColor(0, 0, 0); };
    std::vector<QColor> row = rowAt(middle);
    // Away from the play-head at frame 0 and the track's end.
    for (double frame : {200.0, 12345.0, 24800.0})
        EXPECT_TRUE(isBand(row.at(size_t(columnOf(frame))))) << frame << " shows no slug";
    EXPECT_FALSE(isBand(row.at(size_t(columnOf(25000.0) + 3)))) << "the band goes past the last slug";

    // A click on a narrow slug selects one of the slugs under the pointer, and its place in the band is
    // tinted.
    int const clicked = columnOf(12345.0);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      QPoint(clicked, v->mapFromScene(QPointF(0, middle)).y()));
    QList<SlugItem*> picked;
    for (SlugItem* slug : items)
        if (slug->isSelected())
            picked << slug;
    ASSERT_EQ(picked.size(), 1);
    QRectF const pickedRect = v->mapFromScene(picked.first()->sceneBoundingRect()).boundingRect();
    EXPECT_LE(std::abs(pickedRect.center().x() - clicked), 2.0);
    QCoreApplication::processEvents();
    // Where the picked slug is, a slug a fifth of a pixel wide.
    std::size_t const shown = std::size_t(pickedRect.left());
    EXPECT_NE(rowAt(middle).at(shown), row.at(shown)) << "the selection does not show";

    // One step in: the band reaches the new scale's end in the step's own paint.
    v->scaleTrackWidth(0.03);
    v->doZoomX();
    row = rowAt(middle);
    auto const newColumnOf = [&](double frame) {
        return v->mapFromScene(item->pos() + QPointF(frame * 0.03, 0)).x();
    };
    EXPECT_TRUE(isBand(row.at(size_t(newColumnOf(24800.0)))));
    EXPECT_FALSE(isBand(row.at(size_t(newColumnOf(25000.0) + 3))));
    ASSERT_TRUE(QTest::qWaitFor([item] { return item->slugItemsScaled(); }, 20000));
    EXPECT_EQ(items.last()->scenePos(), item->pos() + QPointF(24990 * 0.03, 0));

    // In far enough for 5-pixel slugs, each paints its own box again.
    v->scaleTrackWidth(0.5);
    v->doZoomX();
    EXPECT_FALSE(items.first()->isNarrow()) << "a slug in sight keeps its old width after the step";
    ASSERT_TRUE(QTest::qWaitFor([item] { return item->slugItemsScaled(); }, 20000));
    EXPECT_FALSE(items.last()->isNarrow());
}

} // namespace
