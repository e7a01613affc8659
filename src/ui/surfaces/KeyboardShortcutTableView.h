#pragma once

#include <QList>
#include <QModelIndex>
#include <QWidget>

class KeyboardShortcutInputWidget;
class KeyboardShortcutTableModel;
class QAbstractItemModel;
class QAction;
class QComboBox;
class QItemSelection;
class QKeySequence;
class QPushButton;
class TovaTreeView;

// The keyboard page's editor: the table of actions, the selected action's shortcut slots (primary and
// alternates), the capture field, "+" and "-" for alternates, reset controls and conflict handling. Every
// edit goes straight into the live actions.
class KeyboardShortcutTableView : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardShortcutTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    // The Shortcut cell of the one selected row; invalid otherwise.
    QModelIndex getSelectedIndex();
    int getSelectedRow();
    QAction* getSelectedAction();
    void findConflicts();
    // Writes the slots' shortcuts into the selected action.
    void updateModel();

public slots:
    void onSelectionChanged(QItemSelection const& selected, QItemSelection const& deselected);
    void onComboBoxChanged(int item);
    void onInputChanged(QKeySequence const& sequence);
    void onResetInput();
    void onTableClicked(QModelIndex const& index);
    void onResetAll();
    void resolveConflicts(QList<int> const& rows);
    void clearInput();
    void removeShortcut();
    void addAlternateShortcut();

private:
    void rebuildSlots();
    // The names column as wide as its longest name, and the view wide enough for it beside the shortcuts.
    void fitColumns();

    TovaTreeView* m_table;
    KeyboardShortcutInputWidget* m_input;
    QComboBox* m_slots;
    KeyboardShortcutTableModel* m_model = nullptr;
    QPushButton* m_addButton;
    QPushButton* m_removeButton;
};
