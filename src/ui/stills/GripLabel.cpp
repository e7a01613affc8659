/*
 * A press inside the bottom right corner starts a drag; while it lasts, a move adds the pointer's
 * travel since the last event to the label's current size and emits the sum.
 */
#include "ui/stills/GripLabel.h"

#include <QMouseEvent>
#include <QPainter>

namespace plx::still_sequence {

GripLabel::GripLabel(QString const& text, QWidget* parent) : QLabel(text, parent)
{
    setMinimumSize(100, 30);
}

void GripLabel::mousePressEvent(QMouseEvent* event)
{
    QPoint const p = event->localPos().toPoint();
    m_dragging = p.x() > width() - m_gripW && p.y() > height() - m_gripH;
    if (m_dragging) {
        m_lastX = p.x();
        m_lastY = p.y();
    }
}

void GripLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    QPoint const p = event->localPos().toPoint();
    // The old position is kept for the sum below: on a label 100 wide, moving from x 95 to 105
    // reports 105 + 100 - 95 = 110.
    int const x0 = m_lastX;
    int const y0 = m_lastY;
    m_lastX = p.x();
    m_lastY = p.y();
    emit sizeChanged(p.x() + width() - x0, p.y() + height() - y0);
}

void GripLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(255, 0, 0));
    painter.drawRect(QRect(QPoint(width() - m_gripW, height() - m_gripH), QPoint(width() - 1, height() - 1)));
}

} // namespace plx::still_sequence
