#include "ui/browser/TreeViewWithoutScrollbars.h"

#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

TreeViewWithoutScrollbars::TreeViewWithoutScrollbars(QWidget* parent)
    : QTreeView(parent), m_updateTimer(new QTimer(this))
{
    setUniformRowHeights(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view must never move its rows: the height shows all of them. Only the bar's ties to this view
    // go; a style sheet's watch for the bar's end must stay, or its caches keep the bar after it is gone.
    verticalScrollBar()->disconnect(this);
    setAutoScroll(false);
    setFixedHeight(0);
    connect(this, &QTreeView::expanded, this, &TreeViewWithoutScrollbars::onExpandedOrCollapsed);
    connect(this, &QTreeView::collapsed, this, &TreeViewWithoutScrollbars::onExpandedOrCollapsed);
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(50);
    connect(m_updateTimer, &QTimer::timeout, this, &TreeViewWithoutScrollbars::onUpdateSize);
}

int TreeViewWithoutScrollbars::calculateHeight(QModelIndex const& index) const
{
    QAbstractItemModel* const source = model();
    if (!source)
        return 0;
    int const rows = source->rowCount(index);
    int height = 0;
    if (rows > 0) {
        height = rows * rowHeight(source->index(0, 0, index));
        for (int row = 0; row < rows; ++row) {
            QModelIndex const child = source->index(row, 0, index);
            if (isExpanded(child))
                height += calculateHeight(child);
        }
    }
    return std::max(height + m_border, m_minHeight);
}

QSize TreeViewWithoutScrollbars::sizeHint() const
{
    return QSize(QAbstractScrollArea::sizeHint().width(), calculateHeight(rootIndex()));
}

void TreeViewWithoutScrollbars::setModel(QAbstractItemModel* newModel)
{
    if (QAbstractItemModel* const old = model()) {
        disconnect(old, &QAbstractItemModel::rowsRemoved, this,
                   &TreeViewWithoutScrollbars::onRowsRemovedOrInserted);
        disconnect(old, &QAbstractItemModel::rowsInserted, this,
                   &TreeViewWithoutScrollbars::onRowsRemovedOrInserted);
        disconnect(old, &QAbstractItemModel::modelReset, this, &TreeViewWithoutScrollbars::updateSize);
    }
    if (newModel) {
        connect(newModel, &QAbstractItemModel::rowsRemoved, this,
                &TreeViewWithoutScrollbars::onRowsRemovedOrInserted);
        connect(newModel, &QAbstractItemModel::rowsInserted, this,
                &TreeViewWithoutScrollbars::onRowsRemovedOrInserted);
        connect(newModel, &QAbstractItemModel::modelReset, this, &TreeViewWithoutScrollbars::updateSize);
    }
    QTreeView::setModel(newModel);
}

void TreeViewWithoutScrollbars::setRootIndex(QModelIndex const& index)
{
    QTreeView::setRootIndex(index);
    updateSize();
}

void TreeViewWithoutScrollbars::setMinHeight(int height)
{
    m_minHeight = height;
    setFixedHeight(height);
}

void TreeViewWithoutScrollbars::updateSize()
{
    if (!m_updateTimer->isActive())
        m_updateTimer->start();
}

void TreeViewWithoutScrollbars::onRowsRemovedOrInserted(QModelIndex const&, int, int)
{
    updateSize();
}

void TreeViewWithoutScrollbars::onExpandedOrCollapsed(QModelIndex const&)
{
    updateSize();
}

void TreeViewWithoutScrollbars::onUpdateSize()
{
    setFixedHeight(calculateHeight(rootIndex()));
}

void TreeViewWithoutScrollbars::forceUpdateSize()
{
    onUpdateSize();
}

void TreeViewWithoutScrollbars::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}
