/*
 * Holds one frame number and turns it into an x through the shared scale, so the line must be
 * placed again whenever either changes. The item paints nothing itself; its child line does the
 * drawing. setFrame moves the line silently, while setFrameAndNotify also reports the move as one
 * complete scrub.
 */
#include "ui/timeline/ScrubberItem.h"

#include "ui/timeline/TrackScale.h"

#include <QGraphicsLineItem>
#include <QPen>

ScrubberItem::ScrubberItem(double height, TrackScale const& scale, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_height(height), m_scale(scale)
{
    setZValue(99.0);
    QGraphicsLineItem* const line = new QGraphicsLineItem(0, 0, 0, height, this);
    line->setPen(QPen(QBrush(QColor("#ff9600")), 1, Qt::SolidLine));
    m_lines.append(line);
    m_bounds = childrenBoundingRect();
    updatePosToFrame();
}

ScrubberItem::~ScrubberItem() = default;

void ScrubberItem::paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) {}

// The line stays where it was until updatePosToFrame runs.
bool ScrubberItem::setFrameWithoutUpdate(unsigned long frame)
{
    if (frame == m_frame)
        return false;
    m_frame = frame;
    return true;
}

void ScrubberItem::updatePosToFrame()
{
    setPos(m_scale.mapToView(m_frame), 0);
}

bool ScrubberItem::setFrame(std::size_t frame)
{
    if (frame == m_frame)
        return false;
    m_frame = frame;
    updatePosToFrame();
    return true;
}

void ScrubberItem::setHeight(double height)
{
    m_height = height;
    for (QGraphicsLineItem* line : m_lines) {
        QLineF l = line->line();
        // A line of no length has no direction to stretch along, so it is left alone.
        if (l.p1() == l.p2())
            continue;
        l.setLength(height);
        line->setLine(l);
    }
    prepareGeometryChange();
    m_bounds = childrenBoundingRect();
}

// All three signals go out even when the frame is unchanged.
void ScrubberItem::setFrameAndNotify(unsigned long frame)
{
    if (frame != m_frame) {
        m_frame = frame;
        updatePosToFrame();
    }
    emit scrubbingStarted();
    emit moved(m_frame);
    emit scrubbingFinished();
}

void ScrubberItem::notifyMoved()
{
    emit moved(m_frame);
}

void ScrubberItem::mousePressEvent(QGraphicsSceneMouseEvent*) {}

void ScrubberItem::mouseMoveEvent(QGraphicsSceneMouseEvent*) {}

void ScrubberItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {}
