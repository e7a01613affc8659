/*
 * Makes the choice of a stereo clip's active eye undoable: redo applies the stored flag and undo
 * its opposite. Both run the base class's step first and leave out the clip when it is null.
 */
#include "ui/widgets/model/Clip3dCommands.h"

#include "clip/kinds/Clip3d.h"

Clip3dCommands::SetLeftEyeActiveCommand::SetLeftEyeActiveCommand(boost::shared_ptr<TOVA::Clip3d> const& clip,
                                                                 bool left, QUndoCommand* parent)
    : PLXUndoCommand(
          QStringLiteral("Set %1 Eye Active").arg(left ? QStringLiteral("Left") : QStringLiteral("Right")),
          parent),
      m_clip(clip), m_left(left)
{
}

Clip3dCommands::SetLeftEyeActiveCommand::~SetLeftEyeActiveCommand() = default;

void Clip3dCommands::SetLeftEyeActiveCommand::undo()
{
    PLXUndoCommand::undo();
    // For a command built with true, redo passes true and undo false, so nothing has to be read
    // from the clip beforehand.
    if (m_clip)
        m_clip->setLeftActive(!m_left);
}

void Clip3dCommands::SetLeftEyeActiveCommand::redo()
{
    PLXUndoCommand::redo();
    if (m_clip)
        m_clip->setLeftActive(m_left);
}

boost::shared_ptr<TOVA::Clip> Clip3dCommands::SetLeftEyeActiveCommand::clip() const
{
    return m_clip;
}

Clip3dCommands::SetLeftEyeActiveCommand*
Clip3dCommands::makeSetLeftEyeActiveCommand(boost::shared_ptr<TOVA::Clip3d> const& clip, bool leftActive,
                                            QUndoCommand* parent)
{
    return new SetLeftEyeActiveCommand(clip, leftActive, parent);
}
