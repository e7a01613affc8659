#pragma once

#include <QGraphicsPolygonItem>

#include <boost/shared_ptr.hpp>

class K7QMarker;

// One clip marker on a slug: an orange triangle hanging from the slug's top edge, larger while pointed
// at, with the marker's name, rating and comment as tool tip. A top-level scene item that stands where
// its slug item stands, so its polygon is in the slug's coordinates.
class SlugMarkerItem : public QGraphicsPolygonItem
{
public:
    SlugMarkerItem(int x, QGraphicsItem* slugItem, boost::shared_ptr<K7QMarker> marker);
    ~SlugMarkerItem() override;

    int x() const { return m_x; }
    boost::shared_ptr<K7QMarker> const& marker() const { return m_marker; }
    QString toolTipText() const;

    static QPolygonF normalShape(int x);
    static QPolygonF hoveredShape(int x);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    int m_x;
    boost::shared_ptr<K7QMarker> m_marker;
};
