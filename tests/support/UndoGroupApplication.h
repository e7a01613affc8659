// The application half of a test program's QApplication: commands go onto the active stack of a real undo
// group, as in the program, or are dropped when no stack is active.
#pragma once

#include "core/Application.h"

#include <QUndoGroup>
#include <QUndoStack>

class UndoGroupApplication : public Application
{
public:
    void executeCommand(QUndoCommand* command) override
    {
        if (command && m_group.activeStack())
            m_group.activeStack()->push(command);
        else
            delete command;
    }
    QUndoGroup* getUndoGroup() const override { return &m_group; }

private:
    mutable QUndoGroup m_group;
};
