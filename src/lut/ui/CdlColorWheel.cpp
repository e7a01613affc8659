/*
 * Lets the user move a cursor over a colour wheel and turns its position and the slider's value
 * into RGB. The position is held as fractions of the widget's size from its centre, with y
 * upwards. Mouse drags and moveXY change it, repaint and emit rgbChanged; setFromRgb runs the
 * conversion backwards and emits nothing. A drag is relative: after each step the hidden pointer
 * is put back at the centre, and release shows it again.
 */
#include "lut/ui/CdlColorWheel.h"

#include "core/Logger.h"
#include "lut/ui/CdlSliderWidget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

namespace {

constexpr float RimRadius = 0.5f;

QColor wheelHue(int degrees)
{
    float r = 0, g = 0, b = 0;
    CdlConversions::hsvToRgb(static_cast<float>(degrees), 255.0f, 255.0f, r, g, b);
    return QColor::fromRgbF(r, g, b);
}

} // namespace

CdlColorWheel::CdlColorWheel(Cdl::CdlType type, bool inverted, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
    , m_inverted(inverted)
{
}

void CdlColorWheel::setSlider(CdlSliderWidget* slider)
{
    m_slider = slider;
}

void CdlColorWheel::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    if (m_slider)
        m_slider->setEnabled(enabled);
}

// Pulls a point outside the rim back along its own angle, so its direction is kept: (0.6, 0.8) has
// length 1 and becomes (0.3, 0.4).
void CdlColorWheel::clampCursor()
{
    float const rho = std::sqrt(m_x * m_x + m_y * m_y);
    if (rho > RimRadius)
    {
        float const theta = std::atan2(m_y, m_x);
        m_x = RimRadius * std::cos(theta);
        m_y = RimRadius * std::sin(theta);
    }
}

void CdlColorWheel::emitRgb()
{
    if (!m_slider)
        return;
    float r = 0, g = 0, b = 0;
    CdlConversions::xyToRgb(m_x, m_y, m_slider->getValue(), r, g, b, m_inverted, m_type);
    emit rgbChanged(r, g, b);
}

void CdlColorWheel::moveXY(double dx, double dy)
{
    m_x = static_cast<float>(static_cast<double>(m_x) + dx);
    m_y = static_cast<float>(static_cast<double>(m_y) + dy);
    clampCursor();
    update();
    emitRgb();
}

void CdlColorWheel::setFromRgb(float r, float g, float b)
{
    // The blocker silences this widget's signals, not the slider's. If the slider's new value
    // comes back through onBiasChanged, m_updating makes that return at once.
    QSignalBlocker const block(this);
    float bias = 0;
    CdlConversions::rgbToXy(r, g, b, m_x, m_y, bias, m_inverted, m_type);
    if (m_slider)
    {
        m_updating = true;
        m_slider->setValue(bias);
        m_updating = false;
    }
    clampCursor();
    update();
}

// The argument is ignored because emitRgb asks the slider for its value.
void CdlColorWheel::onBiasChanged(float)
{
    if (m_updating)
        return;
    emitRgb();
}

void CdlColorWheel::buildBackground()
{
    m_background = QPixmap(size());
    m_background.fill(Qt::transparent);
    QPainter p(&m_background);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.translate(width() * 0.5, height() * 0.5);
    p.scale(1.0, -1.0);
    double const radius = width() * 0.5 - 2.5;
    for (int a = 0; a < 360; a += 2)
    {
        double const rad = a * M_PI / 180.0;
        // The hues are turned by 250 degrees: the dot at the right has hue 250, and hue 0 lies at
        // 110 degrees, since 110 + 250 = 360.
        p.setBrush(wheelHue((a + 250) % 360));
        p.drawEllipse(QPointF(radius * std::cos(rad), radius * std::sin(rad)), 2.5, 2.5);
    }
    p.setBrush(QColor(95, 95, 95));
    p.drawEllipse(QPointF(0, 0), radius - 2.5, radius - 2.5);
    p.setBrush(QColor(0, 0, 0, 128));
    p.drawEllipse(QPointF(0, 0), 5.0, 5.0);
}

void CdlColorWheel::paintEvent(QPaintEvent*)
{
    if (m_background.isNull())
        buildBackground();
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.translate(width() * 0.5, height() * 0.5);
    p.scale(1.0, -1.0);
    QPointF const at(m_x * width(), m_y * height());
    p.setBrush(QColor(132, 132, 132));
    p.drawEllipse(at, 5.0, 5.0);
    p.setBrush(QColor(219, 219, 219));
    p.drawEllipse(at, 2.5, 2.5);
}

void CdlColorWheel::mousePressEvent(QMouseEvent* event)
{
    emit editingStarted();
    m_accumX = m_x;
    m_accumY = m_y;
    m_last = event->localPos();
    m_pressScreen = event->screenPos().toPoint();
    setCursor(Qt::BlankCursor);
    handleMove(event);
}

void CdlColorWheel::mouseMoveEvent(QMouseEvent* event)
{
    handleMove(event);
}

void CdlColorWheel::handleMove(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    QPoint const pos = event->localPos().toPoint();
    double const halfW = width() * 0.5;
    double const halfH = height() * 0.5;
    // At a width of 201 the pointer is parked at 100 while m_last is 100.5; taken as a move, that
    // half pixel would make the cursor drift.
    if (std::abs(pos.x() - halfW) < 1.0 && std::abs(pos.y() - halfH) < 1.0)
        return; // the echo of the pointer being parked
    if (event->modifiers() & Qt::AltModifier)
    {
        m_x = 0.0f;
        m_y = 0.0f;
        update();
        emitRgb();
        return;
    }
    // True for the press itself, so a plain click does not move the cursor.
    if (event->screenPos().toPoint() == m_pressScreen)
    {
        m_last = event->localPos();
        Logger::Instance().log(Logger::LevelInfo, "Reset Ignored");
        return;
    }
    double const dx = (event->localPos().x() - m_last.x()) / width();
    double const dy = (m_last.y() - event->localPos().y()) / height();
    // On a wheel 200 wide, 20 pixels give dx 0.1 and a step of 0.0025, or 0.0005 with Control,
    // which wins when Shift is held too.
    double factor = 0.025;
    if (event->modifiers() & Qt::ControlModifier)
        factor = 0.005;
    else if (event->modifiers() & Qt::ShiftModifier)
        factor = 0.0025;
    m_x = static_cast<float>(m_accumX + dx * factor);
    m_y = static_cast<float>(m_accumY + dy * factor);
    m_accumX = m_x;
    m_accumY = m_y;
    m_last = QPointF(halfW, halfH);
    {
        QSignalBlocker const block(this);
        m_warping = true;
        QCursor::setPos(mapToGlobal(QPoint(width() / 2, height() / 2)));
        setCursor(Qt::BlankCursor);
        m_warping = false;
    }
    clampCursor();
    update();
    emitRgb();
}

void CdlColorWheel::mouseReleaseEvent(QMouseEvent* event)
{
    m_accumX = m_x;
    m_accumY = m_y;
    m_last = event->localPos();
    setCursor(Qt::ArrowCursor);
    // Width 200 and m_x 0.25 give 100 + 50 = 150, so the pointer reappears on the drawn cursor.
    int const px = static_cast<int>(width() / 2 + width() * m_x);
    int const py = static_cast<int>(height() / 2 - height() * m_y);
    QCursor::setPos(mapToGlobal(QPoint(px, py)));
    emit editingFinished();
}
