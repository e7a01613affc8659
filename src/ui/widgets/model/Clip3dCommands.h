#pragma once

#include "look/PLXUndoCommand.h"

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
class Clip3d;
} // namespace TOVA

// Undoable edits of a stereo clip.
class Clip3dCommands
{
public:
    // Makes the left (or the right) eye active. Undo makes the other eye active, whichever eye was active
    // before; such commands never merge.
    class SetLeftEyeActiveCommand : public UndoCommand::PLXUndoCommand
    {
    public:
        SetLeftEyeActiveCommand(boost::shared_ptr<TOVA::Clip3d> const& clip, bool left, QUndoCommand* parent);
        ~SetLeftEyeActiveCommand() override;

        void undo() override;
        void redo() override;
        boost::shared_ptr<TOVA::Clip> clip() const override;

    private:
        boost::shared_ptr<TOVA::Clip3d> m_clip;
        bool m_left;
    };

    // A new command, owned by the caller until it is handed to Application::executeCommand.
    static SetLeftEyeActiveCommand* makeSetLeftEyeActiveCommand(boost::shared_ptr<TOVA::Clip3d> const& clip,
                                                                bool leftActive, QUndoCommand* parent);
};
