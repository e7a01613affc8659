/*
 * Trims a slug from either edge with the mouse or the nudge keys. Each handle is a pair: an outer
 * item that draws the picture, and a hotspot child that has the focus, takes the input and
 * switches the drawing on and off. A gesture opens a trim group on the slug, sends it clamped
 * frame numbers and closes the group at the end. Every rectangle here derives from the slug's, so
 * the slug has to report each change through slugGeometryChanged.
 */
#include "ui/timeline/SizerItem.h"

#include "ui/timeline/SlugItem.h"
#include "ui/timeline/SlugItemParent.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

enum Direction
{
    LeftEdge = 0,
    RightEdge = 1
};

// The one stored image serves the left edge as it is and is mirrored for the right. Each result
// stays in the pixmap cache under its own key, ending in L or R, so thousands of handles share two
// pictures.
QPixmap handlePicture(int direction)
{
    QString const key = QStringLiteral("timeline_handle_selected") +
                        (direction == LeftEdge ? QStringLiteral("L") : QStringLiteral("R"));
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    QImage image(QStringLiteral(":/images/timeline/handle_selected"));
    if (direction == RightEdge)
        image = image.mirrored(true, false);
    picture = QPixmap::fromImage(image);
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace

SizerItem::SizerItem(SlugItem* slugItem, int direction)
    : QGraphicsItem(slugItem), m_slugItem(slugItem), m_direction(direction), m_hotspot(nullptr),
      m_picture(handlePicture(direction))
{
    setZValue(90.0);
    // The hotspot is a child of the handle, which is how its focus handlers reach the picture
    // through parentItem().
    m_hotspot = new SizerItemHotspot(slugItem, direction, this);
    m_hotspot->setFlag(ItemIsFocusable);
    // A handle is drawn only while it has the focus; every slug in sight has two, and a zoomed-out long
    // sequence has thousands in sight: the view skips what paints nothing.
    setFlag(ItemHasNoContents);
    m_hotspot->setFlag(ItemHasNoContents);
    m_hotspot->setCursor(Qt::SizeHorCursor);
}

QPixmap SizerItem::scaledPicture() const
{
    int const height = int(float(m_slugItem->boundingRect().height()));
    // With no picture or no height, callers get an empty pixmap, and the bounding rectangle
    // shrinks to a point on the slug's edge at half its height.
    if (m_picture.isNull() || height <= 0)
        return QPixmap();
    // The scene asks for the bounding rectangle of every handle it paints or indexes: scale once per height,
    // and share the scaled picture between the handles of a timeline, which all have one height.
    if (m_scaledHeight != height) {
        QString const key = QStringLiteral("timeline_handle_selected%1/%2")
                                .arg(m_direction == LeftEdge ? QLatin1Char('L') : QLatin1Char('R'))
                                .arg(height);
        if (!QPixmapCache::find(key, &m_scaled)) {
            m_scaled = m_picture.scaledToHeight(height, Qt::FastTransformation);
            QPixmapCache::insert(key, m_scaled);
        }
        m_scaledHeight = height;
    }
    return m_scaled;
}

QRectF SizerItem::boundingRect() const
{
    QPixmap const picture = scaledPicture();
    QRectF const slug = m_slugItem->boundingRect();
    double const y = (slug.height() - picture.height()) * 0.5;
    // On a slug 200 wide and 50 high, a picture that scales to 10 by 50 sits at x 0 on the left
    // edge and at x 190 on the right.
    double const x = m_direction == LeftEdge ? 0.0 : slug.width() - picture.width();
    return QRectF(x, y, picture.width(), picture.height());
}

void SizerItem::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget* widget)
{
    // The view itself must have the keyboard too, so the picture goes away when another widget
    // takes the focus. Without a widget nothing is drawn.
    if (!m_hotspot->hasFocus() || widget == nullptr || !widget->hasFocus())
        return;
    painter->drawPixmap(boundingRect().topLeft(), scaledPicture());
}

void SizerItem::slugGeometryChanged()
{
    prepareGeometryChange();
    m_hotspot->slugGeometryChanged();
}

SizerItemHotspot::SizerItemHotspot(SlugItem* slugItem, int direction, SizerItem* parent)
    : QGraphicsItem(parent), m_slugItem(slugItem), m_direction(direction)
{
}

QRectF SizerItemHotspot::boundingRect() const
{
    QRectF const slug = m_slugItem != nullptr ? m_slugItem->boundingRect() : QRectF();
    // At most half the slug: on a narrow slug a full strip would reach over the other edge and over the
    // neighbour, and take presses meant for an edge nearer the pointer.
    double const width = std::min(kWidth, slug.width() * 0.5);
    double const x = m_direction == LeftEdge ? 0.0 : slug.width() - width;
    return QRectF(x, 0.0, width, slug.height());
}

void SizerItemHotspot::focusInEvent(QFocusEvent* event)
{
    QGraphicsItem::focusInEvent(event);
    // The flag is cleared first, because the view skips an item marked as having no contents.
    parentItem()->setFlag(ItemHasNoContents, false);
    parentItem()->update();
}

void SizerItemHotspot::focusOutEvent(QFocusEvent* event)
{
    QGraphicsItem::focusOutEvent(event);
    parentItem()->update();
    parentItem()->setFlag(ItemHasNoContents, true);
}

