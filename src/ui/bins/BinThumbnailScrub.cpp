/*
 * Turns Alt and left-button mouse events on an item view into frame offsets for one item. The
 * press stores the source index under the pointer and its screen x, each move hands on the
 * distance from the last x, and the release drops the item. Both entry points end in the one that
 * takes a callback, and true tells the caller to leave the event alone.
 */
#include "ui/bins/BinThumbnailScrub.h"

#include "ui/bins/model/BinTreeModel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QMouseEvent>

#include <cmath>

namespace {

int screenX(QMouseEvent const& event)
{
    return int(std::lround(event.screenPos().x()));
}

} // namespace

bool BinThumbnailScrub::isScrubEvent(QMouseEvent const& event)
{
    if (!(event.modifiers() & Qt::AltModifier))
        return false;
    // A move event names no button of its own, since button() is Qt::NoButton there, so the held
    // buttons are tested instead.
    if (event.type() == QEvent::MouseMove)
        return event.buttons() & Qt::LeftButton;
    return event.button() == Qt::LeftButton;
}

bool BinThumbnailScrub::viewportEvent(QEvent* event, QAbstractItemView const& view, BinTreeModel* model,
                                      QAbstractProxyModel const* proxy)
{
    return viewportEvent(event, view, proxy, [model](QModelIndex const& item, int offset) {
        if (model)
            model->scrubThumbnail(item, offset);
    });
}

bool BinThumbnailScrub::viewportEvent(QEvent* event, QAbstractItemView const& view, QAbstractProxyModel const* proxy,
                                      std::function<void(QModelIndex const&, int)> const& scrub)
{
    QEvent::Type const type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* const mouse = static_cast<QMouseEvent*>(event);
    if (!isScrubEvent(*mouse))
        return false;
    mouse->accept();
    if (type == QEvent::MouseButtonPress) {
        QModelIndex const at = view.indexAt(mouse->pos());
        if (at.isValid() && proxy) {
            m_item = proxy->mapToSource(at);
            m_lastPosition = screenX(*mouse);
        }
    } else if (type == QEvent::MouseMove) {
        if (m_item.isValid()) {
            int const position = screenX(*mouse);
            // Offsets run from the previous move, not from the press: x at 200, 203, 201 gives 3
            // and then -2.
            scrub(m_item, position - m_lastPosition);
            m_lastPosition = position;
        }
    } else {
        m_item = QPersistentModelIndex();
        m_lastPosition = screenX(*mouse);
    }
    return true;
}
