#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QObject>

#include <cstddef>

class QGraphicsLineItem;
class TrackScale;

// The play-head: an orange line through the ruler and every track at the x of the current frame.
class ScrubberItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    ScrubberItem(double height, TrackScale const& scale, QGraphicsItem* parent = nullptr);
    ~ScrubberItem() override;

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

    // Stores the frame without moving the item; false when it is the current one.
    bool setFrameWithoutUpdate(unsigned long frame);
    void updatePosToFrame();
    std::size_t currentFrame() const { return m_frame; }
    void scaleX() { updatePosToFrame(); }
    void setHeight(double height);
    double height() const { return m_height; }
    QList<QGraphicsLineItem*> const& lines() const { return m_lines; }

public slots:
    bool setFrame(std::size_t frame);
    void setFrameAndNotify(unsigned long frame);
    void notifyMoved();

signals:
    void moved(std::size_t frame);
    void scrubbingStarted();
    void scrubbingFinished();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    double m_height;
    TrackScale const& m_scale;
    std::size_t m_frame = 0;
    QRectF m_bounds;
    QList<QGraphicsLineItem*> m_lines;
};
