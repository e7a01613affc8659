/*
 * Sets up the tree view for export presets with sorting, multiple selection and columns that widen
 * to their content. setModel shows the format, resolution and frame-rate columns and ties
 * fitColumns to the new model's signals and to the expansion of branches. Delete and Backspace
 * work through the selected rows instead of the current one, and other keys go to the base view.
 */
#include "ui/presets/PresetTreeViewExport.h"

#include "ui/presets/PresetTreeModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

PresetTreeViewExport::PresetTreeViewExport(QWidget* parent) : PresetTreeView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The indicator comes first because setSortingEnabled sorts at once by the column and order it
    // shows.
    header()->setSortIndicator(0, Qt::AscendingOrder);
    setSortingEnabled(true);
}

void PresetTreeViewExport::setModel(QAbstractItemModel* model)
{
    // This calls QTreeView directly, so the column setup of PresetTreeView is repeated here and a
    // change there does not reach this view.
    QTreeView::setModel(model);
    setColumnWidth(0, 225);
    setColumnHidden(1, true);
    setColumnHidden(2, true);
    setColumnHidden(3, false);
    setColumnWidth(3, 200);
    setColumnHidden(4, false);
    setColumnHidden(5, false);
    // Only the model shown now fits the columns: a model set before keeps none of its connections.
    for (QMetaObject::Connection const& connection : m_fitConnections)
        disconnect(connection);
    m_fitConnections.clear();
    if (!model)
        return;
    m_fitConnections = {
        connect(model, &QAbstractItemModel::rowsInserted, this, &PresetTreeViewExport::fitColumns),
        connect(model, &QAbstractItemModel::modelReset, this, &PresetTreeViewExport::fitColumns),
        connect(model, &QAbstractItemModel::dataChanged, this, &PresetTreeViewExport::fitColumns),
        connect(this, &QTreeView::expanded, this, &PresetTreeViewExport::fitColumns)};
    fitColumns();
}

// A format's name ("Apple ProRes 422 HQ") is longer than the column's starting width: the format,
// resolution and frame-rate columns widen to what they show.
void PresetTreeViewExport::fitColumns()
{
    for (int column = 3; column <= 5; ++column) {
        if (isColumnHidden(column))
            continue;
        // Columns only grow: at width 200 a hint of 260 sets 260, and a later hint of 150 leaves
        // it there.
        int const wanted = sizeHintForColumn(column);
        if (columnWidth(column) < wanted)
            setColumnWidth(column, wanted);
    }
}

void PresetTreeViewExport::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace) {
        PresetTreeView::keyPressEvent(event);
        return;
    }
    PresetTreeModel* const presets = getModel();
    if (!presets || !selectionModel())
        return;
    // NoUpdate drops the current index but keeps the selection, which the loop below still needs.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    int const count = selectionModel()->selectedRows(0).size();
    for (int i = 0; i < count; ++i) {
        // Removing a row makes indexes taken earlier stale, so the selection is read again each
        // time. A removed parent takes its selected children along, which can empty the list
        // before count is reached.
        QModelIndexList const rows = selectionModel()->selectedRows(0);
        if (rows.isEmpty())
            break;
        presets->removeData(toModelIndex(rows.first()));
    }
}

void PresetTreeViewExport::showHeaderContextMenu()
{
    // The order has to follow the export model's columns, 0 to 6, because the position is used as
    // the column number.
    showColumnMenu({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Id"),
                    QStringLiteral("Format"), QStringLiteral("Resolution"), QStringLiteral("Framerate"),
                    QStringLiteral("Output Folder")});
}

void PresetTreeViewExport::toggleColumn()
{
    toggleColumnResizing(5);
}
