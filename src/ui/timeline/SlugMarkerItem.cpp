/*
 * Builds a marker's triangle around a fixed x and copies the slug item's place once, at
 * construction. Hover events then swap between two polygons made by the same helper and show a
 * tool tip read afresh from the marker.
 */
#include "ui/timeline/SlugMarkerItem.h"

#include "clip/K7QMarker.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QToolTip>

namespace {

// The tip hangs as deep as half the width: x 100 and half 7 give (93,0), (107,0), (100,7).
QPolygonF triangle(int x, int half)
{
    return QPolygonF({QPointF(x - half, 0), QPointF(x + half, 0), QPointF(x, half), QPointF(x - half, 0)});
}

} // namespace

SlugMarkerItem::SlugMarkerItem(int x, QGraphicsItem* slugItem, boost::shared_ptr<K7QMarker> marker)
    : QGraphicsPolygonItem(normalShape(x)), m_x(x), m_marker(std::move(marker))
{
    setAcceptHoverEvents(true);
    setBrush(QBrush(QColor(234, 168, 49, 255), Qt::SolidPattern));
    if (slugItem != nullptr) {
        // The marker is no child of the slug item, so later moves, stacking or opacity changes
        // must be applied to it separately.
        setPos(slugItem->pos());
        setZValue(slugItem->zValue() + 1.0);
        setOpacity(slugItem->opacity());
        if (slugItem->scene() != nullptr)
            slugItem->scene()->addItem(this);
    }
}

SlugMarkerItem::~SlugMarkerItem() = default;

QPolygonF SlugMarkerItem::normalShape(int x)
{
    return triangle(x, 7);
}

QPolygonF SlugMarkerItem::hoveredShape(int x)
{
    return triangle(x, 9);
}

// Needs a non-null marker; hoverMoveEvent checks that first.
QString SlugMarkerItem::toolTipText() const
{
    QString text = QStringLiteral("Name: ") + m_marker->getName();
    int const rating = m_marker->getRating();
    // A rating of 12 shows ten stars; zero or less leaves the line out.
    if (rating > 0)
        text += QStringLiteral("\nRating: ") + QString(qMin(rating, 10), QChar(0x2605));
    QString const comment = m_marker->getComment();
    if (!comment.isEmpty())
        text += QStringLiteral("\nComment: ") + comment;
    return text;
}

void SlugMarkerItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    setPolygon(hoveredShape(m_x));
}

void SlugMarkerItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (event == nullptr || !m_marker)
        return;
    QToolTip::showText(event->screenPos(), toolTipText());
}

void SlugMarkerItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    setPolygon(normalShape(m_x));
}
