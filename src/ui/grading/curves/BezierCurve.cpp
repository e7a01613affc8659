/*
 * Turns a set of movable control points into a smooth curve that can be drawn. The control points
 * are the only input: their setters change them and call update, which recomputes the on-curve
 * knots and the Bezier handles that curvePath joins into cubic segments. The hit tests and
 * painting only read this state and use the same coordinates as the points.
 */
#include "ui/grading/curves/BezierCurve.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

// Each segment between neighbours has two handles, so five points need eight. The lower bound of 0
// covers a count of 0, which would otherwise give -2.
BezierCurve::BezierCurve(unsigned id, unsigned pointCount, double range, double lineWidth)
    : m_id(id), m_count(pointCount), m_range(range), m_lineWidth(lineWidth),
      m_controlPoints(static_cast<int>(pointCount)), m_dataPoints(static_cast<int>(pointCount)),
      m_divisionPoints(std::max(0, 2 * static_cast<int>(pointCount) - 2))
{
    reset();
}

void BezierCurve::reset()
{
    if (m_count == 0)
        return;
    // With five points and a range of 100 the step is 0.25 and the points lie at 0, 25, 50, 75 and
    // 100 on both axes. On this even diagonal the knots equal the control points, so they are
    // copied instead of computed.
    double const step = m_count > 1 ? 1.0 / static_cast<double>(m_count - 1) : 0.0;
    // Grown by addition, not i * step, so the points match those of a curve built point by point.
    double t = 0.0;
    for (int i = 0; i < static_cast<int>(m_count); ++i) {
        m_controlPoints[i] = QPointF(m_range * t, m_range * t);
        m_dataPoints[i] = m_controlPoints[i];
        t += step;
    }
    calcDivisionPoints();
}

void BezierCurve::update()
{
    calcDataPoints();
    calcDivisionPoints();
}

// An inner knot is (previous + 4 * own + next) / 6. With heights 0, 40, 50, 75, 100 the second
// knot is (0 + 160 + 50) / 6 = 35. That is midway between the handles on either side, which keeps
// the joint smooth; changing one formula without the other would put a kink there.
void BezierCurve::calcDataPoints()
{
    // The knots are defined for five points; other counts keep their control points as knots.
    if (m_count != 5) {
        m_dataPoints = m_controlPoints;
        return;
    }
    QVector<QPointF> const& p = m_controlPoints;
    auto knot = [](float a, float b, float c) { return static_cast<double>(a + 4.0f * b + c); };
    auto x = [&](int i) { return static_cast<float>(p[i].x()); };
    auto y = [&](int i) { return static_cast<float>(p[i].y()); };
    m_dataPoints[0] = p[0];
    m_dataPoints[4] = p[4];
    // Inner sums in single precision, the end points and the division in double.
    m_dataPoints[1] = QPointF((p[0].x() + static_cast<double>(4.0f * x(1) + x(2))) / 6.0,
                              (p[0].y() + static_cast<double>(4.0f * y(1) + y(2))) / 6.0);
    m_dataPoints[2] = QPointF(knot(x(1), x(2), x(3)) / 6.0, knot(y(1), y(2), y(3)) / 6.0);
    m_dataPoints[3] = QPointF((static_cast<double>(x(2) + 4.0f * x(3)) + p[4].x()) / 6.0,
                              (static_cast<double>(y(2) + 4.0f * y(3)) + p[4].y()) / 6.0);
}

void BezierCurve::calcDivisionPoints()
{
    if (m_count < 2)
        return;
    for (int i = 0; i + 1 < static_cast<int>(m_count); ++i) {
        QPointF const& a = m_controlPoints[i];
        QPointF const& b = m_controlPoints[i + 1];
        // Segment i owns handles 2i and 2i + 1, at one and two thirds of the way: between 0 and 30
        // they lie at about 10 and 20.
        m_divisionPoints[2 * i] = 0.666667 * a + 0.333333 * b;
        m_divisionPoints[2 * i + 1] = 0.333333 * a + 0.666667 * b;
    }
}

void BezierCurve::setControlPoints(QVector<QPointF> const& points)
{
    // Surplus points are ignored, and a shorter list leaves the remaining control points
    // unchanged.
    int const n = std::min(static_cast<int>(m_count), points.size());
    std::copy(points.begin(), points.begin() + n, m_controlPoints.begin());
    update();
}

