#include "ui/timeline/SlugTextItem.h"

#include <QPainter>
#include <QSize>
#include <QTextOption>

SlugTextItem::SlugTextItem(QPointF const& position, QFont const& font, QPen const& pen, QString const& text)
    : m_position(position), m_font(font), m_pen(pen), m_text(text)
{
}

void SlugTextItem::paint(QSize const& size, QPainter* painter) const
{
    // A name that starts beyond the slug's edge is clipped away whole: no layout for it.
    if (m_position.x() >= size.width() || m_position.y() >= size.height())
        return;
    painter->setFont(m_font);
    painter->setPen(m_pen);
    QRectF const box(m_position,
                     QSizeF(int(size.width() - m_position.x()), int(size.height() - m_position.y())));
    painter->drawText(box, m_text, QTextOption());
}
