#pragma once

class QUndoCommand;
class QUndoGroup;

// What every subsystem needs of the running application object: where edits become undoable.
class Application
{
public:
    virtual ~Application();
    // Runs the command on the active undo stack, which takes it; without one the command is dropped.
    virtual void executeCommand(QUndoCommand* command) = 0;
    virtual QUndoGroup* getUndoGroup() const = 0;

    // The running application object, or null when there is none or it is a plain QApplication.
    static Application* get();

    // When on, the Qt message handler swallows and counts a message that repeats the previous one.
    bool collapseRepeatedMessages = false;
};
