/*
 * Implements sliders whose handles sit at integer positions from 0 to 255. The base class turns
 * mouse events into units, picks the nearest handle on a press and sends each movement through
 * follow() to the subclass's moveHandle(), which applies its limits, emits the value and stores
 * the position. Setters called from outside store positions without emitting a value signal. The
 * input slider keeps black below gamma and gamma below white, whereas the output slider's two
 * handles move independently.
 */
#include "ui/effects/LevelsSlider.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// The gamma scale covers this span, centred on zero. Half of it, in hundredths and truncated,
// gives the largest gamma integer, 575.
constexpr double GammaSpan = 11.51292546497024;
constexpr double GammaHalfSpan = 5.75646273248512;
constexpr int GammaIntegerMax = 575;

void fillHandle(QPainter& painter, QPolygonF const& triangle, QColor const& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(triangle);
}

} // namespace

LevelsSlider::LevelsSlider(QList<int> const& positions, QWidget* parent)
    : QWidget(parent), m_positions(positions)
{
    // Moves now arrive without a button held as well; mouseMoveEvent() discards those.
    setMouseTracking(true);
}

// Maps a pixel to a unit over the width less the 10 pixels a handle takes up. At width 265 one
// pixel is one unit, so x = 100.4 gives 100. The result is not limited here; follow() clamps it.
double LevelsSlider::unitAt(double x) const
{
    return 255.0 / (width() - 10) * std::round(x);
}

int LevelsSlider::getClosestHandleIndex(double unit) const
{
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < m_positions.size(); ++i) {
        // Distances are truncated to whole units and a tie keeps the lower index. With handles at
        // 0, 127 and 255, unit 63.5 is 63 away from both of the first two, so handle 0 wins.
        int const distance = std::abs(static_cast<int>(unit - m_positions[i]));
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void LevelsSlider::setPosition(int handle, int position)
{
    m_positions[handle] = position;
    update();
}

void LevelsSlider::follow(double unit)
{
    // The index is -1 when there are no handles to choose from. The clamp matters because a drag
    // continues when the pointer leaves the widget.
    if (m_currentHandle >= 0 && m_currentHandle < m_positions.size())
        moveHandle(m_currentHandle, std::clamp(unit, 0.0, 255.0));
}

void LevelsSlider::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // An Alt press is a command of its own: it returns before m_pressed is set, so no drag starts
    // from it.
    if (event->modifiers() & Qt::AltModifier) {
        emit optionClicked();
        return;
    }
    double const unit = unitAt(event->localPos().x());
    m_currentHandle = getClosestHandleIndex(unit);
    m_pressUnit = unit;
    m_pressY = static_cast<int>(std::round(event->localPos().y()));
    m_pressed = true;
    // Listeners hear of the press before follow() sends the first changed value. The handle jumps
    // to the pointer at once, without waiting for a drag.
    emit sliderPressed(m_currentHandle);
    follow(unit);
}

void LevelsSlider::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    double const unit = unitAt(event->localPos().x());
    int const y = static_cast<int>(std::round(event->localPos().y()));
    if (!m_pressed && !m_dragging)
        return;
    if (m_pressed && !m_dragging) {
        // Horizontal units and vertical pixels are added together. At width 1030 a pixel is 0.25
        // units, so a purely horizontal drag starts at the third pixel, while one pixel vertically
        // is enough.
        if (std::fabs(unit - m_pressUnit) + std::abs(y - m_pressY) <= 0.5)
            return;
        m_dragging = true;
    }
    follow(unit);
}

void LevelsSlider::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_pressed = false;
    m_dragging = false;
    emit sliderReleased(m_currentHandle);
}

LevelsInputSlider::LevelsInputSlider(QWidget* parent) : LevelsSlider({0, 127, 255}, parent)
{
    setMinimumSize(145, 10);
    setContentsMargins(0, 0, 0, 0);
}

int LevelsInputSlider::gammaIntegerFromPosition(double position)
{
    return static_cast<int>((position / 255.0 * GammaSpan - GammaHalfSpan) * 100.0);
}

