#pragma once

#include <QObject>

class QKeyEvent;

// Gives a focused tree, list, table or text field (read-only ones too) the keys a text field keeps for
// itself (letters, for a view its type-ahead search, Space, arrows, Home, End, pages, Delete and
// Backspace), so that no window's single-key shortcut fires while one has the focus. A shortcut the view or
// its panel carries for itself still fires. In a text field with nothing of its own to undo or redo, Ctrl+Z
// and Ctrl+Shift+Z are the window's undo and redo. Watches the application's shortcut overrides on the GUI
// thread while it lives; its owner is the main window's.
class ItemViewKeyFilter : public QObject
{
public:
    explicit ItemViewKeyFilter(QObject* parent = nullptr);
    ~ItemViewKeyFilter() override;

    // Whether the focused view or field keeps this key from the window's shortcuts.
    static bool keepsKey(QObject* focused, QKeyEvent const& event);
    // Whether a focused text field leaves this undo or redo key to the window, having nothing to undo or
    // redo.
    static bool leavesUndoToWindow(QObject* focused, QKeyEvent const& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
