/*
 * Draws a placeholder as an unfilled rectangle as high as its parent, placed and sized once in the
 * constructor and then shifted whenever the placeholder signals a move.
 */
#include "ui/timeline/TrackPlaceholderItem.h"

#include "core/BoostConnectionList.h"
#include "timeline/TrackPlaceholder.h"
#include "ui/timeline/SlugItemParent.h"

#include <QPen>

TrackPlaceholderItem::TrackPlaceholderItem(boost::shared_ptr<TIMELINE::TrackPlaceholder> const& placeholder,
                                           SlugItemParent* parent, QGraphicsItem* parentItem)
    : QGraphicsRectItem(parentItem), m_placeholder(placeholder), m_parent(parent),
      m_connections(new BoostConnectionList)
{
    // Without both, nothing is connected, so the signal never reaches onMoved, which dereferences
    // them unchecked.
    if (!placeholder || parent == nullptr)
        return;
    setRect(parent->mapToView(placeholder->Start()), 0, parent->mapToView(placeholder->Duration()),
            parent->height());
    setPen(
        QPen(placeholder->HasKnownSize() ? QColor(QStringLiteral("#ff9600")) : QColor(102, 102, 102, 255)));
    setBrush(Qt::NoBrush);
    setZValue(1.0);
    m_connections->add(placeholder->moved.connect([this] { onMoved(); }));
}

TrackPlaceholderItem::~TrackPlaceholderItem()
{
    // The slot captures a raw this, and the shared placeholder can outlive the item.
    m_connections->removeAll();
}

void TrackPlaceholderItem::onMoved()
{
    QRectF r = rect();
    // moveLeft keeps the width; setLeft would stretch the rectangle.
    r.moveLeft(m_parent->mapToView(m_placeholder->Start()));
    setRect(r);
}
