/*
 * Edits up to four five-point curves by mouse or setter, paints them and reports the changes.
 * Points are held in 0 to 1000 units and leave in curveChanged and the deltas divided by 1000,
 * while the per-point signals carry whole units. Drags and input setters pass through
 * checkBounds(), which keeps the points in x order, and then notifyChanged(), which reports at
 * once and restarts the delay timer. When it runs out, onChangeTimeout() sends the delta for the
 * active curve, so endPendingChange() belongs before a switch by setActiveCurveMode().
 */
#include "ui/grading/curves/CurveWidget.h"

#include "core/Logger.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The five points' names in change texts, shadows first.
std::array<char const*, CurveWidget::PointCount> const CurveWidgetPointNames = {
    "Shadows", "Darks", "Midtones", "Lights", "Highlights"};

// The order matches the constructor's four flags, which are paired with these types by index.
std::array<ClipLookTypes::CurveType, 4> const CurveWidgetTypes = {
    ClipLookTypes::CurveLuma, ClipLookTypes::CurveRed, ClipLookTypes::CurveGreen, ClipLookTypes::CurveBlue};

} // namespace

// Builds just the curves whose flag is set. The active type starts as luma even when luma is off;
// editing then does nothing until setActiveCurveMode() picks a curve that exists.
CurveWidget::CurveWidget(bool luma, bool red, bool green, bool blue, QWidget* parent) : QWidget(parent)
{
    std::array<bool, 4> const enabled = {luma, red, green, blue};
    for (std::size_t i = 0; i < CurveWidgetTypes.size(); ++i) {
        if (enabled[i])
            m_curves.emplace(CurveWidgetTypes[i],
                             BezierCurve(static_cast<unsigned>(CurveWidgetTypes[i]), PointCount, Range, 1.0));
    }
    m_pointAnimation.setDuration(1000);
    // SineCurve runs from 0 up to 1 and back to 0, so the points swell and end at their normal
    // size without a second animation.
    m_pointAnimation.setEasingCurve(QEasingCurve::SineCurve);
    m_pointAnimation.setUpdateInterval(10);
    connect(&m_pointAnimation, &QTimeLine::valueChanged, this, &CurveWidget::setAnimatePointSize);
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(ChangeDelayMs);
    connect(&m_changeTimer, &QTimer::timeout, this, &CurveWidget::onChangeTimeout);
    // Without tracking, move events would come only while a button is down, and the cursor could
    // not change when hovering over a point.
    setMouseTracking(true);
}

CurveWidget::~CurveWidget() = default;

QString CurveWidget::curveName(ClipLookTypes::CurveType type)
{
    switch (type) {
    case ClipLookTypes::CurveLuma:
        return QStringLiteral("Luma");
    case ClipLookTypes::CurveRed:
        return QStringLiteral("Red");
    case ClipLookTypes::CurveGreen:
        return QStringLiteral("Green");
    case ClipLookTypes::CurveBlue:
        return QStringLiteral("Blue");
    }
    return QString();
}

QColor CurveWidget::curveColour(ClipLookTypes::CurveType type)
{
    switch (type) {
    case ClipLookTypes::CurveLuma:
        return QColor(255, 255, 255);
    case ClipLookTypes::CurveRed:
        return QColor(255, 0, 0);
    case ClipLookTypes::CurveGreen:
        return QColor(0, 255, 0);
    case ClipLookTypes::CurveBlue:
        return QColor(0, 0, 255);
    }
    return QColor(0, 0, 0);
}

// Null means the curve was not enabled. The map is filled in the constructor only, and std::map
// does not move its nodes, so the pointer stays good for the widget's life.
BezierCurve* CurveWidget::curve(ClipLookTypes::CurveType type)
{
    auto const it = m_curves.find(type);
    return it == m_curves.end() ? nullptr : &it->second;
}

BezierCurve const* CurveWidget::curve(ClipLookTypes::CurveType type) const
{
    auto const it = m_curves.find(type);
    return it == m_curves.end() ? nullptr : &it->second;
}

// Gives a copy scaled for the outside, so a point at (250, 750) becomes (0.25, 0.75). A curve that
// is not enabled gives an empty list.
QVector<QPointF> CurveWidget::normalizedPoints(ClipLookTypes::CurveType type) const
{
    QVector<QPointF> points;
    if (BezierCurve const* c = curve(type)) {
        c->getControlPoints(points);
        for (QPointF& p : points)
            p /= Range;
    }
    return points;
}

// Reads ten doubles, x before y for each point, in 0 to 1 units like the rest of m_defaultCurves.
// The drawn curves stay as they are; only the "before" side of the next delta changes.
void CurveWidget::setDefaultCurve(double const* values)
{
    QVector<QPointF> points;
    for (int i = 0; i < PointCount; ++i)
        points.append(QPointF(values[2 * i], values[2 * i + 1]));
    for (auto const& entry : m_curves)
        m_defaultCurves[entry.first] = points;
}

