#pragma once

#include <QBrush>
#include <QGraphicsItem>
#include <QObject>

class QGraphicsSceneMouseEvent;

// An empty stretch of a track that the user selected. It lives only while selected: deselecting it
// removes it. A top-level scene item standing where its track item stands, its rectangle in the track
// item's coordinates.
class TrackGapItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    enum
    {
        Type = UserType + 33
    };

    explicit TrackGapItem(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;
    void setRect(QRectF const& rect);
    QRectF rect() const { return m_rect; }

signals:
    void deselected(TrackGapItem* item);
    void showRubberBand(QGraphicsSceneMouseEvent* event);

protected:
    QVariant itemChange(GraphicsItemChange change, QVariant const& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QRectF m_rect;
    QBrush m_normalBrush;
    QBrush m_selectedBrush;
};
