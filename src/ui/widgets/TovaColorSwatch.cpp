/*
 * Paints the held colour over the whole widget, and schedules a repaint whenever a new colour is
 * set.
 */
#include "ui/widgets/TovaColorSwatch.h"

#include <QPainter>

TovaColorSwatch::TovaColorSwatch(QSize const& size, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Equal minimum and maximum fix the size in any layout.
    setMinimumSize(size);
    setMaximumSize(size);
}

TovaColorSwatch::TovaColorSwatch(QWidget* parent) : QFrame(parent) {}

void TovaColorSwatch::setColor(QColor const& color)
{
    m_color = color;
    update();
}

void TovaColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}
