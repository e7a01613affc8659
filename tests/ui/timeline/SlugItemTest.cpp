/*
 * Drives a SlugItem, the drawn block of one timeline slug, through painting, name placement,
 * selection, dragging, keys and trims. Most tests put the item in a bare scene, or in none, with a
 * fake parent that records shift and trim calls, and compare the painted pixels or the recorded
 * calls with values worked out in the test. Tests that need real mouse events or a grab of the
 * viewport go through a whole TimelineView. The name text is made lazily, so a test has to paint
 * or refresh an item before it looks at it.
 */
#include "ui/timeline/SlugItem.h"

#include "timeline/Slug.h"
#include "ui/timeline/SlugTextItem.h"
#include "ui/timeline/TrackItem.h"
#include "ui/widgets/StarRatingWidget.h"

#include "FakeSlugItemParent.h"
#include "TimelineUiTestSupport.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>

namespace {

class SlugItemTest : public TimelineUiTest
{
protected:
    // A slug item of 12 frames (120 pixels) over a labelled clip, in a scene of its own.
    SlugItem* make(TIMELINE::SlugPtr const& slug)
    {
        SlugItem* const item = new SlugItem(slug, nullptr, spacer, settings, &parent, nullptr);
        // The scene owns the item from here on, so the tests never delete what this returns.
        scene.addItem(item);
        return item;
    }
    TIMELINE::SlugPtr clipSlug(ClipLabel::LabelType label = ClipLabel::None, int rating = 0)
    {
        boost::shared_ptr<LabelledTestClip> const clip(
            new LabelledTestClip(100, QStringLiteral("A001_C002")));
        // Both points count, so 20 to 31 is 31 - 20 + 1 = 12 frames, at 10 pixels a frame.
        clip->setInAndOut(20, 31);
        clip->getLabel()->setType(label);
        clip->rating = rating;
        return TIMELINE::SlugPtr(new TIMELINE::Slug(clip, 3, 0, 0));
    }
    // With no clip to give the length, the points 0 and 11 do: 12 frames again, so both kinds of
    // slug fill the same 120 pixel box.
    static TIMELINE::SlugPtr spacerSlug() { return TIMELINE::SlugPtr(new TIMELINE::Slug({}, 0, 0, 11)); }

