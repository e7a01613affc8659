/*
 * Draws one line along the length of a widget whose thickness is fixed at one pixel; the
 * orientation is that of the line, so a vertical handle has a fixed width.
 */
#include "ui/widgets/TovaFakeSplitterHandle.h"

#include <QPainter>

TovaFakeSplitterHandle::TovaFakeSplitterHandle(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation)
{
    if (orientation == Qt::Vertical) {
        setFixedWidth(1);
    } else {
        setFixedHeight(1);
    }
}

void TovaFakeSplitterHandle::setPen(QPen const& pen)
{
    m_pen = pen;
    update();
}

QSize TovaFakeSplitterHandle::sizeHint() const
{
    return {1, 1};
}

void TovaFakeSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_pen);
    if (m_orientation == Qt::Vertical) {
        // Rows count from 0: at a height of 10 the line ends at row 9.
        painter.drawLine(0, 0, 0, height() - 1);
    } else {
        painter.drawLine(0, 0, width() - 1, 0);
    }
}
