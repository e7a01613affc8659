#pragma once

#include "look/PLXUndoCommand.h"

class TovaMainWindow;

namespace UndoCommand {

// A change of the main window's mode tab as an undo step.
class ModeTabChangeCommand : public PLXUndoCommand
{
public:
    ModeTabChangeCommand(TovaMainWindow* window, int oldTab, int newTab, QUndoCommand* parent = nullptr);

    // 0 "Import", 1 "Motion", 2 "Stills", any other "-".
    static QString getTabName(int tab);

    // Neither counts a use: the base's undo and redo are not called.
    void undo() override;
    void redo() override;

private:
    TovaMainWindow* m_window;
    int m_oldTab;
    int m_newTab;
};

} // namespace UndoCommand
