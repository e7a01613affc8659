/*
 * Lays out, repaints and drags the items of an icon grid, with the work cut down for large models.
 * Layout may run in slices, so scrollTo first completes it when its target has no rectangle yet. A
 * paint records its region for paintsItemAt to answer from, and dataChanged splits small notices
 * into single items. A mouse press stores the item's centre in content coordinates, and startDrag
 * later turns it into the hot spot of the picture made by renderToPixmap.
 */
#include "ui/browser/model/BrowserThumbnailView.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

BrowserThumbnailView::BrowserThumbnailView(QWidget* parent) : QListView(parent)
{
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSpacing(10);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setGridSize(QSize(140, 120));
    setIconSize(QSize(160, 80));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Must follow setMovement(Static), which switches dragging off.
    setDragEnabled(true);
}

void BrowserThumbnailView::layOutInBatches()
{
    // Thousands of rows are laid out a slice per turn of the event loop: each row's size asks for its
    // name's text layout, and all of them in one turn held the window for tens of milliseconds.
    setLayoutMode(QListView::Batched);
    // At 200 rows a slice, 1000 rows take five turns.
    setBatchSize(LayoutBatchRows);
}

void BrowserThumbnailView::completeLayout()
{
    QAbstractItemModel const* const shown = model();
    int const rows = shown ? shown->rowCount(rootIndex()) : 0;
    // Rows are laid out in order, so a valid rectangle for the last one means that the layout is
    // complete.
    if (layoutMode() != QListView::Batched || rows == 0 || visualRect(shown->index(rows - 1, modelColumn(), rootIndex())).isValid())
        return;
    // A single pass places every row inside doItemsLayout(); batching is then restored for later
    // layouts.
    setLayoutMode(QListView::SinglePass);
    doItemsLayout();
    setLayoutMode(QListView::Batched);
}

void BrowserThumbnailView::scrollTo(QModelIndex const& index, ScrollHint hint)
{
    if (index.isValid() && !visualRect(index).isValid())
        completeLayout();
    QListView::scrollTo(index, hint);
}

void BrowserThumbnailView::dataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight,
                                       QVector<int> const& roles)
{
    int const rows = bottomRight.row() - topLeft.row() + 1;
    bool const oneItem = topLeft == bottomRight;
    // Other bins' rows are not in this view; a notice over more rows than a screen holds repaints it whole.
    if (oneItem || !topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != rootIndex() ||
        rows > LayoutBatchRows) {
        // Passed on unsplit: a single item, an invalid range, rows of another parent, or more than
        // 200 rows.
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The view draws one column, so a range beside it changes nothing on screen.
    if (modelColumn() < topLeft.column() || modelColumn() > bottomRight.column())
        return;
    // A notice for rows 3 to 7 over several columns becomes five notices of one item each.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        QModelIndex const item = model()->index(row, modelColumn(), rootIndex());
        QListView::dataChanged(item, item, roles);
    }
}

void BrowserThumbnailView::paintEvent(QPaintEvent* event)
{
    // Set before the base class paints and cleared after it, so that paintsItemAt limits only
    // items asked about during this paint. A drag picture, made outside it, gets all its items.
    m_painting = event->region();
    QListView::paintEvent(event);
    m_painting = QRegion();
}

bool BrowserThumbnailView::paintsItemAt(QRect const& rect) const
{
    return m_painting.isEmpty() || m_painting.intersects(rect);
}

void BrowserThumbnailView::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, as it makes the pressed item current. An item spanning 10 to 149
    // across and 0 to 119 down, scrolled down by 300, gives the point (79, 359).
    QAbstractItemView::mousePressEvent(event);
    QRect const rect = visualRect(currentIndex());
    m_pressPoint = QPoint((rect.left() + rect.right()) / 2 + horizontalOffset(),
                          (rect.top() + rect.bottom()) / 2 + verticalOffset());
}

// The list view's own handlers would move icons about; the generic item view leaves drops to the model.
void BrowserThumbnailView::dragEnterEvent(QDragEnterEvent* event)
{
    QAbstractItemView::dragEnterEvent(event);
}

