/*
 * A row passes on two tests: its column is enabled and its text in column 0 matches, ignoring
 * case.
 */
#include "ui/bins/BinMetadataFilterModel.h"

#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BrowserTableColumn.h"

BinMetadataFilterModel::BinMetadataFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setFilterKeyColumn(0);
}

bool BinMetadataFilterModel::filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const
{
    // Until setRows() is called there is no column, and every row is rejected.
    boost::shared_ptr<BrowserTableColumn> const column = m_rows ? m_rows->get(sourceRow) : nullptr;
    return column && column->isEnabled() && QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
