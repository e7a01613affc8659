/*
 * Drives a CurveWidget with mouse events, slot calls and whole curve families, then checks its
 * points, signals and picture. An edit sends curveChanged at once but curveDelta only after 500 ms
 * without another change, with the curve before and after the burst. A preset sends a single
 * curveFamilyDelta instead. Points are held in 0 to 1000, while default curves and deltas use 0 to
 * 1. Moving a point past a neighbour pushes the neighbour along, so the x values stay in order.
 */
#include "ui/grading/curves/CurveWidget.h"
#include "tests/ui/grading/GradingTestSupport.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using ClipLookTypes::CurveType;

namespace {

class CurveWidgetTest : public ::testing::Test
{
protected:
    gradingtest::WithApplication application{"test_ui_grading_curves"};
    CurveWidgetTest() { gradingtest::app("test_ui_grading_curves"); }

    void SetUp() override
    {
        // The pixel positions in the tests rely on this size: 1000 units over 250 pixels make 4
        // units a pixel.
        widget.setFixedSize(250, 250);
        // Pairs of x and y in 0 to 1. This curve is also the one that the first delta is expected
        // to report as its before side.
        double const identity[10] = {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1};
        widget.setDefaultCurve(identity);
    }

    QVector<QPointF> luma() const
    {
        QVector<QPointF> points;
        widget.getDataPoints(ClipLookTypes::CurveLuma, points);
        return points;
    }

