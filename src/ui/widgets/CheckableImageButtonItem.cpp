/*
 * Swaps between two pixmaps as the state flips on mouse release, where toggled() and then
 * clicked() are emitted; setChecked() emits only toggled(), so clicked() marks a user's click.
 */
#include "ui/widgets/CheckableImageButtonItem.h"

#include <QGraphicsSceneMouseEvent>

CheckableImageButtonItem::CheckableImageButtonItem(QPixmap const& unchecked, QPixmap const& checked,
                                                   QGraphicsItem* parent)
    : QGraphicsPixmapItem(parent)
{
    m_pixmaps.insert(false, unchecked);
    m_pixmaps.insert(true, checked);
    setPixmap(unchecked);
}

void CheckableImageButtonItem::setChecked(bool checked)
{
    m_checked = checked;
    // m_checked is updated before the signal, so a slot that asks isChecked() gets the new state.
    emit toggled(checked);
    setPixmap(m_pixmaps.value(checked));
}

void CheckableImageButtonItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepted, so the item grabs the mouse and gets the release.
    setPixmap(m_pixmaps.value(m_checked));
    event->accept();
}

void CheckableImageButtonItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    m_checked = !m_checked;
    emit toggled(m_checked);
    setPixmap(m_pixmaps.value(m_checked));
    emit clicked(m_checked);
}
