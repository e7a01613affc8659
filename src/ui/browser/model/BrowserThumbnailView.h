#pragma once

#include <QList>
#include <QListView>
#include <QPair>
#include <QPoint>
#include <QRegion>

// The base of the thumbnail grids: a static, wrapping icon grid with extended row selection whose drags
// carry the model's data and a half-transparent picture of the dragged items, held where the pressed
// item's centre was. Icons never move inside the view; what a drop does is the model's business.
class BrowserThumbnailView : public QListView
{
    Q_OBJECT
public:
    explicit BrowserThumbnailView(QWidget* parent = nullptr);

    // How many rows the view lays out in one turn of the event loop.
    static constexpr int LayoutBatchRows = 200;

    // Finishes a layout still going on first: a row not laid out yet has no place to scroll to.
    void scrollTo(QModelIndex const& index, ScrollHint hint = EnsureVisible) override;

    QModelIndexList selectedDraggableIndexes() const;
    QPixmap renderToPixmap(QModelIndexList const& indexes, QRect* rect) const;
    QList<QPair<QRect, QModelIndex>> draggablePaintPairs(QModelIndexList const& indexes, QRect* rect) const;

    // Whether the paint running now covers an item at `rect` (viewport coordinates); outside a paint, every
    // item is painted. The paint walks every item in the bounding rectangle of what it repaints, so a few
    // pictures arriving across the screen would repaint all of it.
    bool paintsItemAt(QRect const& rect) const;

protected:
    // For grids of thousands of rows: LayoutBatchRows rows a turn.
    void layOutInBatches();
    // Lays out at once the rows the batched layout has not reached yet: the keys move by the laid-out rows,
    // so End would stop at the last row laid out so far.
    void completeLayout();

    // Repaints each changed row's own rectangle: a notice spanning rows or columns repainted the viewport.
    void dataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight,
                     QVector<int> const& roles = QVector<int>()) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

    // The drag about to run; a test runs it without the platform's drag loop.
    virtual Qt::DropAction execDrag(QDrag* drag, Qt::DropActions supportedActions,
                                    Qt::DropAction defaultAction);

private:
    // Content coordinates: viewport position plus the scroll offsets.
    QPoint m_pressPoint;
    // What the paint running now repaints; empty outside a paint.
    QRegion m_painting;
};
