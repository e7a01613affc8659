#pragma once

#include "look/PLXUndoCommand.h"

#include <QByteArray>
#include <QList>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// Reloads clips from their sidecar files, dropping the state the project holds; undo gives the clips back
// the state they had before the reload.
class RevertClipsCommand : public UndoCommand::PLXUndoCommand
{
public:
    explicit RevertClipsCommand(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips,
                                QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QList<boost::shared_ptr<TOVA::LazyClip>> m_clips;
    QList<QByteArray> m_saved;
};
