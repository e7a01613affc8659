/*
 * Draws a round colour pad whose handle position, combined with the slider's value, converts to
 * and from an RGB triple. The position is kept as fractions of the widget's size from its centre,
 * with y pointing up. Drags and moveXY() change it, hold it within the rim, repaint and emit the
 * new colour, while setFromRgb() runs the conversion backwards without emitting.
 */
#include "ui/lut/BiasColorWheel.h"

#include "core/Logger.h"
#include "ui/lut/CdlSliderWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Half the widget's size, so at this distance the handle's centre reaches the widget's edge.
constexpr float BiasWheelRim = 0.5f;

// Wayland forbids moving the pointer, so there each step is measured from the real previous position.
bool biasWheelPointerCanWarp()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

BiasColorWheel::BiasColorWheel(QWidget* parent) : QWidget(parent) {}

void BiasColorWheel::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    if (m_slider)
        m_slider->setEnabled(enabled);
}

void BiasColorWheel::holdWithinRim()
{
    // Keeps the angle and shortens only the length: (0.6, 0.8) has length 1 and becomes (0.3,
    // 0.4).
    if (std::sqrt(m_x * m_x + m_y * m_y) > BiasWheelRim) {
        float const a = std::atan2(m_y, m_x);
        m_x = BiasWheelRim * std::cos(a);
        m_y = BiasWheelRim * std::sin(a);
    }
}

void BiasColorWheel::emitRgb()
{
    // The slider supplies the third input of the conversion, so without one nothing is emitted.
    if (!m_slider)
        return;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    toRgb(m_x, m_y, m_slider->getValue(), r, g, b);
    emit rgbChanged(r, g, b);
}

// The steps are fractions of the widget's size, not pixels.
void BiasColorWheel::moveXY(double dx, double dy)
{
    m_x = static_cast<float>(m_x + dx);
    m_y = static_cast<float>(m_y + dy);
    holdWithinRim();
    update();
    emitRgb();
}

void BiasColorWheel::setFromRgb(float r, float g, float b)
{
    QSignalBlocker const block(this);
    float bias = 0.0f;
    fromRgb(r, g, b, m_x, m_y, bias);
    if (m_slider) {
        // While this is set, onBiasChanged() emits nothing, so setting the slider here does not
        // count as a user's edit.
        m_updating = true;
        m_slider->setValue(bias);
        m_updating = false;
    }
    holdWithinRim();
    update();
}

void BiasColorWheel::onBiasChanged(float)
{
    if (!m_updating)
        emitRgb();
}

void BiasColorWheel::buildBackground()
{
    int const w = width();
    int const h = height();
    m_background = QPixmap(w, h);
    m_background.fill(Qt::transparent);
    QPainter p(&m_background);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Flips y upwards and puts the origin at the widget's centre, matching the axes of m_x and
    // m_y.
    p.scale(1.0, -1.0);
    p.translate(w / 2.0, -h / 2.0);
    double const r = w * 0.5 - 2.5;
    for (int a = 0; a < 360; a += 2) {
        double const rad = a * M_PI / 180.0;
        // The hue runs 250 degrees ahead of the angle, so the dot at 110 degrees gets hue 0, red.
        p.setBrush(QColor::fromHsv((a + 250) % 360, 255, 255, 255));
        p.drawEllipse(QPointF(r * std::cos(rad), r * std::sin(rad)), 2.5, 2.5);
    }
    p.setBrush(QColor(95, 95, 95));
    p.drawEllipse(QPointF(0, 0), r - 2.5, r - 2.5);
    QColor shade(0, 0, 0);
    shade.setAlphaF(0.5);
    p.setBrush(shade);
    p.drawEllipse(QPointF(0, 0), 5.0, 5.0);
}

void BiasColorWheel::paintEvent(QPaintEvent*)
{
    if (m_background.isNull())
        buildBackground();
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.scale(1.0, -1.0);
    p.translate(width() / 2.0, -height() / 2.0);
    QPointF const at(m_x * width(), m_y * height());
    p.setBrush(QColor(132, 132, 132));
    p.drawEllipse(at, 5.0, 5.0);
    p.setBrush(QColor(219, 219, 219));
    p.drawEllipse(at, 2.5, 2.5);
}

void BiasColorWheel::mousePressEvent(QMouseEvent* event)
{
    emit editingStarted();
    // Holds the drag's running position, which handleMove() does not clamp; only m_x and m_y are
    // held within the rim. A pointer dragged past the rim must therefore come back as far before
    // the handle moves inwards.
    m_saved = QPointF(m_x, m_y);
    m_previousPointer = event->localPos();
    m_pressScreen = event->screenPos().toPoint();
    setCursor(Qt::BlankCursor);
    handleMove(event);
}

void BiasColorWheel::mouseMoveEvent(QMouseEvent* event)
{
    handleMove(event);
}

void BiasColorWheel::handleMove(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    int const w = width();
    int const h = height();
    QPoint const pos = event->localPos().toPoint();
    bool const warps = biasWheelPointerCanWarp();
    // The events of the pointer being put back to the centre.
    if (warps && w / 2.0 - 1 < pos.x() && pos.x() < w / 2.0 + 1 && h / 2.0 - 1 < pos.y() &&
        pos.y() < h / 2.0 + 1)
        return;
    if (event->modifiers() & Qt::AltModifier) {
        m_x = 0.0f;
        m_y = 0.0f;
        update();
        emitRgb();
        return;
    }
    // The press itself arrives here too, and without Alt it only sets the reference point, so a
    // plain click does not shift the colour.
    if (event->screenPos().toPoint() == m_pressScreen) {
        m_previousPointer = event->localPos();
        Logger::Instance().log(Logger::LevelInfo, "Reset Ignored");
        return;
    }
    double const scale = dragScale(event->modifiers());
    // Pixels become fractions of the widget: 20 pixels right on a width of 200 adds 0.1 at scale
    // 1. The y difference is reversed because screen y grows downwards.
    double const dx = (event->localPos().x() - m_previousPointer.x()) / w * scale;
    double const dy = (m_previousPointer.y() - event->localPos().y()) / h * scale;
    m_saved += QPointF(dx, dy);
    m_x = static_cast<float>(m_saved.x());
    m_y = static_cast<float>(m_saved.y());
    // The pointer goes back to the centre after each step, so a drag is not stopped by the
    // screen's edge. The reference must move there too, or the next step would include the jump.
    if (warps) {
        m_previousPointer = QPointF(w * 0.5, h * 0.5);
        QSignalBlocker const block(this);
        setCursor(Qt::BlankCursor);
        QCursor::setPos(mapToGlobal(QPoint(static_cast<int>(w * 0.5), static_cast<int>(h * 0.5))));
    } else {
        m_previousPointer = event->localPos();
    }
    holdWithinRim();
    update();
    emitRgb();
}

void BiasColorWheel::mouseReleaseEvent(QMouseEvent* event)
{
    m_saved = QPointF(m_x, m_y);
    m_previousPointer = event->localPos();
    setCursor(Qt::ArrowCursor);
    // Puts the pointer back on the handle: with a width of 200 and m_x of 0.25 it lands at x =
    // 150.
    if (biasWheelPointerCanWarp()) {
        int const px = static_cast<int>(width() / 2 + width() * m_x);
        int const py = static_cast<int>(height() / 2 - height() * m_y);
        QCursor::setPos(mapToGlobal(QPoint(px, py)));
    }
    emit editingFinished();
}
