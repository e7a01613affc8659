#pragma once

#include <QSortFilterProxyModel>

namespace InputPreferencesUi {

class UnusedActionListModel;

// Shows only the free rows of an UnusedActionListModel.
class ActionListModel : public QSortFilterProxyModel
{
public:
    explicit ActionListModel(QAbstractItemModel* source, QObject* parent = nullptr);

    // Null when the source is of another kind.
    UnusedActionListModel* getUnusedActions();
    UnusedActionListModel const* getUnusedActions() const;
    void refilter();

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const override;
};

} // namespace InputPreferencesUi
