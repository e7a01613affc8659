/*
 * Keeps the widget's fixed height in step with its rows. Row signals start a single-shot timer
 * through updateSize, and its timeout applies computedHeight; forceUpdateSize does the same
 * without the wait.
 */
#include "ui/bins/ListWidgetWithoutScrollbars.h"

#include "ui/widgets/ListViewWithoutScrollbars.h"

#include <QTimer>
#include <QWheelEvent>

ListWidgetWithoutScrollbars::ListWidgetWithoutScrollbars(QWidget* parent)
    : QListWidget(parent), m_updateTimer(new QTimer(this))
{
    ListViewWithoutScrollbars::setUpWithoutScrollbars(*this);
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
    return ListViewWithoutScrollbars::heightFor(*this, m_border, m_minHeight);
}

QSize ListWidgetWithoutScrollbars::sizeHint() const
{
    return QSize(QListWidget::sizeHint().width(), computedHeight());
}

void ListWidgetWithoutScrollbars::setMinHeight(int height)
{
    m_minHeight = height;
    // Holds until the next resize, which recomputes the height from the rows.
    setFixedHeight(height);
}

void ListWidgetWithoutScrollbars::updateSize()
{
    // A running timer is not restarted, so the resize comes 50 ms after the first change of a run
    // and further changes cannot delay it.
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
    // Ignoring the event is what makes Qt pass it to the parent widget.
    event->ignore();
}
