/*
 * Decides which source rows are shown and in what order. The base class calls filterAcceptsRow()
 * and lessThan() with source indexes, again whenever the source data changes or the flags are
 * replaced.
 */
#include "ui/browser/FileBrowserSortTableModel.h"

#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/model/BrowserFilter.h"

FileBrowserSortTableModel::FileBrowserSortTableModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void FileBrowserSortTableModel::setFilterFlags(int flags)
{
    if (flags == m_filterFlags)
        return;
    // Stored before invalidating, because the refiltering reads the new flags.
    m_filterFlags = flags;
    invalidateFilter();
}

bool FileBrowserSortTableModel::filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const
{
    QAbstractItemModel const* const source = sourceModel();
    if (!source)
        return false;
    // Takes the path from the last column, so the path column must stay last in the source model.
    QModelIndex const path = source->index(sourceRow, source->columnCount(sourceParent) - 1, sourceParent);
    return BrowserFilter::matches(m_filterFlags, path.data(Qt::DisplayRole).toString());
}

bool FileBrowserSortTableModel::lessThan(QModelIndex const& left, QModelIndex const& right) const
{
    if (left.column() != FileBrowserTableColumns::DurationIndex)
        return QSortFilterProxyModel::lessThan(left, right);
    auto seconds = [](QModelIndex const& index) {
        QVariant const value = index.data(FileBrowserTableModel::DurationSecondsRole);
        // An unknown duration counts as -1, so ascending order runs unknown, 0, 1.3, 125. Equal
        // values fall back to the base comparison.
        return value.isValid() ? value.toDouble() : -1.0;
    };
    double const a = seconds(left);
    double const b = seconds(right);
    if (a != b)
        return a < b;
    return QSortFilterProxyModel::lessThan(left, right);
}
