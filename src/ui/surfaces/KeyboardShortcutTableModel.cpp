/*
 * Presents a list of actions as a two-column table and writes edited shortcuts directly into those
 * actions. The shortcuts of one action share a cell, separated by line breaks, a format that
 * data() writes and setData() reads back. Actions are held by plain pointer, in the snapshot even
 * after they have left the table, so they must still exist when cancelChanges() runs.
 */
#include "ui/surfaces/KeyboardShortcutTableModel.h"

#include "prefs/KeyboardShortcutSettings.h"

#include <QAction>
#include <QStringList>

KeyboardShortcutTableModel::KeyboardShortcutTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void KeyboardShortcutTableModel::setShortcuts(QList<QAction*> const& newActions)
{
    beginResetModel();
    actions = newActions;
    for (QAction* action : newActions)
        snapshot.insert(action, action->shortcuts());
    endResetModel();
}

QAction* KeyboardShortcutTableModel::getAction(int row) const
{
    return row >= 0 && row < actions.size() ? actions.at(row) : nullptr;
}

// Writes to the actions without going through setData(), so no dataChanged goes out from here.
void KeyboardShortcutTableModel::cancelChanges()
{
    for (auto entry = snapshot.cbegin(); entry != snapshot.cend(); ++entry)
        entry.key()->setShortcuts(entry.value());
}

void KeyboardShortcutTableModel::emitDataChanged(QModelIndex const& index)
{
    emit dataChanged(index, index);
}

void KeyboardShortcutTableModel::emitAllDataChanged()
{
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int KeyboardShortcutTableModel::rowCount(QModelIndex const& parent) const
{
    // Rows have no children; a tree view asks for them and would nest the table under each row if
    // this were not 0.
    return parent.isValid() ? 0 : actions.size();
}

int KeyboardShortcutTableModel::columnCount(QModelIndex const&) const
{
    return 2;
}

QVariant KeyboardShortcutTableModel::data(QModelIndex const& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    QAction* const action = index.isValid() ? getAction(index.row()) : nullptr;
    if (!action)
        return {};
    if (index.column() == 0) {
        // Drops the mnemonic marks, so "&Undo" is listed as "Undo"; the action's own text stays as
        // it is.
        QString const name = action->text().remove(QLatin1Char('&'));
        if (action->objectName().startsWith(QLatin1String("timeline.")))
            return QStringLiteral("Timeline ") + name;
        return name;
    }
    if (index.column() == 1) {
        QStringList texts;
        for (QKeySequence const& sequence : action->shortcuts())
            texts << sequence.toString(QKeySequence::NativeText);
        return texts.join(QLatin1Char('\n'));
    }
    return {};
}

bool KeyboardShortcutTableModel::setData(QModelIndex const& index, QVariant const& value, int)
{
    QAction* const action = index.isValid() ? getAction(index.row()) : nullptr;
    if (!action || index.column() != 1)
        return false;
    QList<QKeySequence> sequences;
    // Empty parts are skipped and later shortcuts move up: "Ctrl+A", an empty line and "Ctrl+B"
    // give two shortcuts, with Ctrl+B at position 1.
    for (QString const& text : value.toString().split(QLatin1Char('\n'))) {
        QKeySequence const sequence =
            KeyboardShortcutAction::parseKeySequence(text, QKeySequence::NativeText);
        if (!sequence.isEmpty())
            sequences << sequence;
    }
    action->setShortcuts(sequences);
    emit dataChanged(index, index);
    return true;
}

QVariant KeyboardShortcutTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return {};
    if (section == 0)
        return QStringLiteral("Name");
    if (section == 1)
        return QStringLiteral("Shortcut");
    return QString();
}

Qt::ItemFlags KeyboardShortcutTableModel::flags(QModelIndex const& index) const
{
    // Without ItemIsEditable a view opens no editor in the cell; changes come from code that calls
    // setData().
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