// Makes the present points the start of the next delta, so that changes made up to now are left
// out of it.
void CurveWidget::updateDefaultCurveFromCurrent()
{
    for (auto const& entry : m_curves)
        m_defaultCurves[entry.first] = normalizedPoints(entry.first);
}

void CurveWidget::reset()
{
    if (BezierCurve* c = activeCurve()) {
        c->reset();
        notifyChanged(m_activeType, QString());
    }
}

void CurveWidget::refresh()
{
    if (BezierCurve* c = activeCurve())
        c->update();
    update();
}

// Gives the points in 0 to 1000 units, unlike curveChanged. For a curve that is not enabled, the
// list is left as the caller passed it.
void CurveWidget::getDataPoints(ClipLookTypes::CurveType type, QVector<QPointF>& points) const
{
    if (BezierCurve const* c = curve(type))
        c->getControlPoints(points);
}

// Takes 0 to 1 values, so 0.25 is stored as 250. This path skips checkBounds() and
// notifyChanged(): the caller supplies the x order, no change is reported from here, and refresh()
// brings the repaint.
void CurveWidget::setInputs(ClipLookTypes::CurveType type, float shadows, float darks, float midtones,
                            float lights, float highlights)
{
    if (BezierCurve* c = curve(type))
        c->setControlPointsX(
            {shadows * Range, darks * Range, midtones * Range, lights * Range, highlights * Range});
}

void CurveWidget::setOutputs(ClipLookTypes::CurveType type, float shadows, float darks, float midtones,
                             float lights, float highlights)
{
    if (BezierCurve* c = curve(type))
        c->setControlPointsY(
            {shadows * Range, darks * Range, midtones * Range, lights * Range, highlights * Range});
}

// Needs at least five points, since it indexes 0 to 4 without a test. The casts cut off fractions,
// so the 300.01 that checkBounds() can produce is sent as 300.
void CurveWidget::emitPointSignals(QVector<QPointF> const& points)
{
    emit shadowsInputChanged(static_cast<int>(points[0].x()));
    emit darksInputChanged(static_cast<int>(points[1].x()));
    emit midtonesInputChanged(static_cast<int>(points[2].x()));
    emit lightsInputChanged(static_cast<int>(points[3].x()));
    emit highlightsInputChanged(static_cast<int>(points[4].x()));
    emit shadowsOutputChanged(static_cast<int>(points[0].y()));
    emit darksOutputChanged(static_cast<int>(points[1].y()));
    emit midtonesOutputChanged(static_cast<int>(points[2].y()));
    emit lightsOutputChanged(static_cast<int>(points[3].y()));
    emit highlightsOutputChanged(static_cast<int>(points[4].y()));
}

void CurveWidget::setDataPoints(ClipLookTypes::CurveType type, QVector<QPointF> const& points)
{
    BezierCurve* c = curve(type);
    if (!c)
        return;
    // Tested before anything is stored or emitted, because emitPointSignals() would read past the
    // end of a shorter list.
    if (points.size() < PointCount) {
        Logger::Instance().log(Logger::LevelSevere,
                               "CurveWidget::setDataPoints: %d points, five needed; ignored",
                               static_cast<int>(points.size()));
        return;
    }
    c->setControlPoints(points);
    emit editingStarted();
    if (type == m_activeType) {
        // A listener may answer these signals by calling the setters of this widget. The block
        // keeps those calls from reporting, so the single notifyChanged() below speaks for the
        // whole set of points.
        m_blockUpdate = true;
        emitPointSignals(points);
        m_blockUpdate = false;
    }
    notifyChanged(type, QString());
    emit editingFinished();
    update();
}

// Takes the family in 0 to 1000 units and hands it back with the enabled curves scaled to 0 to 1.
// Unlike setDataPoints(), it sends its delta at once, without the timer, as one step that covers
// all curves.
void CurveWidget::setCurveFamily(QMap<ClipLookTypes::CurveType, QVector<QPointF>>& family, int preset)
{
    // Every curve is checked before the first is changed, so a family with a short curve leaves
    // the widget as it was.
    for (auto const& entry : m_curves) {
        if (family.value(entry.first).size() < PointCount) {
            Logger::Instance().log(
                Logger::LevelSevere,
                "CurveWidget::setCurveFamily: curve %d lacks five points; preset %d ignored",
                static_cast<int>(entry.first), preset);
            return;
        }
    }
    for (auto& entry : m_curves)
        entry.second.setControlPoints(family.value(entry.first));
    emit editingStarted();
    m_blockUpdate = true;
    // The active type may be a curve that is not enabled; its points were not checked above and
    // could be missing.
    if (curve(m_activeType))
        emitPointSignals(family.value(m_activeType));
    m_blockUpdate = false;
    // Has to follow setControlPoints() and emitPointSignals(), which use the large units, and come
    // before the signals below, which carry the small ones.
    for (auto const& entry : m_curves) {
        for (QPointF& p : family[entry.first])
            p /= Range;
    }
    for (auto const& entry : m_curves)
        emit curveChanged(entry.first, family.value(entry.first));
    emit editingFinished();
    emit curveFamilyDelta(QStringLiteral("Curve Preset %1").arg(preset), m_defaultCurves, family);
    m_defaultCurves = family;
    update();
}

