#pragma once

#include <QFont>
#include <QPen>
#include <QPointF>
#include <QString>

class QPainter;
class QSize;

// The name drawn on a slug: a text box from a point to the slug's bottom right.
class SlugTextItem
{
public:
    SlugTextItem(QPointF const& position, QFont const& font, QPen const& pen, QString const& text);

    void paint(QSize const& size, QPainter* painter) const;

    QPointF const& position() const { return m_position; }
    QString const& text() const { return m_text; }

private:
    QPointF m_position;
    QFont m_font;
    QPen m_pen;
    QString m_text;
};
