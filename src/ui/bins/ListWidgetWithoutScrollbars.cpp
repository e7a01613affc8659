#include "ui/bins/ListWidgetWithoutScrollbars.h"

#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

ListWidgetWithoutScrollbars::ListWidgetWithoutScrollbars(QWidget* parent)
    : QListWidget(parent), m_updateTimer(new QTimer(this))
{
    setUniformItemSizes(true);
    setGridSize(QSize(100, 16));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Nothing may scroll the list vertically, not even the scroll bar's own signals.
    verticalScrollBar()->disconnect();
    setAutoScroll(false);
    setFixedHeight(0);
    connect(model(), &QAbstractItemModel::rowsRemoved, this,
            &ListWidgetWithoutScrollbars::onRowsRemovedOrInserted);
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            &ListWidgetWithoutScrollbars::onRowsRemovedOrInserted);
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(50);
    connect(m_updateTimer, &QTimer::timeout, this, &ListWidgetWithoutScrollbars::onUpdateSize);
}

int ListWidgetWithoutScrollbars::computedHeight() const
{
    return std::max(count() * gridSize().height() + m_border, m_minHeight);
}

QSize ListWidgetWithoutScrollbars::sizeHint() const
{
    return QSize(QListWidget::sizeHint().width(), computedHeight());
}

void ListWidgetWithoutScrollbars::setMinHeight(int height)
{
    m_minHeight = height;
    setFixedHeight(height);
}

void ListWidgetWithoutScrollbars::updateSize()
{
    if (!m_updateTimer->isActive())
        m_updateTimer->start();
}

void ListWidgetWithoutScrollbars::onRowsRemovedOrInserted()
{
    updateSize();
}

void ListWidgetWithoutScrollbars::onUpdateSize()
{
    setFixedHeight(computedHeight());
}

void ListWidgetWithoutScrollbars::forceUpdateSize()
{
    onUpdateSize();
}

void ListWidgetWithoutScrollbars::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}
