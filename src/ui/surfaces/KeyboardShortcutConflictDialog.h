#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QKeySequence>
#include <QList>

class QAction;
class QComboBox;

// Asks whether a shortcut that other actions already use should move to the edited action.
class KeyboardShortcutConflictDialog : public TovaDialog
{
    Q_OBJECT
public:
    struct ConflictingAction
    {
        ConflictingAction(QAction* action, int row) : action(action), row(row) {}

        QAction* action;
        int row;
    };

    KeyboardShortcutConflictDialog(QKeySequence const& sequence, QList<ConflictingAction> const& conflicts,
                                   QWidget* parent = nullptr);

    // All conflicting rows, whichever one the drop-down shows.
    QList<int> getConflictingRows() const { return m_rows; }

private:
    QComboBox* m_actions;
    QList<int> m_rows;
};