void CurveWidget::notifyCurveChanged(ClipLookTypes::CurveType type, QString const& text, int)
{
    QVector<QPointF> const points = normalizedPoints(m_activeType);
    emit curveChanged(type, points);
    emit curveDelta(text, type, m_defaultCurves.value(type), points);
    m_defaultCurves[type] = points;
}

void CurveWidget::animatePoints()
{
    // QTimeLine refuses to start while it is running, so the stop lets a second call begin the
    // swelling again.
    m_pointAnimation.stop();
    m_pointAnimation.start();
}

// Adds up to 4 units to the radius of 20 that paintEvent() uses, so the points are drawn between
// 20 and 24.
void CurveWidget::setAnimatePointSize(qreal value)
{
    m_animatedRadius = 4.0 * value;
    update();
}

void CurveWidget::setActiveCurveMode(ClipLookTypes::CurveType type)
{
    BezierCurve const* c = curve(type);
    if (!c)
        return;
    // Set before the signals go out, so that a listener calling a setter in reply works on the new
    // curve.
    m_activeType = type;
    QVector<QPointF> points;
    c->getControlPoints(points);
    emitPointSignals(points);
    update();
}

// Reports the change now and puts the delta off until 500 ms pass without another: changes at 0,
// 200 and 400 ms give three curveChanged signals and one delta at about 900 ms. While
// m_blockUpdate is set, neither is sent and no repaint is asked for.
void CurveWidget::notifyChanged(ClipLookTypes::CurveType type, QString const& text)
{
    if (m_blockUpdate)
        return;
    emit curveChanged(type, normalizedPoints(type));
    update();
    // The change that starts a burst names it. On the luma curve, setDarksInput() yields "Luma
    // Darks X", and a named change later in the same burst does not replace it.
    if (!m_changeTimer.isActive() && !text.isEmpty())
        m_pendingText = curveName(type) + QLatin1Char(' ') + text;
    m_changeTimer.start();
}

void CurveWidget::endPendingChange()
{
    if (!m_changeTimer.isActive())
        return;
    m_changeTimer.stop();
    onChangeTimeout();
}

// Sends the step from the last reported points to the present ones, then keeps the present ones as
// the next "before", so successive deltas join up without a gap.
void CurveWidget::onChangeTimeout()
{
    QVector<QPointF> const after = normalizedPoints(m_activeType);
    emit curveDelta(m_pendingText, m_activeType, m_defaultCurves.value(m_activeType), after);
    m_defaultCurves[m_activeType] = after;
}

// Places a point inside the square and pushes neighbours it has passed ahead of it. Direction 0
// looks both ways; the recursion uses -1 or 1 to go on outwards only, which makes it end at the
// first or last point. Moving point 2 to x = 300 with point 3 at 250 puts point 3 at 300.01, and
// point 4 at 750 stays.
void CurveWidget::checkBounds(QPointF const& point, int index, int direction)
{
    BezierCurve* c = activeCurve();
    if (!c || index < 0 || index >= PointCount)
        return;
    double const x = std::clamp(point.x(), 0.0, Range);
    double const y = std::clamp(point.y(), 0.0, Range);
    if (index > 0 && direction != 1) {
        QPointF q = c->getControlPoint(index - 1);
        // A neighbour already at 0 is left there. One pushed to -0.01 is clamped back to 0 by the
        // recursive call, so points may share an x at the edges.
        if (q.x() >= x && q.x() > 0.0) {
            q.setX(x - 0.01);
            c->setControlPoint(index - 1, q);
        }
        checkBounds(q, index - 1, -1);
    }
    if (index < PointCount - 1 && direction != -1) {
        QPointF q = c->getControlPoint(index + 1);
        if (q.x() <= x && q.x() < Range) {
            q.setX(x + 0.01);
            c->setControlPoint(index + 1, q);
        }
        checkBounds(q, index + 1, 1);
    }
    c->setControlPoint(index, QPointF(x, y));
}

