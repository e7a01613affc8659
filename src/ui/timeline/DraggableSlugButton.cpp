/*
 * Starts a drag when the mouse moves over the button with the left button held, carrying a MIME
 * format without content and a picture of the slug.
 */
#include "ui/timeline/DraggableSlugButton.h"

#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

DraggableSlugButton::DraggableSlugButton(QString const& mimeType, QWidget* parent)
    : TovaPushButton(parent), m_mimeType(mimeType)
{
}

DraggableSlugButton::~DraggableSlugButton() = default;

QMimeData* DraggableSlugButton::makeDragData() const
{
    QMimeData* const data = new QMimeData;
    // The format name alone tells a drop target what is dragged, so the bytes stay empty.
    data->setData(m_mimeType, QByteArray());
    return data;
}

QPixmap DraggableSlugButton::makeDragPixmap()
{
    QImage const tile(QStringLiteral(":/images/timeline/slug_tile"));
    QPixmap pixmap(tile.size());
    // A new pixmap's content is undefined, and the translucent tile would blend with it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int i = 0; i < 9; ++i)
        painter.drawImage(0, 0, tile);
    return pixmap;
}

void DraggableSlugButton::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) == 0)
        return;
    QDrag* const drag = new QDrag(this);
    drag->setMimeData(makeDragData());
    QPixmap const pixmap = makeDragPixmap();
    drag->setPixmap(pixmap);
    QRect const rect = pixmap.rect();
    // Holds the picture by its left edge at mid-height: 20 pixels high gives rows 0 to 19 and a
    // hot spot at y = 9.
    drag->setHotSpot(QPoint(0, (rect.top() + rect.bottom()) / 2));
    drag->exec(Qt::MoveAction);
}