    // The extra move makes the point travel in two steps: a drag from (0, 249) to (-20, 249) goes
    // by (-10, 249). Positions outside the widget are allowed, to test the clamping.
    void drag(QPoint from, QPoint to)
    {
        gradingtest::sendMouse(&widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
        QPoint const middle = (from + to) / 2;
        gradingtest::sendMouse(&widget, QEvent::MouseMove, middle, Qt::LeftButton);
        gradingtest::sendMouse(&widget, QEvent::MouseMove, to, Qt::LeftButton);
        gradingtest::sendMouse(&widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    CurveWidget widget{true, true, true, true};
};

// Equal x values pass, because points may meet at the left or right edge.
void expectOrdered(QVector<QPointF> const& points)
{
    for (int i = 1; i < points.size(); ++i)
        EXPECT_LE(points[i - 1].x(), points[i].x()) << "points " << i - 1 << " and " << i;
}

// Pixel (px, py) of the 250 x 250 widget is the curve point (4 px, 1000 - 4 py).
TEST_F(CurveWidgetTest, DraggedPointsKeepTheirOrderAndStayInTheSquare)
{
    struct Case
    {
        char const* name;
        int shadowsX; // set first through the input slot
        // A press need not hit a point exactly: pixel (0, 249) is (0, 4), close enough to take
        // shadows at (0, 0).
        QPoint from, to;
        int index;
        QPointF expected;
        // Index and final x of the neighbours that the dragged point pushes or meets.
        std::vector<std::pair<int, double>> pushedX;
    } const cases[] = {
        // Midtones dragged left past darks pushes darks 0.01 left of it, and darks pushes shadows.
        {"push to the left", 100, {125, 125}, {10, 125}, 2, {40, 500}, {{1, 39.99}, {0, 39.98}}},
        {"below zero", 0, {0, 249}, {-20, 249}, 0, {0, 4}, {}},
        {"above the top", 0, {62, 187}, {62, -30}, 1, {248, 1000}, {}},
        // Shadows at the edge is not pushed: both meet at x = 0.
        {"meet at the left edge", 0, {62, 187}, {-5, 187}, 1, {0, 252}, {{0, 0.0}}},
        // Lights is pushed to the right edge, where it meets highlights.
        {"meet at the right edge", 0, {125, 125}, {260, 125}, 2, {1000, 500}, {{3, 1000.0}, {4, 1000.0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one widget, so each begins by undoing the drag before it.
        widget.reset();
        // At 100, shadows lies in the way of darks arriving at 39.99 and has to be pushed as well;
        // at 0 it is already at the edge.
        widget.setShadowsInput(c.shadowsX);
        drag(c.from, c.to);
        QVector<QPointF> const points = luma();
        EXPECT_NEAR(points[c.index].x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(points[c.index].y(), c.expected.y(), 1e-9);
        for (auto const& [index, x] : c.pushedX)
            EXPECT_NEAR(points[index].x(), x, 1e-9) << "pushed point " << index;
        expectOrdered(points);
        for (QPointF const& p : points) {
            EXPECT_GE(p.x(), 0.0);
            EXPECT_LE(p.x(), 1000.0);
        }
    }
}

TEST_F(CurveWidgetTest, PressesFarFromEveryPointSelectNothing)
{
    QSignalSpy started(&widget, &CurveWidget::editingStarted);
    QSignalSpy finished(&widget, &CurveWidget::editingFinished);
    QSignalSpy changed(&widget, &CurveWidget::curveChanged);
    QVector<QPointF> const before = luma();
    // (80, 500) is more than 80 units from every point.
    drag({20, 125}, {60, 100});
    EXPECT_EQ(luma(), before);
    EXPECT_EQ(changed.count(), 0);
    // The editing signals frame the press and release even when no point was picked up.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);

    // A press on a point with less than 0.5 units of movement changes nothing either.
    gradingtest::sendMouse(&widget, QEvent::MouseButtonPress, {125, 125}, Qt::LeftButton);
    gradingtest::sendMouse(&widget, QEvent::MouseMove, {125, 125}, Qt::LeftButton);
    gradingtest::sendMouse(&widget, QEvent::MouseButtonRelease, {125, 125}, Qt::NoButton);
    EXPECT_EQ(luma(), before);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(CurveWidgetTest, HoveringNearAPointShowsTheCrossCursor)
{
    // The limit expected for hovering is 40 units, tighter than the 80 for a press. At 4 units a
    // pixel, x = 135 is 540, exactly 40 from midtones, and the next pixel is already outside.
    struct Case
    {
        QPoint at;
        Qt::CursorShape shape;
    } const cases[] = {
        {{134, 125}, Qt::CrossCursor}, // (536, 500): 36 units from midtones
        {{135, 125}, Qt::CrossCursor}, // 40 units: inclusive
        {{136, 125}, Qt::ArrowCursor}, // 44 units
        {{0, 249}, Qt::CrossCursor},   // on shadows
    };
    for (auto const& c : cases) {
        // No button is held, so the move is a hover and not a drag.
        gradingtest::sendMouse(&widget, QEvent::MouseMove, c.at, Qt::NoButton);
        EXPECT_EQ(widget.cursor().shape(), c.shape) << c.at.x();
    }
}

TEST_F(CurveWidgetTest, ABurstOfChangesGivesOneDelta500msAfterTheLast)
{
    QSignalSpy changed(&widget, &CurveWidget::curveChanged);
    QSignalSpy delta(&widget, &CurveWidget::curveDelta);
    QElapsedTimer clock;
    qint64 longestGap = 0;
    // When the delta came, after the change before it.
    qint64 deltaAt = -1;
    // Context object for the connection. It is declared after the variables that the lambda
    // captures by reference, so it goes first and disconnects the lambda before they end; the
    // widget itself outlives the test body.
    QObject watch;
    QObject::connect(&widget, &CurveWidget::curveDelta, &watch, [&] {
        // Keeps the time of the first delta only.
        if (deltaAt < 0)
            deltaAt = clock.elapsed();
    });
    // About 100 ms apart, so each change arrives well before the 500 ms of quiet are over and puts
    // the delta off again.
    for (int value : {40, 80, 120}) {
        if (clock.isValid())
            longestGap = std::max(longestGap, clock.elapsed());
        widget.setShadowsInput(value);
        // Restarted after each change, so that in the end it measures from the third one.
        clock.start();
        QTest::qWait(100);
    }
    // A busy machine that held this thread for the half second between two changes let the earlier one
    // commit on its own: such a burst shows nothing.
    if (longestGap >= 475)
        GTEST_SKIP() << "the changes came " << longestGap << " ms apart";
    EXPECT_EQ(changed.count(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(delta.count() > 0, 60000);
    // 500 ms after the third change, less the 5 % a coarse timer may fire early.
    EXPECT_GE(deltaAt, 470);
    // Long enough for a second delta to arrive if an earlier change had left its own timer
    // running.
    QTest::qWait(600);
    ASSERT_EQ(delta.count(), 1);
    QList<QVariant> const args = delta.takeFirst();
    EXPECT_EQ(args[0].toString(), QStringLiteral("Luma Shadows X"));
    EXPECT_EQ(args[1].value<CurveType>(), ClipLookTypes::CurveLuma);
    QVector<QPointF> const before = args[2].value<QVector<QPointF>>();
    QVector<QPointF> const now = args[3].value<QVector<QPointF>>();
    // The curve from before the whole burst, not the one left by the second change; the after side
    // holds the last value, 120 / 1000 = 0.12.
    EXPECT_EQ(before, (QVector<QPointF>{{0, 0}, {0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}}));
    EXPECT_DOUBLE_EQ(now[0].x(), 0.12);
    // The next burst starts from this commit.
    EXPECT_EQ(widget.defaultCurves().value(ClipLookTypes::CurveLuma), now);
}

TEST_F(CurveWidgetTest, PointSlotsAndTheirLimits)
{
    QSignalSpy changed(&widget, &CurveWidget::curveChanged);
    // Output slots do not clamp; the settings controls keep themselves within the square.
    widget.setHighlightsOutput(1200);
    EXPECT_EQ(luma()[4].y(), 1200.0);
    // Input slots go through the bounds check and push neighbours.
    widget.setDarksInput(600);
    EXPECT_EQ(luma()[1].x(), 600.0);
    EXPECT_NEAR(luma()[2].x(), 600.01, 1e-9);
    // One signal for each slot call: the darks input moved two points but was reported once.
    EXPECT_EQ(changed.count(), 2);

    // Blocking silences curveChanged without stopping the edit: lights still moves to 900 while
    // the count stays at 2.
    widget.setBlockUpdate(true);
    widget.setLightsOutput(900);
    widget.setBlockUpdate(false);
    EXPECT_EQ(luma()[3].y(), 900.0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(CurveWidgetTest, APresetGivesOneFamilyDeltaAndNoLaterDelta)
{
    // Red is made active so that the point signals below have to come from the red curve and not
    // from luma.
    widget.setActiveCurveMode(ClipLookTypes::CurveRed);
    QSignalSpy familyDelta(&widget, &CurveWidget::curveFamilyDelta);
    QSignalSpy delta(&widget, &CurveWidget::curveDelta);
    QSignalSpy changed(&widget, &CurveWidget::curveChanged);
    QSignalSpy darksOutput(&widget, &CurveWidget::darksOutputChanged);
    ClipLookTypes::CurveFamily family;
    QVector<QPointF> const low{{0, 0}, {100, 20}, {330, 330}, {700, 770}, {1000, 1000}};
    QVector<QPointF> const identity{{0, 0}, {250, 250}, {500, 500}, {750, 750}, {1000, 1000}};
    family[ClipLookTypes::CurveLuma] = low;
    family[ClipLookTypes::CurveRed] = low;
    family[ClipLookTypes::CurveGreen] = identity;
    family[ClipLookTypes::CurveBlue] = identity;
    widget.setCurveFamily(family, 3);

    ASSERT_EQ(familyDelta.count(), 1);
    EXPECT_EQ(familyDelta[0][0].toString(), QStringLiteral("Curve Preset 3"));
    // One for each curve in the family, whereas the darks output is reported only once, for the
    // active curve.
    EXPECT_EQ(changed.count(), 4);
    ASSERT_EQ(darksOutput.count(), 1);
    EXPECT_EQ(darksOutput[0][0].toInt(), 20);
    // The caller's family comes back normalized, as the delta's after side.
    EXPECT_DOUBLE_EQ(family[ClipLookTypes::CurveRed][1].x(), 0.1);
    EXPECT_EQ(familyDelta[0][2].value<ClipLookTypes::CurveFamily>(), family);
    // Longer than the 500 ms delay: the four changes must not leave an ordinary delta waiting
    // after the family delta.
    QTest::qWait(700);
    EXPECT_EQ(delta.count(), 0);
    QVector<QPointF> red;
    widget.getDataPoints(ClipLookTypes::CurveRed, red);
    EXPECT_EQ(red, low);
}

TEST_F(CurveWidgetTest, ShortPointListsAreRefused)
{
    QSignalSpy changed(&widget, &CurveWidget::curveChanged);
    QSignalSpy started(&widget, &CurveWidget::editingStarted);
    QSignalSpy familyDelta(&widget, &CurveWidget::curveFamilyDelta);
    QVector<QPointF> const before = luma();
    widget.setDataPoints(ClipLookTypes::CurveLuma, {{0, 0}, {300, 300}, {1000, 1000}});
    EXPECT_EQ(luma(), before);

    // Only luma is present, and with five good points. The family is refused as a whole, so even
    // that curve is not taken over and no signal is sent.
    ClipLookTypes::CurveFamily lacking;
    lacking[ClipLookTypes::CurveLuma] = {{0, 0}, {100, 20}, {330, 330}, {700, 770}, {1000, 1000}};
    widget.setCurveFamily(lacking, 2);
    EXPECT_EQ(luma(), before);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(familyDelta.count(), 0);
}

// The widget's picture against one painted here from the five-point formula.
TEST_F(CurveWidgetTest, PaintsTheCurvesAsTheFormulaDraws)
{
    // Red is bent and set apart from the diagonal, so that a wrong formula or a mixed-up curve
    // changes the picture.
    QVector<QPointF> const red{{0, 100}, {300, 200}, {500, 600}, {700, 800}, {1000, 900}};
    widget.setDataPoints(ClipLookTypes::CurveRed, red);
    // The widget's own painting, without the window background behind it.
    QImage grabbed(250, 250, QImage::Format_ARGB32);
    grabbed.fill(Qt::transparent);
    widget.render(&grabbed, QPoint(), QRegion(), QWidget::DrawChildren);

    QImage expected(250, 250, QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    QPainter p(&expected);
    p.fillRect(expected.rect(), QColor(63, 63, 63, 175));
    // Flips y and fits 1000 units into 250 pixels. The painter applies the translation to a point
    // first: (500, 500) becomes (500, -500) and then pixel (125, 125).
    p.scale(0.25, -0.25);
    p.translate(0, -1000);
    p.setRenderHint(QPainter::Antialiasing);
    auto pen = [](QColor colour, double width) {
        return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    };
    p.setPen(pen(QColor(255, 255, 255, 127), 0.1));
    p.drawLine(QPointF(0, 0), QPointF(1000, 1000));
    auto path = [](QVector<QPointF> const& c) {
        // The ends are fixed and the inner knots are weighted 1, 4, 1. Knot 1 of the red curve is
        // ((0 + 1200 + 500) / 6, (100 + 800 + 600) / 6), about (283.3, 250), and not its control
        // point (300, 200).
        QPointF const k[5] = {c[0], (c[0] + 4 * c[1] + c[2]) / 6, (c[1] + 4 * c[2] + c[3]) / 6,
                              (c[2] + 4 * c[3] + c[4]) / 6, c[4]};
        QPainterPath line(k[0]);
        // One cubic for each pair of neighbouring control points, with handles at one and two
        // thirds between them.
        for (int i = 1; i < 5; ++i)
            line.cubicTo((2 * c[i - 1] + c[i]) / 3, (c[i - 1] + 2 * c[i]) / 3, k[i]);
        return line;
    };
    QVector<QPointF> const identity{{0, 0}, {250, 250}, {500, 500}, {750, 750}, {1000, 1000}};
    QColor const inactive[3] = {QColor(255, 0, 0, 127), QColor(0, 255, 0, 127), QColor(0, 0, 255, 127)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(pen(inactive[i], 3));
        p.drawPath(path(i == 0 ? red : identity));
    }
    // The active luma curve comes after the colours, and the points after it. The order matters
    // because green and blue lie on the same diagonal and would otherwise cover it.
    p.setPen(pen(Qt::white, 7));
    p.drawPath(path(identity));
    p.setPen(QColor(34, 34, 34));
    p.setBrush(QColor(255, 178, 0));
    for (QPointF const& c : identity)
        p.drawEllipse(c, 20, 20);
    p.end();

    // Counts pixels whose red, green and blue differ by more than 90 in total, which leaves room
    // for small differences in edge smoothing. Alpha is not compared.
    int differing = 0;
    for (int y = 0; y < 250; ++y) {
        for (int x = 0; x < 250; ++x) {
            QColor const a = grabbed.pixelColor(x, y);
            QColor const b = expected.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) >
                90)
                ++differing;
        }
    }
    // Only the one-point end caps are not painted here.
    EXPECT_LT(differing, 100);
    // The centre pixel is (500, 500), inside the midtones point. An exact match shows that the
    // points lie on top of the curves.
    EXPECT_EQ(grabbed.pixelColor(125, 125), QColor(255, 178, 0));
}

} // namespace