void CurveWidget::setOutput(int index, int value)
{
    BezierCurve* c = activeCurve();
    if (!c)
        return;
    // The settings controls keep outputs within the square; other callers may go beyond it.
    c->setControlPointY(index, value);
    notifyChanged(m_activeType, QString::fromLatin1(CurveWidgetPointNames[static_cast<std::size_t>(index)]) +
                                    QStringLiteral(" Y"));
}

void CurveWidget::setInput(int index, int value)
{
    BezierCurve* c = activeCurve();
    if (!c)
        return;
    // Goes through checkBounds() because a new x can pass a neighbour. The y is clamped along with
    // it, so an output of 1100 set earlier becomes 1000 here.
    checkBounds(QPointF(value, c->getControlPointY(index)), index, 0);
    notifyChanged(m_activeType, QString::fromLatin1(CurveWidgetPointNames[static_cast<std::size_t>(index)]) +
                                    QStringLiteral(" X"));
}

void CurveWidget::setShadowsOutput(int value)
{
    setOutput(0, value);
}
void CurveWidget::setDarksOutput(int value)
{
    setOutput(1, value);
}
void CurveWidget::setMidtonesOutput(int value)
{
    setOutput(2, value);
}
void CurveWidget::setLightsOutput(int value)
{
    setOutput(3, value);
}
void CurveWidget::setHighlightsOutput(int value)
{
    setOutput(4, value);
}
void CurveWidget::setShadowsInput(int value)
{
    setInput(0, value);
}
void CurveWidget::setDarksInput(int value)
{
    setInput(1, value);
}
void CurveWidget::setMidtonesInput(int value)
{
    setInput(2, value);
}
void CurveWidget::setLightsInput(int value)
{
    setInput(3, value);
}
void CurveWidget::setHighlightsInput(int value)
{
    setInput(4, value);
}

void CurveWidget::mousePressEvent(QMouseEvent* event)
{
    emit editingStarted();
    // Turns pixels into curve units with y pointing up. In a widget of 500 by 250, a press at
    // (100, 50) becomes x = 2 * 100 = 200 and y = 1000 - 4 * 50 = 800.
    QPoint const at(static_cast<int>(Range / width() * event->pos().x()),
                    static_cast<int>(Range - static_cast<int>(Range / height() * event->pos().y())));
    BezierCurve* c = activeCurve();
    // Points are sought within 80 units. An index outside 0 to 4 makes the move handler leave the
    // curve alone.
    m_selected = c ? c->getClosestPointIndex(at, 4.0 * m_pointRadius) : -1;
    m_pressPosition = QPointF(at);
    m_pressed = true;
    event->accept();
}

void CurveWidget::mouseMoveEvent(QMouseEvent* event)
{
    QPointF const at(Range / width() * event->pos().x(), Range - Range / height() * event->pos().y());
    BezierCurve* c = activeCurve();
    if (!c)
        return;
    setCursor(c->isCloseToPoint(at, 2.0 * m_pointRadius) ? Qt::CrossCursor : Qt::ArrowCursor);
    if (m_pressed && !m_dragging) {
        QPointF const d = at - m_pressPosition;
        // A press becomes a drag only after a move of more than half a unit, so a still click does
        // not shift the point under it.
        if (std::abs(d.x()) + std::abs(d.y()) <= 0.5)
            return;
        m_dragging = true;
    }
    if (!m_pressed && !m_dragging)
        return;
    if (m_selected < 0 || m_selected >= PointCount)
        return;
    checkBounds(at, m_selected, 0);
    notifyChanged(m_activeType, QString());
}

// Emits editingFinished after a plain click too. The delay timer keeps running, so the delta of a
// drag can arrive after this signal.
void CurveWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_selected = -1;
    m_pressed = false;
    m_dragging = false;
    emit editingFinished();
}

void CurveWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(63, 63, 63, 175));
    // The negative scale and the shift turn the y axis over: y = 0 lands on the bottom edge and y
    // = 1000 on the top. All drawing below can then use curve units.
    painter.scale(width() / Range, -height() / Range);
    painter.translate(0.0, -Range);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(
        QPen(QBrush(QColor(255, 255, 255, 127)), 0.1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPoint(0, 0), QPoint(static_cast<int>(Range), static_cast<int>(Range)));
    // The other curves go first, so the active one and its points lie on top.
    for (auto const& entry : m_curves) {
        if (entry.first != m_activeType)
            entry.second.paintLine(painter, curveColour(entry.first), 0.5, 3.0);
    }
    if (BezierCurve const* active = curve(m_activeType)) {
        active->paintLine(painter, curveColour(m_activeType), 1.0, 7.0);
        painter.setPen(QPen(QColor(34, 34, 34)));
        painter.setBrush(QBrush(QColor(255, 178, 0)));
        active->paintControlPoints(painter, m_pointRadius + m_animatedRadius);
    }
}
