#include "ui/bins/BinItemToolTip.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>

BinItemToolTip::BinItemToolTip(QAbstractItemView* view) : QObject(view), m_view(view)
{
    m_view->viewport()->installEventFilter(this);
}

bool BinItemToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view->viewport())
        return false;
    if (event->type() == QEvent::Leave) {
        m_waiting = QPersistentModelIndex();
        return false;
    }
    if (event->type() != QEvent::ToolTip)
        return false;
    m_waiting = QPersistentModelIndex();
    QModelIndex const at = m_view->indexAt(static_cast<QHelpEvent*>(event)->pos());
    if (!at.isValid() || !at.data(Qt::ToolTipRole).toString().isEmpty())
        return false;
    // Nothing to show yet: the view's own handling would hide the tip for good.
    if (m_model != m_view->model()) {
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = m_view->model();
        connect(m_model, &QAbstractItemModel::dataChanged, this, &BinItemToolTip::onDataChanged);
    }
    m_waiting = at;
    QToolTip::hideText();
    return true;
}

void BinItemToolTip::onDataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight,
                                   QVector<int> const& roles)
{
    if (!m_waiting.isValid() || (!roles.isEmpty() && !roles.contains(Qt::ToolTipRole)))
        return;
    if (m_waiting.parent() != topLeft.parent() || m_waiting.row() < topLeft.row() ||
        m_waiting.row() > bottomRight.row() || m_waiting.column() < topLeft.column() ||
        m_waiting.column() > bottomRight.column())
        return;
    QModelIndex const item = m_waiting;
    QString const text = item.data(Qt::ToolTipRole).toString();
    if (text.isEmpty()) {
        // Another change of the item (its picture came) leaves it waiting; its tooltip's own, without a
        // text, ends the wait.
        if (roles.contains(Qt::ToolTipRole))
            m_waiting = QPersistentModelIndex();
        return;
    }
    m_waiting = QPersistentModelIndex();
    QWidget* const viewport = m_view->viewport();
    QPoint const pointer = QCursor::pos();
    QPoint const local = viewport->mapFromGlobal(pointer);
    // Moved away meanwhile, or the view gone from sight: the tip would point at nothing.
    if (!viewport->isVisible() || !viewport->rect().contains(local) || m_view->indexAt(local) != item)
        return;
    QToolTip::showText(pointer, text, viewport, m_view->visualRect(item));
}
