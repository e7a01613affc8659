#pragma once

#include <QList>
#include <QListView>
#include <QPair>
#include <QPoint>

// The base of the thumbnail grids: a static, wrapping icon grid with extended row selection whose drags
// carry the model's data and a half-transparent picture of the dragged items, held where the pressed
// item's centre was. Icons never move inside the view; what a drop does is the model's business.
class BrowserThumbnailView : public QListView
{
    Q_OBJECT
public:
    explicit BrowserThumbnailView(QWidget* parent = nullptr);

    QModelIndexList selectedDraggableIndexes() const;
    QPixmap renderToPixmap(QModelIndexList const& indexes, QRect* rect) const;
    QList<QPair<QRect, QModelIndex>> draggablePaintPairs(QModelIndexList const& indexes, QRect* rect) const;

protected:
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
};
