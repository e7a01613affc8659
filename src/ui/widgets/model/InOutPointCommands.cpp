#include "ui/widgets/model/InOutPointCommands.h"

#include "clip/Clip.h"

InOutPointCommands::ClearInOutPointsCommand::ClearInOutPointsCommand(boost::shared_ptr<TOVA::Clip> const& clip,
                                                                     QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Clear In Out Points"), parent), m_clip(clip)
{
}

void InOutPointCommands::ClearInOutPointsCommand::redo()
{
    PLXUndoCommand::redo();
    if (!m_clip)
        return;
    // Taken at redo: an edit made between an undo and this redo is what undo must restore.
    m_in = m_clip->getIn();
    m_out = m_clip->getOut();
    m_clip->setInAndOut(m_clip->getFirstFrame(), m_clip->getLastFrame());
}

void InOutPointCommands::ClearInOutPointsCommand::undo()
{
    PLXUndoCommand::undo();
    if (m_clip)
        m_clip->setInAndOut(m_in, m_out);
}

InOutPointCommands::ClearInOutPointsCommand*
InOutPointCommands::makeClearInOutPointsCommand(boost::shared_ptr<TOVA::Clip> const& clip, QUndoCommand* parent)
{
    return new ClearInOutPointsCommand(clip, parent);
}
