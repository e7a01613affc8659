/*
 * Moves the main window between mode tabs as an undoable step, handing a stored tab number to the
 * window's doModeTabChange in either direction. QUndoStack::push runs redo at once, so pushing the
 * command is itself what switches the tab.
 */
#include "ui/mainwindow/ModeTabChangeCommand.h"

#include "ui/mainwindow/TovaMainWindow.h"

namespace UndoCommand {

// getTabName is static, so it can run here before the members are set; tabs 0 and 1 give "Tab
// Change: Import to Motion".
ModeTabChangeCommand::ModeTabChangeCommand(TovaMainWindow* window, int oldTab, int newTab, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Tab Change: %1 to %2").arg(getTabName(oldTab), getTabName(newTab)), parent),
      m_window(window), m_oldTab(oldTab), m_newTab(newTab)
{
}

QString ModeTabChangeCommand::getTabName(int tab)
{
    switch (tab) {
    case 0:
        return QStringLiteral("Import");
    case 1:
        return QStringLiteral("Motion");
    case 2:
        return QStringLiteral("Stills");
    default:
        return QStringLiteral("-");
    }
}

void ModeTabChangeCommand::undo()
{
    if (m_window)
        m_window->doModeTabChange(m_oldTab);
}

void ModeTabChangeCommand::redo()
{
    if (m_window)
        m_window->doModeTabChange(m_newTab);
}

} // namespace UndoCommand
