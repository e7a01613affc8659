/*
 * Leaves out the editable flag for rows and accepts drops on the invalid index, outside the rows.
 */
#include "ui/widgets/DirectoryListModel.h"

Qt::ItemFlags DirectoryListModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}
