#pragma once

#include "look/PLXUndoCommand.h"

#include <boost/shared_ptr.hpp>

class PixelMaskingTableModel;

namespace TOVA {
class Clip;
} // namespace TOVA

namespace K7Q {
struct PixelMask;
} // namespace K7Q

// Every change to a clip's pixel masks is one of these. Each keeps its own pointers to the clip and the
// record, so undo acts on the clip it was made for after the viewer has moved on.
namespace PixelMaskingCommands {

using ClipPtr = boost::shared_ptr<TOVA::Clip>;
using MaskPtr = boost::shared_ptr<K7Q::PixelMask>;

class PixelMaskCommand : public UndoCommand::PLXUndoCommand
{
public:
    PixelMaskCommand(QString const& text, PixelMaskingTableModel* model, ClipPtr clip, MaskPtr mask,
                     QUndoCommand* parent);

protected:
    void changed() const; // the clip's change signal, then a redraw

    PixelMaskingTableModel* m_model;
    ClipPtr m_clip;
    MaskPtr m_mask;
};

// Sets the record's enabled flag: redo the new one, undo the one it had before.
class UpdatePixelMaskCommand : public PixelMaskCommand
{
public:
    UpdatePixelMaskCommand(PixelMaskingTableModel* model, ClipPtr clip, MaskPtr mask, bool enabled,
                           QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    void apply(bool enabled);

    bool m_before;
    bool m_after;
};

class AppendPixelMaskCommand : public PixelMaskCommand
{
public:
    AppendPixelMaskCommand(PixelMaskingTableModel* model, ClipPtr clip, MaskPtr mask, QUndoCommand* parent);
    void redo() override;
    void undo() override;
};

class RemovePixelMaskCommand : public PixelMaskCommand
{
public:
    RemovePixelMaskCommand(PixelMaskingTableModel* model, ClipPtr clip, MaskPtr mask, QUndoCommand* parent);
    void redo() override;
    void undo() override;
};

class RemoveAllPixelMasksCommand : public PixelMaskCommand
{
public:
    RemoveAllPixelMasksCommand(PixelMaskingTableModel* model, ClipPtr clip, QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    QList<MaskPtr> m_held;
};

UpdatePixelMaskCommand* makeUpdatePixelMaskCommand(PixelMaskingTableModel* model, ClipPtr const& clip,
                                                   MaskPtr const& mask, bool enabled,
                                                   QUndoCommand* parent = nullptr);
AppendPixelMaskCommand* makeAppendPixelMaskCommand(PixelMaskingTableModel* model, ClipPtr const& clip,
                                                   MaskPtr const& mask, QUndoCommand* parent = nullptr);
RemovePixelMaskCommand* makeRemovePixelMaskCommand(PixelMaskingTableModel* model, ClipPtr const& clip,
                                                   MaskPtr const& mask, QUndoCommand* parent = nullptr);
RemoveAllPixelMasksCommand* makeRemoveAllPixelMasksCommand(PixelMaskingTableModel* model, ClipPtr const& clip,
                                                           QUndoCommand* parent = nullptr);

// Hands the command to the application, whose push runs it; without one the command is dropped unrun.
void executeCommand(QUndoCommand* command);

} // namespace PixelMaskingCommands
