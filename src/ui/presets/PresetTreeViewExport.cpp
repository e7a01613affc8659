#include "ui/presets/PresetTreeViewExport.h"

#include "ui/presets/PresetTreeModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

PresetTreeViewExport::PresetTreeViewExport(QWidget* parent) : PresetTreeView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setSortIndicator(0, Qt::AscendingOrder);
    setSortingEnabled(true);
}

void PresetTreeViewExport::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    setColumnWidth(0, 225);
    setColumnHidden(1, true);
    setColumnHidden(2, true);
    setColumnHidden(3, false);
    setColumnWidth(3, 200);
    setColumnHidden(4, false);
    setColumnHidden(5, false);
    if (!model)
        return;
    // A format's name ("Apple ProRes 422 HQ") is longer than the column's starting width: the format,
    // resolution and frame-rate columns widen to what they show.
    auto const fit = [this] {
        for (int column = 3; column <= 5; ++column) {
            if (isColumnHidden(column))
                continue;
            int const wanted = sizeHintForColumn(column);
            if (columnWidth(column) < wanted)
                setColumnWidth(column, wanted);
        }
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model, &QAbstractItemModel::modelReset, this, fit);
    connect(model, &QAbstractItemModel::dataChanged, this, fit);
    connect(this, &QTreeView::expanded, this, fit);
    fit();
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
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    int const count = selectionModel()->selectedRows(0).size();
    for (int i = 0; i < count; ++i) {
        QModelIndexList const rows = selectionModel()->selectedRows(0);
        if (rows.isEmpty())
            break;
        presets->removeData(toModelIndex(rows.first()));
    }
}

void PresetTreeViewExport::showHeaderContextMenu()
{
    showColumnMenu({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Id"),
                    QStringLiteral("Format"), QStringLiteral("Resolution"), QStringLiteral("Framerate"),
                    QStringLiteral("Output Folder")});
}

void PresetTreeViewExport::toggleColumn()
{
    toggleColumnResizing(5);
}