    // The item as it paints itself on a transparent picture of its size.
    static QImage picture(SlugItem& item)
    {
        QImage image(item.boundingRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory; without the fill, two pictures of the same item
        // could differ.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        // Calling paint by hand counts as the item's first paint, so it also sets off the
        // rendering that waits for one.
        item.paint(&painter, &option, nullptr);
        return image;
    }

    // Members are destroyed in reverse order, so the scene deletes its items while the parent they
    // point to still exists.
    FakeSlugItemParent parent;
    QImage spacer{QSize(30, 33), QImage::Format_ARGB32};
    QGraphicsScene scene;
};

TEST_F(SlugItemTest, NothingIsRenderedBeforeTheFirstPaint)
{
    SlugItem* const item = make(clipSlug());
    EXPECT_EQ(item->nameText(), nullptr);
    item->scheduleRender();
    EXPECT_EQ(item->nameText(), nullptr);
    EXPECT_FALSE(item->wasPainted());
    // No event loop runs between this call and the checks: the paint itself sets the flag and
    // makes the name text.
    picture(*item);
    EXPECT_TRUE(item->wasPainted());
    ASSERT_NE(item->nameText(), nullptr);
    EXPECT_EQ(item->nameText()->text(), "A001_C002");
}

TEST_F(SlugItemTest, TheNameStandsWhereTheStyleAndTheSlugKindPutIt)
{
    // The name is centred in the 45 pixel height: a text 17 pixels high would stand at (45 - 17) *
    // 0.5 = 14. The height is measured because it depends on the fonts of the machine.
    double const y = (45 - QFontMetrics([] {
                               QFont font;
                               font.setPointSize(10);
                               return font;
                           }())
                               .height()) *
                     0.5;
    struct Case
    {
        int style;
        bool spacerSlug;
        double x;
        QString text;
    };
    // Style 2 puts the name 5 pixels in for both kinds of slug. Style 0 moves it right, to 90 for
    // a clip and 45 for a spacer, which reads "Slug" because it has no clip to name it.
    for (Case const& c : {Case{2, false, 5.0, "A001_C002"}, Case{2, true, 5.0, "Slug"},
                          Case{0, false, 90.0, "A001_C002"}, Case{0, true, 45.0, "Slug"}}) {
        settings->thumbnailStyle = c.style;
        SlugItem* const item = make(c.spacerSlug ? spacerSlug() : clipSlug());
        // Unlike scheduleRender, refresh makes the name text at once and without a paint.
        item->refresh();
        ASSERT_NE(item->nameText(), nullptr);
        EXPECT_EQ(item->nameText()->position(), QPointF(c.x, y)) << c.style << c.spacerSlug;
        EXPECT_EQ(item->nameText()->text(), c.text);
        EXPECT_EQ(item->isSpacer(), c.spacerSlug);
    }
    // Style 1 shows no name at all, so the pointer stays null even after a refresh.
    settings->thumbnailStyle = 1;
    SlugItem* const strip = make(clipSlug());
    strip->refresh();
    EXPECT_EQ(strip->nameText(), nullptr);
}

TEST_F(SlugItemTest, BoxLabelStarsAndSelectionPaintInTheirColours)
{
    // The reference: what the box, the label box, the stars and the selection fill give on their own.
    auto reference = [](QColor label, int rating, bool selected) {
        QImage image(120, 45, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setBrush(QColor(60, 60, 60));
        painter.setPen(Qt::black);
        painter.drawRect(QRectF(0, 0, 120, 45));
        // A default QColor is invalid and stands for "no label". The label box is inset by 5
        // pixels on each side: 120 - 10 = 110 wide and 45 - 10 = 35 high.
        if (label.isValid()) {
            painter.setBrush(label);
            painter.setPen(QPen());
            painter.drawRect(QRectF(5, 5, 110, 35));
        }
        if (rating > 0)
            StarRatingPainter().paint(painter, QRect(5, 30, 115, 15), rating, 5, 10, true);
        // The selection goes on last, so it tints the label and the stars too. Its alpha of 77 out
        // of 255 lets about 70 percent of the colours below show through.
        if (selected)
            painter.fillRect(QRectF(0, 0, 120, 45), QColor(181, 213, 255, 77));
        return image;
    };
    // Pixels away from the name text.
    std::vector<QPoint> const probes{{2, 2},   {8, 8},   {110, 20}, {10, 38},
                                     {30, 38}, {48, 38}, {58, 38},  {70, 38}};
    struct Case
    {
        ClipLabel::LabelType label;
        int rating;
        bool selected;
    };
    settings->thumbnailStyle = 2;
    for (Case const& c :
         {Case{ClipLabel::None, 0, false}, Case{ClipLabel::Red, 0, false}, Case{ClipLabel::Blue, 3, false},
          Case{ClipLabel::Green, 8, false}, Case{ClipLabel::Orange, 2, true}}) {
        SlugItem* const item = make(clipSlug(c.label, c.rating));
        item->setSelected(c.selected);
        QImage const got = picture(*item);
        // At most five stars are painted, so the clip rated 8 has to look like the reference drawn
        // with 5.
        QImage const want = reference(c.label == ClipLabel::None ? QColor() : ClipLabel::toColor(c.label),
                                      std::min(c.rating, 5), c.selected);
        // The reference has no name text, so whole pictures can't be compared. The probe (2, 2)
        // lies on the outer box, (8, 8) in the label box, and those with y 38 in the row of stars.
        for (QPoint const& p : probes)
            EXPECT_EQ(got.pixelColor(p), want.pixelColor(p))
                << c.label << " " << c.rating << " at " << p.x() << "," << p.y();
    }
}

TEST_F(SlugItemTest, TheSelectionFillCoversTheName)
{
    settings->thumbnailStyle = 2;
    SlugItem* const item = make(clipSlug());
    QImage const plain = picture(*item);
    item->setSelected(true);
    QImage const selected = picture(*item);
    // Every pixel, name included, is the plain one under the translucent blue.
    QImage expected = plain;
    {
        // The inner block ends the painter before the picture is compared.
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), QColor(181, 213, 255, 77));
    }
    EXPECT_EQ(selected, expected);
    // The item is in a scene, so its selection is passed on to the slug; the last test shows the
    // opposite case.
    EXPECT_TRUE(item->getSlug()->isSelected());
}

TEST_F(SlugItemTest, AGrabOfTheViewShowsTheBoxAndTheSelectionInTheirColours)
{
    settings->thumbnailStyle = 2;
    std::unique_ptr<TimelineView> v = view(sequence({TIMELINE::TrackVideo}));
    TIMELINE::SlugPtr const slug = addSlug(v->getTimeLine()->getTracks().first(), 0, 0, 99);
    // At 4 pixels a frame the 100 frames are 400 pixels wide, so the probe at x 300 is inside the
    // slug and far from the name at its left end.
    v->scaleTrackWidth(4.0);
    v->doZoomX();
    v->horizontalScrollBar()->setValue(0);
    SlugItem* const item = v->getTrackItems().first()->slugItems().first();
    QPoint const probe = v->mapFromScene(item->scenePos() + QPointF(300, 8));
    // The expected colour goes through a painter's blending on one pixel instead of arithmetic
    // done by hand.
    QImage reference(1, 1, QImage::Format_RGB32);
    reference.fill(QColor(60, 60, 60));
    EXPECT_EQ(v->viewport()->grab().toImage().pixelColor(probe), reference.pixelColor(0, 0));
    // The selection starts at the slug this time, so the second grab also shows that it reaches
    // the item.
    slug->selectSlugItem(true);
    {
        QPainter painter(&reference);
        painter.fillRect(reference.rect(), QColor(181, 213, 255, 77));
    }
    EXPECT_EQ(v->viewport()->grab().toImage().pixelColor(probe), reference.pixelColor(0, 0));
}

TEST_F(SlugItemTest, DraggingStartsOnlyPastTheDragDistance)
{
    std::unique_ptr<TimelineView> v = view(sequence({TIMELINE::TrackVideo}));
    TIMELINE::TrackPtr const track = v->getTimeLine()->getTracks().first();
    addSlug(track, 0, 0, 99);
    v->scaleTrackWidth(4.0);
    v->doZoomX();
    v->horizontalScrollBar()->setValue(0);
    SlugItem* const item = v->getTrackItems().first()->slugItems().first();
    QSignalSpy pressed(item, &SlugItem::pressed);
    QSignalSpy dragged(item, &SlugItem::dragged);
    QSignalSpy released(item, &SlugItem::released);
    QPoint const start = v->mapFromScene(item->scenePos() + QPointF(100, 20));
    int const distance = QApplication::startDragDistance();
    auto moveTo = [&](QPoint const& at) {
        // A move has no button of its own but lists those held down; the event is built by hand so
        // that it surely carries the left one.
        QMouseEvent move(QEvent::MouseMove, at, v->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &move);
    };
    QTest::mousePress(v->viewport(), Qt::LeftButton, {}, start);
    ASSERT_EQ(pressed.count(), 1);
    // The second argument is the x of the press inside the item, the 100 that start was made from.
    EXPECT_EQ(pressed.at(0).at(1).toReal(), 100.0);
    EXPECT_TRUE(item->isSelected());
    // The distance counts from the press and is itself enough: if it were 10, a move of 9 pixels
    // would stay silent and one of 10 would start the drag.
    moveTo(start + QPoint(distance - 1, 0));
    EXPECT_TRUE(dragged.isEmpty());
    moveTo(start + QPoint(distance, 0));
    ASSERT_EQ(dragged.count(), 1);
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, start + QPoint(distance, 0));
    EXPECT_EQ(released.count(), 1);
}

