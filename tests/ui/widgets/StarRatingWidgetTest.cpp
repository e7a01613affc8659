/*
 * The star rating is checked in three layers: the painter's geometry and pixels, the widget's
 * mouse handling, and the delegate's use of the painter. The first test compares the painter with
 * a star computed independently in this code; the widget and delegate tests then use the painter
 * itself as their reference. Images start from a known fill, so missing or extra painting shows up
 * as differing pixels.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/StarRatingWidget.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <cmath>

namespace {

// The star drawn from its definition: five points on the unit circle, moved down 0.2, turned by -17°.
QPolygonF referenceStar()
{
    QPolygonF star;
    double const theta = -17 * M_PI / 180;
    for (int k = 0; k < 5; ++k) {
        // A step of 2.512 radians is about two fifths of a turn, so the points come in the order
        // of a five-pointed star's strokes and not around its outline.
        double const x = 0.5 + 0.5 * std::cos(2.512 * k);
        double const y = 0.5 + 0.5 * std::sin(2.512 * k) + 0.2;
        star << QPointF(x * std::cos(theta) - y * std::sin(theta), x * std::sin(theta) + y * std::cos(theta));
    }
    return star;
}

// Draws one row either with the class under test, when star is null, or from the given polygon by
// the rules expected of that class. Both ways share the canvas, so the results compare pixel by
// pixel.
QImage paintRow(int rating, int count, int size, bool readOnly, QSize const& cell, QPolygonF const* star)
{
    QImage image(cell, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    if (star) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Centres the row vertically: a cell of 30 with stars of 10 starts at (30 - 10) / 2 = 10.
        painter.translate(0, (cell.height() - size) / 2);
        painter.scale(size, size);
        for (int i = 0; i < count; ++i) {
            // A rating beyond the count fills every star, and a negative one fills none. Unfilled
            // stars are drawn only when the row can be edited.
            if (i < rating || !readOnly) {
                painter.setBrush(i < rating ? QColor(255, 128, 0) : QColor(80, 80, 80, 120));
                // The strokes cross, so the middle is enclosed twice; an odd-even fill would leave
                // a hole there.
                painter.drawPolygon(*star, Qt::WindingFill);
            }
            // The painter is already scaled, so 1 is a whole star's width.
            painter.translate(1, 0);
        }
    } else {
        StarRatingPainter().paint(painter, QRect(QPoint(0, 0), cell), rating, count, size, readOnly);
    }
    painter.end();
    return image;
}

TEST_F(WidgetsTest, StarRatingPainterDrawsTheStarOfItsDefinition)
{
    QPolygonF const expected = referenceStar();
    QPolygonF const star = StarRatingPainter().star();
    // Must stop the test on a mismatch, since the loop indexes five points.
    ASSERT_EQ(star.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(star[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(star[i].y(), expected[i].y(), 1e-9) << i;
    }
    struct Case
    {
        int rating;
        bool readOnly;
    };
    for (Case c : {Case{3, true}, Case{3, false}, Case{9, true}, Case{0, false}, Case{-2, true}}) {
        QImage const drawn = paintRow(c.rating, 5, 10, c.readOnly, QSize(50, 30), nullptr);
        QImage const reference = paintRow(c.rating, 5, 10, c.readOnly, QSize(50, 30), &expected);
        // Same geometry through the same rasteriser: only antialiasing steps may differ.
        EXPECT_LE(differingPixels(drawn, reference, 3), 4) << c.rating << c.readOnly;
    }
    // A read-only row with no rating draws nothing; the cell of 30 starts the stars 10 pixels down.
    QImage blank(50, 30, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::black);
    EXPECT_EQ(differingPixels(paintRow(0, 5, 10, true, QSize(50, 30), nullptr), blank, 0), 0);
    QImage const one = paintRow(1, 1, 10, true, QSize(50, 30), nullptr);
    // Stays -1 if no star pixel is found, which then fails the lower bound below.
    int top = -1;
    for (int y = 0; y < 30 && top < 0; ++y) {
        for (int x = 0; x < 50; ++x) {
            // The background is black, so any red belongs to the star, even at a faint antialiased
            // edge.
            if (qRed(one.pixel(x, y)) > 0) {
                top = y;
                break;
            }
        }
    }
    EXPECT_GE(top, 10);
    EXPECT_LE(top, 12);
    EXPECT_EQ(StarRatingPainter().sizeHint(5, 20), QSize(100, 20));
}

TEST_F(WidgetsTest, StarPositionsMapToRatings)
{
    StarRatingWidget widget;
    EXPECT_EQ(widget.sizeHint(), QSize(100, 20));
    struct Case
    {
        int x;
        int star;
    };
    // Stars are 20 pixels wide and counted from 1: 19 / 20 + 1 gives 1 and 20 / 20 + 1 gives 2.
    // Position 100 is the first past the fifth star and gives -1.
    for (Case c : {Case{0, 1}, Case{19, 1}, Case{20, 2}, Case{79, 4}, Case{80, 5}, Case{99, 5}, Case{100, -1},
                   Case{250, -1}}) {
        EXPECT_EQ(widget.starAtPosition(c.x), c.star) << c.x;
    }
}

TEST_F(WidgetsTest, HoverShowsAndReleaseCommitsARating)
{
    StarRatingWidget widget;
    widget.setStarCount(2);
    // At its hint of 100 x 20 each star covers 20 pixels, so x = 70 lies on the fourth.
    widget.resize(widget.sizeHint());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy committed(&widget, &StarRatingWidget::starCountChangedByUser);

    hover(&widget, QPoint(70, 10));
    EXPECT_EQ(widget.shownCount(), 4);
    // The leave event is sent directly, so the result does not depend on the real pointer. It
    // brings back the committed 2, and hovering alone has committed nothing.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
    EXPECT_EQ(widget.shownCount(), 2);
    EXPECT_EQ(committed.count(), 0);

    hover(&widget, QPoint(70, 10));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(70, 10));
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toInt(), 4);
    EXPECT_EQ(widget.starCount(), 4);

    // x = 10 would be star 1, so an unchanged 4 and a signal count still at 1 show that both hover
    // and release are ignored.
    widget.setReadOnly(true);
    hover(&widget, QPoint(10, 10));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(widget.shownCount(), 4);
    EXPECT_EQ(committed.count(), 1);
    // Read-only: only the filled stars are drawn.
    QImage const drawn = widget.grab().toImage();
    QImage reference(widget.size(), QImage::Format_ARGB32_Premultiplied);
    reference.fill(widget.palette().color(QPalette::Window));
    QPainter painter(&reference);
    StarRatingPainter().paint(painter, reference.rect(), 4, 5, 20, true);
    painter.end();
    EXPECT_EQ(differingPixels(drawn, reference, 1), 0);
}

TEST_F(WidgetsTest, StarDelegatePaintsFiveReadOnlyStarsFromTheDisplayRole)
{
    QStandardItemModel model;
    auto* item = new QStandardItem;
    item->setData(3, Qt::DisplayRole);
    // The model takes ownership of the item.
    model.appendRow(item);
    StarRatingDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 50, 10);
    // The selected state makes the delegate fill the cell with the highlight colour, which is set
    // to a fixed value so the reference does not depend on the desktop's palette.
    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    option.palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
    QImage drawn(50, 10, QImage::Format_ARGB32_Premultiplied);
    // Black differs from the highlight, so a background left unpainted would be noticed.
    drawn.fill(Qt::black);
    QPainter painter(&drawn);
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();

    QImage reference(50, 10, QImage::Format_ARGB32_Premultiplied);
    reference.fill(QColor(0, 0, 200));
    QPainter refPainter(&reference);
    // Five stars in a cell of 50 x 10 are 10 pixels each, and the 3 must come from the item's
    // display role.
    StarRatingPainter().paint(refPainter, reference.rect(), 3, 5, 10, true);
    refPainter.end();
    EXPECT_EQ(differingPixels(drawn, reference, 0), 0);
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(50, 10));
}

} // namespace
