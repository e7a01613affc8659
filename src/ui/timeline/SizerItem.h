#pragma once

#include <QGraphicsItem>
#include <QPixmap>

class QKeyEvent;
class SlugItem;

class SizerItemHotspot;

// The trim handle at one end of a slug item (direction 0 the left edge, 1 the right): its picture shows
// while the handle has the focus.
class SizerItem : public QGraphicsItem
{
public:
    SizerItem(SlugItem* slugItem, int direction);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;
    // The slug item's rectangle changed; the handle's follows it.
    void slugGeometryChanged();
    SizerItemHotspot* hotspot() const { return m_hotspot; }

private:
    QPixmap scaledPicture() const;

    SlugItem* m_slugItem;
    int m_direction;
    SizerItemHotspot* m_hotspot;
    QPixmap m_picture;
    mutable QPixmap m_scaled;
    mutable int m_scaledHeight = -1;
};

// The strip, 4 view units wide, that takes the mouse and the nudge keys of a trim handle. Each press to
// release, and each nudge key, is one trim gesture. On a slug narrower than two strips each handle takes
// the half of the slug at its edge, so a press goes to the edge nearest the pointer. A click that drags
// nothing selects the slug, as a click on its middle does: a narrow slug is all handles.
class SizerItemHotspot : public QGraphicsItem
{
public:
    SizerItemHotspot(SlugItem* slugItem, int direction, SizerItem* parent);

    QRectF boundingRect() const override;
    void paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) override {}
    void slugGeometryChanged() { prepareGeometryChange(); }

    // The frame step of a nudge key: "<" and "[" one back, ">" and "]" one on; 0 for any other key.
    static int nudgeStep(QKeyEvent const& event);

protected:
    // A nudge key of the focused handle is the handle's, before any window shortcut on the same key.
    bool sceneEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    static constexpr double kWidth = 4.0;

    SlugItem* m_slugItem;
    int m_direction;
    double m_pressX = 0.0;
    double m_pressIn = 0.0;
    double m_pressOut = 0.0;
    // Whether the pointer has gone past the drag distance since the press.
    bool m_dragged = false;
};

namespace SlugSizerItem {
SizerItem* createLeftSizer(SlugItem* slugItem);
SizerItem* createRightSizer(SlugItem* slugItem);
} // namespace SlugSizerItem
