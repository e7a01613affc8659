/*
 * Presents a column table as a flat two-column Qt model, one row per column, leaving the cell
 * contents to subclasses.
 */
#include "ui/browser/MetadataColumnsTableModel.h"

#include "ui/bins/model/BinTableColumns.h"

// Each model makes its own column table, so enabling a column in one leaves another model's table
// alone.
MetadataColumnsTableModel::MetadataColumnsTableModel(bool restricted, QObject* parent)
    : QAbstractTableModel(parent), m_rows(new BinTableColumns(restricted))
{
}

MetadataColumnsTableModel::~MetadataColumnsTableModel() = default;

boost::shared_ptr<BrowserTableColumn> MetadataColumnsTableModel::getRow(QModelIndex const& index) const
{
    return index.isValid() ? m_rows->get(index.row()) : nullptr;
}

int MetadataColumnsTableModel::rowCount(QModelIndex const& parent) const
{
    // A valid parent is a cell, and cells have no children; only the root has rows.
    return parent.isValid() ? 0 : m_rows->size();
}

int MetadataColumnsTableModel::columnCount(QModelIndex const&) const
{
    return 2;
}

QVariant MetadataColumnsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return QVariant();
    return section == 0 ? tr("Name") : tr("Value");
}

bool MetadataColumnsTableModel::isAnsweredRole(int role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::CheckStateRole;
}