int LevelsInputSlider::positionFromGammaInteger(int integer)
{
    // Truncation sends 0 to 127.5 and so to 127. An integer of 580 works out at 256, outside the
    // strip, and returns -1, which setInputGamma() ignores.
    int const position = static_cast<int>((integer + GammaIntegerMax) / (2.0 * GammaIntegerMax) * 255.0);
    return position >= 0 && position <= 255 ? position : -1;
}

// Each case stops one unit short of the neighbouring handle: with gamma at 127, black goes no
// further than 126. This strict order also guarantees that the lower bound of the gamma clamp
// never exceeds the upper one.
void LevelsInputSlider::moveHandle(int handle, double unit)
{
    int const black = m_positions[0];
    int const gamma = m_positions[1];
    int const white = m_positions[2];
    switch (handle) {
    case 0:
        unit = std::min(unit, gamma - 1.0);
        emit inputBlackChanged(static_cast<int>(unit));
        break;
    case 1:
        // The box follows the pointer over the whole strip; the handle itself stays between its neighbours.
        emit inputGammaChanged(gammaIntegerFromPosition(unit));
        unit = std::clamp(unit, black + 1.0, white - 1.0);
        break;
    default:
        unit = std::max(unit, gamma + 1.0);
        emit inputWhiteChanged(static_cast<int>(unit));
        break;
    }
    setPosition(handle, static_cast<int>(unit));
}

void LevelsInputSlider::setInputBlack(int value)
{
    // Values outside 0 to 255 are ignored, but one inside that range that would pass gamma is
    // limited to the unit next to it.
    if (value >= 0 && value <= 255)
        setPosition(0, std::min(value, m_positions[1] - 1));
}

void LevelsInputSlider::setInputWhite(int value)
{
    if (value >= 0 && value <= 255)
        setPosition(2, std::max(value, m_positions[1] + 1));
}

void LevelsInputSlider::setInputGamma(int integer)
{
    int const position = positionFromGammaInteger(integer);
    if (position >= 0)
        setPosition(1, std::clamp(position, m_positions[0] + 1, m_positions[2] - 1));
}

void LevelsInputSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor const colour(119, 120, 123);
    for (int position : m_positions) {
        // Left edge of a handle 10 pixels wide; at position 255 its right edge ends 0.2 pixels
        // inside the widget.
        double const e = position / 255.0 * (width() - 10.2);
        fillHandle(painter, QPolygonF({QPointF(e, 7), QPointF(e + 10, 7), QPointF(e + 5, 0)}), colour);
    }
    // Sent from painting, so drags and setters alike reach listeners through the repaint that
    // setPosition() requests. A listener must not move a handle in response, or painting would
    // keep requesting itself.
    emit inputPositionsUpdated(m_positions);
}

LevelsOutputSlider::LevelsOutputSlider(QWidget* parent) : LevelsSlider({0, 255}, parent)
{
    setMinimumSize(145, 20);
}

void LevelsOutputSlider::moveHandle(int handle, double unit)
{
    // No neighbour limit applies here, so output black may be dragged past output white.
    if (handle == 0)
        emit outputBlackChanged(static_cast<int>(unit));
    else
        emit outputWhiteChanged(static_cast<int>(unit));
    setPosition(handle, static_cast<int>(unit));
}

void LevelsOutputSlider::setOutputBlack(int value)
{
    if (value >= 0 && value <= 255)
        setPosition(0, value);
}

void LevelsOutputSlider::setOutputWhite(int value)
{
    if (value >= 0 && value <= 255)
        setPosition(1, value);
}

void LevelsOutputSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int const right = width() - 6;
    QLinearGradient gradient(5, 0, right, 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    // The bar starts 5 pixels in and ends 5 pixels short of the right edge, which is the range the
    // handle tips cover, as each tip is 5 pixels from its handle's left edge.
    painter.fillRect(QRect(QPoint(5, 0), QPoint(right, 9)), gradient);
    QColor const colours[2] = {QColor(119, 120, 123), QColor(203, 203, 203)};
    for (int i = 0; i < 2; ++i) {
        double const f = static_cast<int>(m_positions[i] / 255.0 * (width() - 10));
        fillHandle(painter, QPolygonF({QPointF(f, 17), QPointF(f + 10, 17), QPointF(f + 5, 10)}), colours[i]);
    }
}
