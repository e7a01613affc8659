#include "ui/browser/FileBrowserSortTableModel.h"

#include "ui/browser/model/BrowserFilter.h"

FileBrowserSortTableModel::FileBrowserSortTableModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void FileBrowserSortTableModel::setFilterFlags(int flags)
{
    if (flags == m_filterFlags)
        return;
    m_filterFlags = flags;
    invalidateFilter();
}

bool FileBrowserSortTableModel::filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const
{
    QAbstractItemModel const* const source = sourceModel();
    if (!source)
        return false;
    QModelIndex const path = source->index(sourceRow, source->columnCount(sourceParent) - 1, sourceParent);
    return BrowserFilter::matches(m_filterFlags, path.data(Qt::DisplayRole).toString());
}