TEST_F(SlugItemTest, ShiftKeysWorkOnlyWithFocusAndAlwaysReachTheBaseHandling)
{
    SlugItem* const item = make(clipSlug());
    auto press = [&](QString const& text) {
        // The key code is 0, so the item can only go by the text of the event.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        // The scene hands the key straight to the item, focused or not, so it is the item that has
        // to check for focus.
        scene.sendEvent(item, &key);
        return key.isAccepted();
    };
    press("<");
    EXPECT_TRUE(parent.shifts.empty());

    // A scene takes focus only while a view of it is active.
    QGraphicsView host(&scene);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    scene.setFocusItem(item);
    ASSERT_TRUE(item->hasFocus());
    for (QString const& key : {QString("<"), QString("["), QString(">"), QString("]"), QString("x")})
        EXPECT_FALSE(press(key)) << key.toStdString(); // the base handling ignores the event
    // "<" and "[" shift by -1, ">" and "]" by 1, and "x" adds nothing. The press made without
    // focus left no entry either.
    EXPECT_EQ(parent.shifts, (std::vector<long>{-1, -1, 1, 1}));
}

TEST_F(SlugItemTest, ManualTrimsAreKeptInsideTheClip)
{
    SlugItem* const item = make(clipSlug()); // in 20, out 31, 100 frames
    // A left trim is held between frame 0 and the out point: -5 becomes 0 and 40 becomes 31, while
    // 25 and 31 pass unchanged.
    for (long frame : {-5L, 25L, 31L, 40L})
        item->manualTrimLeft(frame);
    // A right trim can't go before the in point, so 10 becomes 20. The parent only records the
    // calls, so the left trims above have not moved that point.
    for (long frame : {100L, 101L, 10L, 25L})
        item->manualTrimRight(frame);
    using Trim = FakeSlugItemParent::Trim;
    EXPECT_EQ(parent.leftTrims, (std::vector<Trim>{{0, false}, {25, false}, {31, false}, {31, false}}));
    EXPECT_EQ(parent.rightTrims, (std::vector<Trim>{{100, false}, {99, false}, {20, false}, {25, false}}));
    // The second value of a recorded trim tells the two roads apart: true from trimLeft, false
    // from the manual calls.
    item->trimLeft(22);
    EXPECT_EQ(parent.leftTrims.back(), (Trim{22, true}));
    // A trim from the model's group reaches the track as a manual one.
    item->getSlug()->trimSlugItemOnTrack(false, 0, 500);
    // The wanted frame 500 is cut to 99, the last of the clip's 100 frames.
    EXPECT_EQ(parent.rightTrims.back(), (Trim{99, false}));
}

TEST_F(SlugItemTest, OutsideASceneASelectionLeavesTheSlugAlone)
{
    TIMELINE::SlugPtr const slug = clipSlug();
    SlugItem item(slug, nullptr, spacer, settings, &parent, nullptr);
    // Without a scene the selection does not travel on to the slug.
    item.setSelected(true);
    EXPECT_FALSE(slug->isSelected());
    // This is the length of the whole clip, not of the 12 frames between its points.
    EXPECT_EQ(item.clipLength(), 100);
    SlugItem gap(spacerSlug(), nullptr, spacer, settings, &parent, nullptr);
    // A spacer has no clip that could run out, so its length is the largest signed 64 bit number.
    EXPECT_EQ(gap.clipLength(), 9223372036854775807L);
    EXPECT_EQ(gap.boundingRect(), QRectF(0, 0, 120, 45));
}

} // namespace
