#pragma once

#include <QPersistentModelIndex>

#include <functional>

class BinTreeModel;
class QAbstractItemView;
class QAbstractProxyModel;
class QEvent;
class QMouseEvent;

// Alt and the left button drag a clip's thumbnail sideways through its frames, one frame a pixel; the
// press, moves and release of such a drag are consumed so they neither select nor start a drag.
class BinThumbnailScrub
{
public:
    // For the view's viewport events; true when the event was consumed.
    bool viewportEvent(QEvent* event, QAbstractItemView const& view, BinTreeModel* model,
                       QAbstractProxyModel const* proxy);
    // The same for any model: `scrub` gets the source index and the frame offset of each move.
    bool viewportEvent(QEvent* event, QAbstractItemView const& view, QAbstractProxyModel const* proxy,
                       std::function<void(QModelIndex const&, int)> const& scrub);
    // True for the left-button press, move or release with Alt held that the view's handlers ignore.
    static bool isScrubEvent(QMouseEvent const& event);

    QModelIndex item() const { return m_item; }
    int lastPosition() const { return m_lastPosition; }

private:
    QPersistentModelIndex m_item;
    int m_lastPosition = 0;
};