// Goes by the typed text and not by key codes, so the keys are found wherever the keyboard layout
// puts them. SlugItem uses the same test to shift whole slugs.
int SizerItemHotspot::nudgeStep(QKeyEvent const& event)
{
    QString const text = event.text();
    if (text == QLatin1String("<") || text == QLatin1String("["))
        return -1;
    if (text == QLatin1String(">") || text == QLatin1String("]"))
        return 1;
    return 0;
}

bool SizerItemHotspot::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && m_slugItem != nullptr &&
        nudgeStep(*static_cast<QKeyEvent*>(event)) != 0) {
        // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
        // keyPressEvent.
        event->accept();
        return true;
    }
    return QGraphicsItem::sceneEvent(event);
}

void SizerItemHotspot::keyPressEvent(QKeyEvent* event)
{
    int const step = nudgeStep(*event);
    if (step == 0 || m_slugItem == nullptr) {
        QGraphicsItem::keyPressEvent(event);
        return;
    }
    if (m_direction == LeftEdge) {
        // The in point stays between 0 and the out point, which it may equal. A step back at frame
        // 0 leaves it at 0.
        long const in =
            std::min(std::max(0L, long(m_slugItem->ClipStart()) + step), long(m_slugItem->ClipEnd()));
        m_slugItem->beginTrimGroupWrapper(true);
        m_slugItem->getParent()->nudgeEdge(in, m_slugItem, true);
    } else {
        long out = std::max(long(m_slugItem->ClipEnd()) + step, long(m_slugItem->ClipStart()));
        // The last usable frame is the length less one: in a clip of 100 frames, a step on from 99
        // gives 100 and is cut back to 99. A slug without a clip reports the largest long as its
        // length, so this limit never holds it back.
        out = std::min(out, m_slugItem->clipLength() - 1);
        m_slugItem->beginTrimGroupWrapper(false);
        m_slugItem->getParent()->nudgeEdge(out, m_slugItem, false);
    }
    m_slugItem->updateSizer();
    m_slugItem->endTrimGroupWrapper();
    event->accept();
    QGraphicsItem::keyPressEvent(event);
}

void SizerItemHotspot::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if ((event->modifiers() & Qt::AltModifier) != 0 || m_slugItem == nullptr)
        return;
    // Both edges are kept in view units as they stood at the press. Each move is worked out from
    // these fixed values and not from the previous move, so rounding to whole frames does not add
    // up over a long drag.
    m_pressX = event->scenePos().x();
    m_dragged = false;
    SlugItemParent* const parent = m_slugItem->getParent();
    m_pressIn = parent->mapToView(long(m_slugItem->ClipStart()));
    m_pressOut = parent->mapToView(long(m_slugItem->ClipEnd()));
    m_slugItem->beginTrimGroupWrapper(m_direction == LeftEdge);
}

void SizerItemHotspot::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if ((event->modifiers() & Qt::AltModifier) != 0 || m_slugItem == nullptr)
        return;
    QPoint const moved = event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton);
    // Once set, this stays set until the next press: a pointer that returns to where it started
    // has still dragged, and its release selects nothing.
    m_dragged = m_dragged || moved.manhattanLength() >= QApplication::startDragDistance() ||
                std::abs(event->scenePos().x() - m_pressX) >= QApplication::startDragDistance();
    SlugItemParent* const parent = m_slugItem->getParent();
    double const x = event->scenePos().x();
    if (m_direction == RightEdge) {
        // With the press at x 100 and the out point at 300, a pointer at 90 gives 300 - 10 = 290,
        // which is then turned back into a frame and clamped.
        long out = parent->mapToModel(m_pressOut - (m_pressX - x));
        out = std::min(std::max(out, long(m_slugItem->ClipStart())), m_slugItem->clipLength() - 1);
        m_slugItem->trimRight(out);
    } else {
        long in = parent->mapToModel(m_pressIn + (x - m_pressX));
        in = std::min(std::max(in, 0L), long(m_slugItem->ClipEnd()));
        m_slugItem->trimLeft(in);
    }
    // Lifts the slug over its neighbours, which rest at 1, while its edge moves.
    m_slugItem->setZValue(3.0);
}

void SizerItemHotspot::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_slugItem == nullptr)
        return;
    // Alt at the release opens the edge as far as the clip goes: frame 0 on the left, the last
    // frame on the right.
    if ((event->modifiers() & Qt::AltModifier) != 0) {
        if (m_direction == RightEdge)
            m_slugItem->trimRight(m_slugItem->clipLength() - 1);
        else
            m_slugItem->trimLeft(0);
    }
    m_slugItem->updateSizer();
    // Back to the resting height of slug items, which stand above their track band.
    m_slugItem->setZValue(1.0);
    m_slugItem->endTrimGroupWrapper();
    if (m_dragged || (event->modifiers() & Qt::AltModifier) != 0 || event->button() != Qt::LeftButton)
        return;
    // A click: the slug is selected as a click on it selects it, Ctrl adding or taking it away.
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        m_slugItem->setSelected(!m_slugItem->isSelected());
        return;
    }
    // setSelected only adds to the selection, so the other items have to be cleared first.
    if (QGraphicsScene* const scene = m_slugItem->scene())
        scene->clearSelection();
    m_slugItem->setSelected(true);
}

namespace SlugSizerItem {

SizerItem* createLeftSizer(SlugItem* slugItem)
{
    return new SizerItem(slugItem, LeftEdge);
}

SizerItem* createRightSizer(SlugItem* slugItem)
{
    return new SizerItem(slugItem, RightEdge);
}

} // namespace SlugSizerItem
