/*
 * Shows a preset tree that may sit below a chain of proxy models, which getModel and toModelIndex
 * unwrap before anything is removed from the tree. A context-menu event on the header goes through
 * eventFilter to the virtual showHeaderContextMenu, and a chosen entry comes back through the
 * virtual toggleColumn. A subclass can therefore change both the entries and the range of columns
 * that is resized.
 */
#include "ui/presets/PresetTreeView.h"

#include "ui/presets/PresetTreeModel.h"
#include "ui/widgets/TovaMenu.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>

PresetTreeView::PresetTreeView(QWidget* parent) : QTreeView(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setWordWrap(true);
    header()->installEventFilter(this);
}

void PresetTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    // Width and hidden state belong to header sections, which exist only once the model is set, so
    // these calls follow QTreeView::setModel.
    setColumnWidth(0, 225);
    setColumnHidden(1, true);
    setColumnHidden(2, true);
}

PresetTreeModel* PresetTreeView::getModel() const
{
    QAbstractItemModel* source = model();
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(source))
        source = proxy->sourceModel();
    return qobject_cast<PresetTreeModel*>(source);
}

QModelIndex PresetTreeView::toModelIndex(QModelIndex const& index) const
{
    QModelIndex mapped = index;
    // An invalid index has no model, so it skips the loop and comes back still invalid.
    while (auto* proxy = qobject_cast<QAbstractProxyModel const*>(mapped.model()))
        mapped = proxy->mapToSource(mapped);
    return mapped;
}

bool PresetTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header() && event->type() == QEvent::ContextMenu) {
        showHeaderContextMenu();
        return true;
    }
    return QAbstractItemView::eventFilter(watched, event);
}

void PresetTreeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        if (PresetTreeModel* const presets = getModel())
            presets->removeData(toModelIndex(currentIndex()));
        return;
    }
    QTreeView::keyPressEvent(event);
}

void PresetTreeView::showHeaderContextMenu()
{
    showColumnMenu({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Id")});
}

void PresetTreeView::showColumnMenu(QStringList const& names)
{
    TovaMenu menu;
    for (int column = 0; column < names.size(); ++column) {
        QAction* const action = menu.addAction(names.at(column));
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(column));
        // The position in names is the column number; toggleColumnResizing reads it back from the
        // action that sent the signal.
        action->setData(column);
        action->setEnabled(column != 0);
        connect(action, &QAction::triggered, this, &PresetTreeView::toggleColumn);
    }
    menu.exec(QCursor::pos());
}

void PresetTreeView::toggleColumn()
{
    toggleColumnResizing(1);
}

void PresetTreeView::toggleColumnResizing(int lastResizedColumn)
{
    // sender() is set only while a signal is being delivered, so a direct call finds no action and
    // changes nothing.
    auto* const action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    int const column = action->data().toInt();
    setColumnHidden(column, !isColumnHidden(column));
    for (int i = 0; i <= lastResizedColumn; ++i)
        resizeColumnToContents(i);
}
