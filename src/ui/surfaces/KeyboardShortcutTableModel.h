#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QKeySequence>
#include <QList>

class QAction;

// The shortcut editor's table: one row per action, its name and its shortcuts in native text, edited straight
// into the live actions. Keeps the shortcuts each action had when it entered the table, for cancelling.
class KeyboardShortcutTableModel : public QAbstractTableModel
{
public:
    explicit KeyboardShortcutTableModel(QObject* parent = nullptr);

    void setShortcuts(QList<QAction*> const& actions);
    QList<QAction*> getShortcuts() const { return actions; }
    // Null for a row outside the table.
    QAction* getAction(int row) const;
    // Every action that ever entered the table gets the shortcuts it had when it last entered.
    void cancelChanges();
    void emitDataChanged(QModelIndex const& index);
    void emitAllDataChanged();

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    // Column 1 only: the text is split at line breaks and each part read as native text.
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

private:
    QList<QAction*> actions;
    QHash<QAction*, QList<QKeySequence>> snapshot;
};