void BrowserThumbnailView::dragMoveEvent(QDragMoveEvent* event)
{
    QAbstractItemView::dragMoveEvent(event);
}

void BrowserThumbnailView::dropEvent(QDropEvent* event)
{
    QAbstractItemView::dropEvent(event);
}

QModelIndexList BrowserThumbnailView::selectedDraggableIndexes() const
{
    QModelIndexList indexes = selectedIndexes();
    // Runs backwards, so a removal does not shift the indexes still to be checked.
    for (int i = indexes.size() - 1; i >= 0; --i)
        if (!(model()->flags(indexes.at(i)) & Qt::ItemIsDragEnabled))
            indexes.removeAt(i);
    return indexes;
}

QList<QPair<QRect, QModelIndex>> BrowserThumbnailView::draggablePaintPairs(QModelIndexList const& indexes,
                                                                           QRect* rect) const
{
    // `rect` is added to, so the caller passes in a null one. It ends as the bounds of the items
    // in sight, cut to the viewport; selected items scrolled out of view add nothing to the
    // picture's size.
    QList<QPair<QRect, QModelIndex>> pairs;
    QRect const visible = viewport()->rect();
    for (QModelIndex const& index : indexes) {
        QRect const item = visualRect(index);
        if (item.intersects(visible)) {
            pairs << qMakePair(item, index);
            *rect |= item;
        }
    }
    *rect &= visible;
    return pairs;
}

QPixmap BrowserThumbnailView::renderToPixmap(QModelIndexList const& indexes, QRect* rect) const
{
    QList<QPair<QRect, QModelIndex>> const pairs = draggablePaintPairs(indexes, rect);
    // With no item in sight and a null `rect`, this picture is 0 by 0.
    if (pairs.isEmpty()) {
        QPixmap empty(rect->size());
        empty.fill(Qt::black);
        return empty;
    }
    QPixmap pixmap(rect->size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setOpacity(0.5);
    QStyleOptionViewItem option = viewOptions();
    option.state |= QStyle::State_Selected;
    for (auto const& [itemRect, index] : pairs) {
        // Moves from viewport to picture coordinates: with the picture's corner at (10, 120), an
        // item at (150, 120) is painted at (140, 0).
        option.rect = itemRect.translated(-rect->topLeft());
        itemDelegate(index)->paint(&painter, option, index);
    }
    return pixmap;
}

void BrowserThumbnailView::startDrag(Qt::DropActions supportedActions)
{
    QModelIndexList const indexes = selectedDraggableIndexes();
    if (indexes.isEmpty())
        return;
    QMimeData* const data = model()->mimeData(indexes);
    if (!data)
        return;
    QRect rect;
    QPixmap const picture = renderToPixmap(indexes, &rect);
    // Into content coordinates, to match m_pressPoint even if the view has scrolled since the
    // press. A corner at (10, 0) scrolled down by 300 becomes (10, 300), and the press point (79,
    // 359) gives the hot spot (69, 59).
    rect.translate(horizontalOffset(), verticalOffset());
    auto* drag = new QDrag(this);
    drag->setPixmap(picture);
    drag->setMimeData(data);
    drag->setHotSpot(m_pressPoint - rect.topLeft());
    // The view's default action wins if the drag supports it; otherwise copying is proposed,
    // except in a view set to internal moves.
    Qt::DropAction action = Qt::IgnoreAction;
    if (defaultDropAction() != Qt::IgnoreAction && (supportedActions & defaultDropAction()))
        action = defaultDropAction();
    else if ((supportedActions & Qt::CopyAction) && dragDropMode() != QAbstractItemView::InternalMove)
        action = Qt::CopyAction;
    // The resulting action is not used: after a move, this view removes no rows itself.
    execDrag(drag, supportedActions, action);
}

Qt::DropAction BrowserThumbnailView::execDrag(QDrag* drag, Qt::DropActions supportedActions,
                                              Qt::DropAction defaultAction)
{
    return drag->exec(supportedActions, defaultAction);
}
