/*
 * Lists the action ids for the rows' drop-downs and tracks separately which of them are free. The
 * list itself changes in init alone; the free set and the temporary action affect isUnusedAction,
 * not the rows the model reports.
 */
#include "ui/surfaces/UnusedActionListModel.h"

#include "surfaces/PLXActionEventHandler.h"

namespace InputPreferencesUi {

namespace {

// The length of "PLXActionEvent_".
constexpr int NamePrefixLength = 15;

} // namespace

UnusedActionListModel::UnusedActionListModel(QObject* parent) : QAbstractListModel(parent)
{
    init();
}

void UnusedActionListModel::init()
{
    beginResetModel();
    actionIds = {0};
    actionIds += PLXActionEventHandler::ActionEventIDToNameMap.keys();
    endResetModel();
}

int UnusedActionListModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : actionIds.size();
}

QVariant UnusedActionListModel::data(QModelIndex const& index, int role) const
{
    // An invalid index has row -1, which getActionId turns into -1, so it yields no data.
    int const id = getActionId(index.row());
    if (id < 0)
        return {};
    if (role == Qt::EditRole)
        return id;
    if (role != Qt::DisplayRole)
        return {};
    if (id == 0)
        return QString();
    // PLXActionEvent_Foo_Bar is shown as Foo Bar.
    return PLXActionEventHandler::GetActionEventNameFromID(QEvent::Type(id))
        .mid(NamePrefixLength)
        .replace(QLatin1Char('_'), QLatin1Char(' '));
}

Qt::ItemFlags UnusedActionListModel::flags(QModelIndex const& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int UnusedActionListModel::getActionId(int row) const
{
    return row >= 0 && row < actionIds.size() ? actionIds.at(row) : -1;
}

void UnusedActionListModel::clearThenAddAll()
{
    beginResetModel();
    // The set includes id 0, which add and remove ignore, so the empty choice stays free from here
    // on.
    freeActions = QSet<int>(actionIds.begin(), actionIds.end());
    endResetModel();
}

void UnusedActionListModel::add(int actionId)
{
    if (actionId > 0)
        freeActions.insert(actionId);
}

void UnusedActionListModel::remove(int actionId)
{
    if (actionId > 0)
        freeActions.remove(actionId);
}

QModelIndex UnusedActionListModel::setTemporaryAction(int actionId)
{
    // Remembered even when the id is not in the list; a negative id turns the exception off.
    temporaryAction = actionId;
    int const row = actionIds.indexOf(actionId);
    return row < 0 ? QModelIndex() : index(row);
}

bool UnusedActionListModel::isUnusedAction(int row) const
{
    int const id = getActionId(row);
    // The sign test keeps an unset temporary action of -1 from matching the -1 of a row outside
    // the list.
    return freeActions.contains(id) || (temporaryAction >= 0 && id == temporaryAction);
}

} // namespace InputPreferencesUi
