#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>

namespace InputPreferencesUi {

// The actions a surface control can be given: row 0 is the empty choice (id 0), then every action of the
// registry, which must exist before the model is made. One model is shared by all rows of a page.
class UnusedActionListModel : public QAbstractListModel
{
public:
    explicit UnusedActionListModel(QObject* parent = nullptr);

    void init();

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // -1 for a row outside the list.
    int getActionId(int row) const;
    void clearThenAddAll();
    // These three send no change notification; a filtering view is refreshed with ActionListModel::refilter.
    void add(int actionId);
    void remove(int actionId);
    QModelIndex setTemporaryAction(int actionId);
    bool isUnusedAction(int row) const;

private:
    QList<int> actionIds;
    QSet<int> freeActions;
    int temporaryAction = -1;
};

} // namespace InputPreferencesUi
