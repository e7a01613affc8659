#pragma once

#include <QPointF>
#include <QVector>

class QColor;
class QPainter;
class QPainterPath;
class QPoint;

// One editable five-point tone curve: the control points the user moves, the knots the drawn curve passes
// through (a uniform cubic B-spline clamped at both ends) and the Bezier handles between them.
class BezierCurve
{
public:
    BezierCurve(unsigned id, unsigned pointCount, double range, double lineWidth);

    void reset();
    void update();
    void calcDataPoints();
    void calcDivisionPoints();

    unsigned getId() const { return m_id; }
    void setLineWidth(double width) { m_lineWidth = width; }
    double lineWidth() const { return m_lineWidth; }

    void setControlPoints(QVector<QPointF> const& points);
    void setControlPointsX(QVector<double> const& values);
    void setControlPointsY(QVector<double> const& values);
    void setControlPointX(int index, double value);
    void setControlPointY(int index, double value);
    void setControlPoint(int index, QPointF const& point);

    void getControlPoints(QPointF* points, unsigned maximum) const;
    void getControlPoints(QVector<QPointF>& points) const;
    double getControlPointX(int index) const { return m_controlPoints[index].x(); }
    double getControlPointY(int index) const { return m_controlPoints[index].y(); }
    QPointF getControlPoint(int index) const { return m_controlPoints[index]; }
    QVector<QPointF> const& dataPoints() const { return m_dataPoints; }
    QVector<QPointF> const& divisionPoints() const { return m_divisionPoints; }

    double getDistanceToPoint(int index, QPointF const& p) const;
    int getClosestPointIndex(QPoint const& p, double maximumDistance) const;
    bool isCloseToPoint(QPointF const& p, double maximumDistance) const;

    void paintLine(QPainter& painter, QColor const& colour, double alpha, double width) const;
    // The drawn curve between the end points, segment by segment (the flat ends are drawn apart).
    QPainterPath curvePath() const;
    void paintControlPoints(QPainter& painter, double radius) const;

private:
    unsigned m_id;
    unsigned m_count;
    double m_range;
    double m_lineWidth;
    QVector<QPointF> m_controlPoints;
    QVector<QPointF> m_dataPoints;
    QVector<QPointF> m_divisionPoints;
};
