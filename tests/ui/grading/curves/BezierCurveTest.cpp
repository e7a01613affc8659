#include "ui/grading/curves/BezierCurve.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

QVector<QPointF> curvePoints(std::vector<QPointF> const& points)
{
    return QVector<QPointF>(points.begin(), points.end());
}

void expectPoints(QVector<QPointF> const& actual, std::vector<QPointF> const& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[static_cast<int>(i)].x(), expected[i].x(), tolerance) << "point " << i;
        EXPECT_NEAR(actual[static_cast<int>(i)].y(), expected[i].y(), tolerance) << "point " << i;
    }
}

TEST(BezierCurveTest, DerivedPointsFollowTheControlPoints)
{
    struct Case
    {
        char const* name;
        std::vector<QPointF> control;
        std::vector<QPointF> data;
    } const cases[] = {
        {"diagonal",
         {{0, 0}, {250, 250}, {500, 500}, {750, 750}, {1000, 1000}},
         {{0, 0}, {250, 250}, {500, 500}, {750, 750}, {1000, 1000}}},
        // The drawn curve does not pass through a moved control point.
        {"raised midtones",
         {{0, 0}, {250, 250}, {500, 700}, {750, 750}, {1000, 1000}},
         {{0, 0}, {250, 1700.0 / 6}, {500, 3800.0 / 6}, {750, 4700.0 / 6}, {1000, 1000}}},
        {"shadows lifted, highlights pulled",
         {{100, 200}, {250, 250}, {500, 500}, {750, 750}, {900, 800}},
         {{100, 200}, {1600.0 / 6, 1700.0 / 6}, {500, 500}, {4400.0 / 6, 4300.0 / 6}, {900, 800}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        BezierCurve curve(0, 5, 1000.0, 1.0);
        curve.setControlPoints(curvePoints(c.control));
        expectPoints(curve.dataPoints(), c.data, 1e-3);
        // Each segment's handles sit at (about) a third and two thirds between its control points.
        QVector<QPointF> const& division = curve.divisionPoints();
        ASSERT_EQ(division.size(), 8);
        for (int i = 0; i < 4; ++i) {
            QPointF const a = c.control[static_cast<std::size_t>(i)];
            QPointF const b = c.control[static_cast<std::size_t>(i + 1)];
            EXPECT_NEAR(division[2 * i].x(), 0.666667 * a.x() + 0.333333 * b.x(), 1e-9);
            EXPECT_NEAR(division[2 * i + 1].y(), 0.333333 * a.y() + 0.666667 * b.y(), 1e-9);
        }
    }
}

TEST(BezierCurveTest, NewCurveIsTheDiagonalWithSixDigitHandles)
{
    BezierCurve curve(3, 5, 1000.0, 1.0);
    EXPECT_EQ(curve.getId(), 3u);
    QVector<QPointF> points;
    curve.getControlPoints(points);
    expectPoints(points, {{0, 0}, {250, 250}, {500, 500}, {750, 750}, {1000, 1000}}, 0.0);
    // The six-digit weights, not exact thirds.
    EXPECT_DOUBLE_EQ(curve.divisionPoints()[0].x(), 83.33325);
    EXPECT_DOUBLE_EQ(curve.divisionPoints()[1].x(), 166.66675);
    EXPECT_DOUBLE_EQ(curve.divisionPoints()[1].y(), 166.66675);
}

TEST(BezierCurveTest, PartialSettersAndReadersKeepToTheirCounts)
{
    BezierCurve curve(0, 5, 1000.0, 1.0);
    curve.setControlPointsX({10, 260, 510});
    QVector<QPointF> points;
    curve.getControlPoints(points);
    expectPoints(points, {{10, 0}, {260, 250}, {510, 500}, {750, 750}, {1000, 1000}}, 0.0);
    // Still recomputed: knot 1 is (P0 + 4 P1 + P2) / 6.
    EXPECT_NEAR(curve.dataPoints()[1].x(), (10 + 4 * 260 + 510) / 6.0, 1e-9);

    QPointF three[5] = {};
    curve.getControlPoints(three, 3);
    EXPECT_EQ(three[2], QPointF(510, 500));
    EXPECT_EQ(three[3], QPointF(0, 0));
    QPointF ten[10] = {};
    curve.getControlPoints(ten, 10);
    EXPECT_EQ(ten[4], QPointF(1000, 1000));
    EXPECT_EQ(ten[5], QPointF(0, 0));
}

TEST(BezierCurveTest, HitTestsOnTheControlPoints)
{
    BezierCurve curve(0, 5, 1000.0, 1.0);
    struct Case
    {
        char const* name;
        QPoint probe;
        double distance;
        int closest;
        bool close;
    } const cases[] = {
        // Exactly at the distance: close (inclusive), but not found (strict).
        {"on the limit", QPoint(250, 330), 80.0, -1, true},
        {"just inside", QPoint(250, 329), 80.0, 1, true},
        // (375, 375) is as far from darks as from midtones: the lower index wins.
        {"tie", QPoint(375, 375), 200.0, 1, true},
        {"nearest of several", QPoint(480, 480), 400.0, 2, true},
        {"nothing near", QPoint(100, 900), 80.0, -1, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(curve.getClosestPointIndex(c.probe, c.distance), c.closest);
        EXPECT_EQ(curve.isCloseToPoint(QPointF(c.probe), c.distance), c.close);
    }
}

// Paints in curve space on a 100 x 100 image (10 units a pixel), y up, as the curve widget does.
QImage paintCurve(BezierCurve const& curve)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(0.1, -0.1);
    painter.translate(0, -1000);
    curve.paintLine(painter, Qt::white, 1.0, 20.0);
    return image;
}

TEST(BezierCurveTest, PaintingExtendsTheEndsFlatToTheEdges)
{
    BezierCurve curve(0, 5, 1000.0, 1.0);
    curve.setControlPoints(curvePoints({{300, 200}, {400, 350}, {500, 500}, {600, 650}, {700, 800}}));
    QImage const image = paintCurve(curve);
    // Row of y = 200 from x = 0 to the first point, and of y = 800 from the last point to the right edge.
    for (int x = 1; x < 29; ++x)
        EXPECT_EQ(image.pixelColor(x, 80), QColor(Qt::white)) << x;
    for (int x = 71; x < 99; ++x)
        EXPECT_EQ(image.pixelColor(x, 20), QColor(Qt::white)) << x;
    // Nothing left of the first point above its height.
    EXPECT_EQ(image.pixelColor(10, 50), QColor(Qt::black));
}

} // namespace
