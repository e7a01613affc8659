/*
 * Keeps a list's fixed height equal to its row count times the grid height, plus a border, with a
 * minimum. Rows inserted into or removed from the model start a single-shot timer whose timeout
 * sets the new height, while forceUpdateSize() sets it at once. The set-up and the height rule are
 * static, so a plain QListView can follow them too.
 */
#include "ui/widgets/ListViewWithoutScrollbars.h"

#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

ListViewWithoutScrollbars::ListViewWithoutScrollbars(QWidget* parent)
    : QListView(parent), m_resizeTimer(new QTimer(this))
{
    setUpWithoutScrollbars(*this);
    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(50);
    connect(m_resizeTimer, &QTimer::timeout, this, &ListViewWithoutScrollbars::onUpdateSize);
}

void ListViewWithoutScrollbars::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                &ListViewWithoutScrollbars::onRowsRemovedOrInserted);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                &ListViewWithoutScrollbars::onRowsRemovedOrInserted);
    }
}

void ListViewWithoutScrollbars::setMinHeight(int height)
{
    m_minHeight = height;
    setFixedHeight(height);
}

void ListViewWithoutScrollbars::setUpWithoutScrollbars(QListView& view)
{
    view.setUniformItemSizes(true);
    view.setGridSize(QSize(100, 16));
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.verticalScrollBar()->disconnect();
    view.setAutoScroll(false);
    // No height at all until setMinHeight() or the first resize gives one.
    view.setFixedHeight(0);
}

int ListViewWithoutScrollbars::heightFor(QListView const& view, int border, int minHeight)
{
    int const rows = view.model() ? view.model()->rowCount(view.rootIndex()) : 0;
    // With the grid height of 16, 5 rows and a border of 2 give 82; no model or no rows leaves the
    // border alone, raised to the minimum.
    int const content = rows >= 1 ? rows * view.gridSize().height() : 0;
    return qMax(content + border, minHeight);
}

int ListViewWithoutScrollbars::calculateHeight() const
{
    return heightFor(*this, m_border, m_minHeight);
}

QSize ListViewWithoutScrollbars::sizeHint() const
{
    return {QAbstractScrollArea::sizeHint().width(), calculateHeight()};
}

void ListViewWithoutScrollbars::forceUpdateSize()
{
    setFixedHeight(calculateHeight());
}

void ListViewWithoutScrollbars::onUpdateSize()
{
    forceUpdateSize();
}

void ListViewWithoutScrollbars::updateSize()
{
    // A running timer is not restarted, so a steady stream of changes cannot put the resize off:
    // changes at 0, 20 and 40 ms give one resize at about 50 ms.
    if (!m_resizeTimer->isActive()) {
        m_resizeTimer->start();
    }
}

void ListViewWithoutScrollbars::onRowsRemovedOrInserted(QModelIndex const&, int, int)
{
    updateSize();
}

void ListViewWithoutScrollbars::wheelEvent(QWheelEvent* event)
{
    // Ignored, the event goes on to the parent, which can then scroll the panel around the list.
    event->ignore();
}