void BezierCurve::setControlPointsX(QVector<double> const& values)
{
    int const n = std::min(static_cast<int>(m_count), values.size());
    for (int i = 0; i < n; ++i)
        m_controlPoints[i].setX(values[i]);
    update();
}

void BezierCurve::setControlPointsY(QVector<double> const& values)
{
    int const n = std::min(static_cast<int>(m_count), values.size());
    for (int i = 0; i < n; ++i)
        m_controlPoints[i].setY(values[i]);
    update();
}

// The index is not range-checked here and must be below the point count. Each call recomputes the
// whole curve, so the list setters suit changes to several points.
void BezierCurve::setControlPointX(int index, double value)
{
    m_controlPoints[index].setX(value);
    update();
}

void BezierCurve::setControlPointY(int index, double value)
{
    m_controlPoints[index].setY(value);
    update();
}

void BezierCurve::setControlPoint(int index, QPointF const& point)
{
    m_controlPoints[index] = point;
    update();
}

// The caller's array needs room for the smaller of the point count and the maximum; the number
// written is not returned.
void BezierCurve::getControlPoints(QPointF* points, unsigned maximum) const
{
    unsigned const n = std::min(m_count, maximum);
    std::copy(m_controlPoints.begin(), m_controlPoints.begin() + static_cast<int>(n), points);
}

void BezierCurve::getControlPoints(QVector<QPointF>& points) const
{
    points = m_controlPoints;
}

double BezierCurve::getDistanceToPoint(int index, QPointF const& p) const
{
    QPointF const d = m_controlPoints[index] - p;
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

int BezierCurve::getClosestPointIndex(QPoint const& p, double maximumDistance) const
{
    QPointF const probe(p);
    int found = -1;
    double best = -1.0;
    for (int i = 0; i < m_controlPoints.size(); ++i) {
        double const d = getDistanceToPoint(i, probe);
        // The first hit must be strictly nearer than the limit and later ones strictly nearer than
        // the best, so a tie keeps the lower index. With limit 10, distances 12, 8, 8 give index
        // 1; no hit gives -1.
        if ((found < 0 && d < maximumDistance) || (found >= 0 && d < best)) {
            found = i;
            best = d;
        }
    }
    return found;
}

bool BezierCurve::isCloseToPoint(QPointF const& p, double maximumDistance) const
{
    for (int i = 0; i < m_controlPoints.size(); ++i) {
        // A point exactly at the limit counts here, whereas getClosestPointIndex leaves it out.
        if (getDistanceToPoint(i, p) <= maximumDistance)
            return true;
    }
    return false;
}

void BezierCurve::paintLine(QPainter& painter, QColor const& colour, double alpha, double width) const
{
    if (m_count == 0)
        return;
    QColor c(colour);
    // The alpha, from 0 to 1, replaces the colour's own. The new pen stays on the painter
    // afterwards.
    c.setAlphaF(alpha);
    painter.setPen(QPen(QBrush(c), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QPointF const& first = m_controlPoints.first();
    QPointF const& last = m_controlPoints.last();
    // Flat lines extend the curve from its end points to 0 and to the range, for when the end
    // points have been moved inwards.
    painter.drawLine(QPoint(0, static_cast<int>(first.y())),
                     QPoint(static_cast<int>(first.x()), static_cast<int>(first.y())));
    painter.drawLine(QPoint(static_cast<int>(m_range), static_cast<int>(last.y())),
                     QPoint(static_cast<int>(last.x()), static_cast<int>(last.y())));
    painter.drawPath(curvePath());
}

QPainterPath BezierCurve::curvePath() const
{
    // Needs at least one knot, which paintLine checks before calling. Segment i then uses handles
    // 2i - 2 and 2i - 1, so the fourth takes 6 and 7.
    QPainterPath path(m_dataPoints.first());
    for (int i = 1; i < static_cast<int>(m_count); ++i)
        path.cubicTo(m_divisionPoints[2 * i - 2], m_divisionPoints[2 * i - 1], m_dataPoints[i]);
    return path;
}

void BezierCurve::paintControlPoints(QPainter& painter, double radius) const
{
    // Uses the painter's current pen and brush. A point at 50 with radius 4 covers 46 to 54.
    for (QPointF const& p : m_controlPoints)
        painter.drawEllipse(QRectF(p.x() - radius, p.y() - radius, 2 * radius, 2 * radius));
}
