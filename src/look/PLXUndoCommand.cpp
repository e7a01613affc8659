/*
 * Qt's undo stack offers a newly pushed command to the one before it through mergeWith; kind, time
 * and copyData must all agree before they become one step.
 */
#include "look/PLXUndoCommand.h"

#include "core/Logger.h"

#include <cstdlib>

namespace UndoCommand {

PLXUndoCommand::PLXUndoCommand(QString const& text, QUndoCommand* parent)
    : PLXUndoCommand(text, parent, &QDateTime::currentDateTime)
{
}

PLXUndoCommand::PLXUndoCommand(QString const& text, QUndoCommand* parent, Clock const& clock)
    : QUndoCommand(text, parent), m_creationTime(clock())
{
}

void PLXUndoCommand::undo()
{
    QUndoCommand::undo();
    Logger::Instance().incrementCCCounter(text().toStdString());
}

void PLXUndoCommand::redo()
{
    QUndoCommand::redo();
    Logger::Instance().incrementCCCounter(text().toStdString());
}

// Refuses by default, so a command merges only if its class overrides this as well as id().
bool PLXUndoCommand::copyData(PLXUndoCommand const*)
{
    return false;
}

bool PLXUndoCommand::withinTimeLmit(PLXUndoCommand const* other) const
{
    // Exactly 1000 ms apart still merges, in either order.
    return other && std::abs(m_creationTime.msecsTo(other->m_creationTime)) <= MergeWindowMs;
}

bool PLXUndoCommand::mergeWith(QUndoCommand const* other)
{
    if (id() == -1 || !other || other->id() != id())
        return false;
    auto const* command = dynamic_cast<PLXUndoCommand const*>(other);
    if (!command || !withinTimeLmit(command))
        return false;
    if (!copyData(command))
        return false;
    // The window slides: edits at 0, 800 and 1600 ms become one step.
    m_creationTime = command->m_creationTime;
    return true;
}

} // namespace UndoCommand
