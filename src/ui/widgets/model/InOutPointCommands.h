#pragma once

#include "look/PLXUndoCommand.h"

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
} // namespace TOVA

// Undoable edits of a clip's in and out points.
class InOutPointCommands
{
public:
    // Sets the in and out points to the clip's first and last frame; undo puts back those it had.
    class ClearInOutPointsCommand : public UndoCommand::PLXUndoCommand
    {
    public:
        ClearInOutPointsCommand(boost::shared_ptr<TOVA::Clip> const& clip, QUndoCommand* parent);

        void undo() override;
        void redo() override;
        boost::shared_ptr<TOVA::Clip> clip() const override { return m_clip; }

    private:
        boost::shared_ptr<TOVA::Clip> m_clip;
        long m_in = 0;
        long m_out = 0;
    };

    static ClearInOutPointsCommand* makeClearInOutPointsCommand(boost::shared_ptr<TOVA::Clip> const& clip,
                                                                QUndoCommand* parent);
};
