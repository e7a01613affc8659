/*
 * Declares the commands and the functions that make them. A command shares ownership of its clip,
 * which therefore lives as long as the command does, but only watches the widget. The two
 * convergence commands share a base that picks the old or new value and leaves applying it to the
 * subclass.
 */
#pragma once

#include "look/PLXUndoCommand.h"

#include <QPointer>

#include <boost/shared_ptr.hpp>

class ClipLookSettings;
class Stereo3dWidget;

namespace TOVA {
class Clip3d;
} // namespace TOVA

// Undoable edits of a 3D clip made by the stereo tool. Each moves the tool's control when the tool still
// shows the clip.
namespace Stereo3dCommands {

using Clip3dPtr = boost::shared_ptr<TOVA::Clip3d>;

class SetOffsetCommand : public UndoCommand::PLXUndoCommand
{
public:
    SetOffsetCommand(Stereo3dWidget* widget, Clip3dPtr clip, int offset);
    void undo() override;
    void redo() override;
    // Defined in the source file, since converting the pointer to TOVA::Clip needs the full
    // definition of Clip3d, which is only forward declared here.
    boost::shared_ptr<TOVA::Clip> clip() const override;

private:
    void setOffset(int offset);

    QPointer<Stereo3dWidget> m_widget;
    Clip3dPtr m_clip;
    int m_newOffset;
    // Filled by redo; it means nothing before that.
    int m_oldOffset = 0;
};

// Besides the flag this keeps the right clip's look, which clearing the lock alone would not bring
// back. Without a right clip, undo and redo do nothing.
class LockLooksCommand : public UndoCommand::PLXUndoCommand
{
public:
    LockLooksCommand(Stereo3dWidget* widget, Clip3dPtr clip, bool lock);
    void undo() override;
    void redo() override;
    boost::shared_ptr<TOVA::Clip> clip() const override;

private:
    void lockLooks(bool lock);

    QPointer<Stereo3dWidget> m_widget;
    Clip3dPtr m_clip;
    bool m_lock;
    // Null until redo has run.
    boost::shared_ptr<ClipLookSettings> m_savedRightLook;
};

// Needs no widget, as it moves no control, and no saved state, as a swap is its own inverse.
class SwapEyesCommand : public UndoCommand::PLXUndoCommand
{
public:
    explicit SwapEyesCommand(Clip3dPtr clip);
    void undo() override { swap(); }
    void redo() override { swap(); }

private:
    void swap();

    Clip3dPtr m_clip;
};

// Values in the tool's units: twice the clip's convergence in pixels.
class ConvergenceCommand : public UndoCommand::PLXUndoCommand
{
public:
    ConvergenceCommand(QString const& text, Stereo3dWidget* widget, Clip3dPtr clip, int oldValue, int newValue);
    void undo() override;
    void redo() override;
    boost::shared_ptr<TOVA::Clip> clip() const override;

protected:
    // Called only with a non-null m_clip; value is in the tool's units.
    virtual void setConvergence(int value) = 0;

    QPointer<Stereo3dWidget> m_widget;
    Clip3dPtr m_clip;
    // Passed in rather than read from the clip: the tool changes the clip live, so the clip
    // already holds the new value when the command is made.
    int m_oldValue;
    int m_newValue;
};

class HConvergenceCommand : public ConvergenceCommand
{
public:
    HConvergenceCommand(Stereo3dWidget* widget, Clip3dPtr clip, int oldValue, int newValue);

protected:
    void setConvergence(int value) override;
};

class VConvergenceCommand : public ConvergenceCommand
{
public:
    VConvergenceCommand(Stereo3dWidget* widget, Clip3dPtr clip, int oldValue, int newValue);

protected:
    void setConvergence(int value) override;
};

// These functions return a new object that the caller owns and must hand on or delete.
SetOffsetCommand* makeSetOffsetCommand(Stereo3dWidget* widget, Clip3dPtr const& clip, int offset);
LockLooksCommand* makeLockLooksCommand(Stereo3dWidget* widget, Clip3dPtr const& clip, bool lock);
SwapEyesCommand* makeSwapEyesCommand(Clip3dPtr const& clip);
HConvergenceCommand* makeHConvergenceCommand(Stereo3dWidget* widget, Clip3dPtr const& clip, int oldValue,
                                             int newValue);
VConvergenceCommand* makeVConvergenceCommand(Stereo3dWidget* widget, Clip3dPtr const& clip, int oldValue,
                                             int newValue);

} // namespace Stereo3dCommands
