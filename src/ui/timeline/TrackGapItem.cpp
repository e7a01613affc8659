/*
 * Paints a selectable gap in a track and reports through signals when it loses its selection, on
 * which TrackItem discards it.
 */
#include "ui/timeline/TrackGapItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

TrackGapItem::TrackGapItem(QGraphicsItem* parent)
    : QGraphicsItem(parent), m_normalBrush(Qt::transparent, Qt::SolidPattern),
      m_selectedBrush(QColor("#ff9600"), Qt::SolidPattern)
{
    setFlag(ItemIsSelectable);
    setZValue(1.0);
}

void TrackGapItem::paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget*)
{
    painter->fillRect(option->exposedRect.intersected(m_rect),
                      isSelected() ? m_selectedBrush : m_normalBrush);
}

void TrackGapItem::setRect(QRectF const& rect)
{
    prepareGeometryChange();
    m_rect = rect;
}

QVariant TrackGapItem::itemChange(GraphicsItemChange change, QVariant const& value)
{
    // This change is announced before it takes effect, and value holds the coming state.
    if (change == ItemSelectedChange && scene() != nullptr && !value.toBool())
        emit deselected(this);
    return QGraphicsItem::itemChange(change, value);
}

void TrackGapItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Pressing a selected gap deselects it, and TrackItem then takes it out of the scene. It
    // deletes the gap with deleteLater, so the gap still exists for the signal below.
    setSelected(!isSelected());
    if (!isSelected())
        emit showRubberBand(event);
}

void TrackGapItem::mouseMoveEvent(QGraphicsSceneMouseEvent*) {}
