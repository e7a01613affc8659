/*
 * Filters the source model's rows by asking it whether each one holds an unused action. refilter
 * has the rows asked again when that answer changes without a model signal.
 */
#include "ui/surfaces/ActionListModel.h"

#include "ui/surfaces/UnusedActionListModel.h"

namespace InputPreferencesUi {

ActionListModel::ActionListModel(QAbstractItemModel* source, QObject* parent) : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
}

UnusedActionListModel* ActionListModel::getUnusedActions()
{
    return dynamic_cast<UnusedActionListModel*>(sourceModel());
}

UnusedActionListModel const* ActionListModel::getUnusedActions() const
{
    return dynamic_cast<UnusedActionListModel const*>(sourceModel());
}

void ActionListModel::refilter()
{
    invalidateFilter();
}

bool ActionListModel::filterAcceptsRow(int sourceRow, QModelIndex const&) const
{
    UnusedActionListModel const* const unused = getUnusedActions();
    // A source of another kind gives a null pointer, so none of its rows are shown.
    return unused && unused->isUnusedAction(sourceRow);
}

} // namespace InputPreferencesUi
