/*
 * Undoable edits of a clip's pixel masks. Rows are added and removed through the model's internal
 * methods, which change the clip and tell the views, and each redo or undo then ends in changed().
 * Add and remove are mirror images: the redo of one makes the same model call as the undo of the
 * other. Without a model no mask is added or removed, though the clip still signals.
 */
#include "ui/grading/pixelmask/PixelMaskingCommands.h"

#include "clip/Clip.h"
#include "core/Application.h"
#include "decode/Context.h"
#include "ui/grading/pixelmask/PixelMaskingTableModel.h"

namespace PixelMaskingCommands {

PixelMaskCommand::PixelMaskCommand(QString const& text, PixelMaskingTableModel* model, ClipPtr clip,
                                   MaskPtr mask, QUndoCommand* parent)
    : PLXUndoCommand(text, parent), m_model(model), m_clip(std::move(clip)), m_mask(std::move(mask))
{
}

// Runs once per command, so a parent holding four of these commands signals the clip and asks for
// a redraw four times.
void PixelMaskCommand::changed() const
{
    if (m_clip)
        m_clip->pixelMaskChanged();
    if (m_model)
        m_model->refreshCurrentFrame();
}

// The old flag is read from m_mask because the mask parameter has already been moved into the base
// class. It is captured at construction: for a disabled mask being enabled, m_before is false and
// m_after true.
UpdatePixelMaskCommand::UpdatePixelMaskCommand(PixelMaskingTableModel* model, ClipPtr clip, MaskPtr mask,
                                               bool enabled, QUndoCommand* parent)
    : PixelMaskCommand(QObject::tr("Update Pixel Mask"), model, std::move(clip), std::move(mask), parent),
      m_before(m_mask ? m_mask->enabled : false), m_after(enabled)
{
}

void UpdatePixelMaskCommand::apply(bool enabled)
{
    // The flag is set before the model is told, because views that react to the model's
    // dataChanged read it straight from the record.
    if (m_mask)
        m_mask->enabled = enabled;
    if (m_model)
        m_model->internalUpdatePixelMask(m_clip, m_mask);
    changed();
}

void UpdatePixelMaskCommand::redo()
{
    PLXUndoCommand::redo();
    apply(m_after);
}

void UpdatePixelMaskCommand::undo()
{
    PLXUndoCommand::undo();
    apply(m_before);
}

AppendPixelMaskCommand::AppendPixelMaskCommand(PixelMaskingTableModel* model, ClipPtr clip, MaskPtr mask,
                                               QUndoCommand* parent)
    : PixelMaskCommand(QObject::tr("Add Pixel Mask"), model, std::move(clip), std::move(mask), parent)
{
}

void AppendPixelMaskCommand::redo()
{
    PLXUndoCommand::redo();
    if (m_model)
        m_model->internalAddPixelMask(m_clip, m_mask);
    changed();
}

void AppendPixelMaskCommand::undo()
{
    PLXUndoCommand::undo();
    if (m_model)
        m_model->internalRemovePixelMask(m_clip, m_mask);
    changed();
}

RemovePixelMaskCommand::RemovePixelMaskCommand(PixelMaskingTableModel* model, ClipPtr clip, MaskPtr mask,
                                               QUndoCommand* parent)
    : PixelMaskCommand(QObject::tr("Remove Pixel Mask"), model, std::move(clip), std::move(mask), parent)
{
}

void RemovePixelMaskCommand::redo()
{
    PLXUndoCommand::redo();
    if (m_model)
        m_model->internalRemovePixelMask(m_clip, m_mask);
    changed();
}

void RemovePixelMaskCommand::undo()
{
    PLXUndoCommand::undo();
    if (m_model)
        m_model->internalAddPixelMask(m_clip, m_mask);
    changed();
}

RemoveAllPixelMasksCommand::RemoveAllPixelMasksCommand(PixelMaskingTableModel* model, ClipPtr clip,
                                                       QUndoCommand* parent)
    : PixelMaskCommand(QObject::tr("Remove All Pixel Masks"), model, std::move(clip), MaskPtr(), parent)
{
}

void RemoveAllPixelMasksCommand::redo()
{
    PLXUndoCommand::redo();
    // The list is taken at each redo, not in the constructor, so undo restores what was there when
    // the command last ran. The copy also keeps the loop steady while the clip's own list shrinks.
    m_held = m_clip ? m_clip->getPixelMasks() : QList<MaskPtr>();
    if (m_model)
        for (MaskPtr const& mask : m_held)
            m_model->internalRemovePixelMask(m_clip, mask);
    changed();
}

void RemoveAllPixelMasksCommand::undo()
{
    PLXUndoCommand::undo();
    if (m_model)
        for (MaskPtr const& mask : m_held)
            m_model->internalAddPixelMask(m_clip, mask);
    changed();
}

// With a parent, the new command becomes a child that the parent owns and deletes; only the parent
// may then be executed. Without one, the caller owns the result until it goes to executeCommand.
UpdatePixelMaskCommand* makeUpdatePixelMaskCommand(PixelMaskingTableModel* model, ClipPtr const& clip,
                                                   MaskPtr const& mask, bool enabled, QUndoCommand* parent)
{
    return new UpdatePixelMaskCommand(model, clip, mask, enabled, parent);
}

AppendPixelMaskCommand* makeAppendPixelMaskCommand(PixelMaskingTableModel* model, ClipPtr const& clip,
                                                   MaskPtr const& mask, QUndoCommand* parent)
{
    return new AppendPixelMaskCommand(model, clip, mask, parent);
}

RemovePixelMaskCommand* makeRemovePixelMaskCommand(PixelMaskingTableModel* model, ClipPtr const& clip,
                                                   MaskPtr const& mask, QUndoCommand* parent)
{
    return new RemovePixelMaskCommand(model, clip, mask, parent);
}

RemoveAllPixelMasksCommand* makeRemoveAllPixelMasksCommand(PixelMaskingTableModel* model, ClipPtr const& clip,
                                                           QUndoCommand* parent)
{
    return new RemoveAllPixelMasksCommand(model, clip, parent);
}

// Takes ownership either way, so the caller must not use the pointer afterwards. Deleting a parent
// deletes its children as well.
void executeCommand(QUndoCommand* command)
{
    if (Application* application = Application::get())
        application->executeCommand(command);
    else
        delete command;
}

} // namespace PixelMaskingCommands
