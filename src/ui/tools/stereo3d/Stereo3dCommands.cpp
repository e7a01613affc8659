/*
 * Carries out the stereo tool's edits on a 3D clip and takes them back. A command changes the clip
 * first and then, when the tool still shows that clip, moves the matching control through one of
 * the widget's internalSet methods. The offset and look commands record the old state in redo, so
 * redo has to run before undo; the convergence commands are given both values when they are made.
 * Offset, lock and swap also tell the clip that its bounds and color correction changed.
 */
#include "ui/tools/stereo3d/Stereo3dCommands.h"

#include "clip/kinds/Clip3d.h"
#include "ui/tools/stereo3d/Stereo3dWidget.h"

namespace Stereo3dCommands {

namespace {

// Must run after the clip holds its new state, so that whatever reacts to the two calls reads the
// new values. The clip must not be null.
void announce(Clip3dPtr const& clip)
{
    clip->boundsChanged();
    clip->colorCorrectionChanged();
}

// The QPointer turns null when the widget is destroyed, so a command may outlive the tool. When
// another clip has been loaded meanwhile, the edit still reaches its own clip and the controls
// stay as they are.
bool shows(QPointer<Stereo3dWidget> const& widget, Clip3dPtr const& clip)
{
    return widget && clip && widget->getClip() == clip;
}

} // namespace

SetOffsetCommand::SetOffsetCommand(Stereo3dWidget* widget, Clip3dPtr clip, int offset)
    : PLXUndoCommand(QStringLiteral("Set 3d Offset")), m_widget(widget), m_clip(std::move(clip)),
      m_newOffset(offset)
{
}

void SetOffsetCommand::setOffset(int offset)
{
    if (!m_clip)
        return;
    m_clip->setOffsetBetweenEyes(offset);
    announce(m_clip);
    if (shows(m_widget, m_clip))
        m_widget->internalSetOffset(offset);
}

void SetOffsetCommand::redo()
{
    if (!m_clip)
        return;
    // Has to be read before setOffset overwrites it. Going from 3 to 5, redo keeps 3 here and undo
    // sets 3 again.
    m_oldOffset = m_clip->getOffsetBetweenEyes();
    setOffset(m_newOffset);
}

void SetOffsetCommand::undo()
{
    setOffset(m_oldOffset);
}

boost::shared_ptr<TOVA::Clip> SetOffsetCommand::clip() const
{
    return m_clip;
}

LockLooksCommand::LockLooksCommand(Stereo3dWidget* widget, Clip3dPtr clip, bool lock)
    : PLXUndoCommand(QStringLiteral("Lock L/R Looks")), m_widget(widget), m_clip(std::move(clip)), m_lock(lock)
{
}

// Does not check m_clip itself; redo and undo do so before they call it.
void LockLooksCommand::lockLooks(bool lock)
{
    m_clip->lockLookSettingsBetweenEyes(lock);
    announce(m_clip);
    if (shows(m_widget, m_clip))
        m_widget->internalSetLockLooks(lock);
}

void LockLooksCommand::redo()
{
    if (!m_clip || !m_clip->getRightClip())
        return;
    // Taken before the lock is applied, because undo gives this look back to the right clip.
    m_savedRightLook = m_clip->getRightClip()->getLookSettings();
    lockLooks(m_lock);
}

void LockLooksCommand::undo()
{
    if (!m_clip || !m_clip->getRightClip())
        return;
    // The earlier lock state is not stored but taken as the opposite of m_lock. The unlock comes
    // first and the saved look last, so that the right clip ends up with its own look.
    lockLooks(!m_lock);
    m_clip->getRightClip()->setLookSettings(m_savedRightLook);
}

boost::shared_ptr<TOVA::Clip> LockLooksCommand::clip() const
{
    return m_clip;
}

SwapEyesCommand::SwapEyesCommand(Clip3dPtr clip)
    : PLXUndoCommand(QStringLiteral("Swap L/R Eyes")), m_clip(std::move(clip))
{
}

// Swapping twice restores the first order, which is why undo and redo both call this.
void SwapEyesCommand::swap()
{
    if (!m_clip)
        return;
    m_clip->swapEyes();
    announce(m_clip);
}

ConvergenceCommand::ConvergenceCommand(QString const& text, Stereo3dWidget* widget, Clip3dPtr clip, int oldValue,
                                       int newValue)
    : PLXUndoCommand(text), m_widget(widget), m_clip(std::move(clip)), m_oldValue(oldValue), m_newValue(newValue)
{
}

// The null check is made here and in undo, so the setConvergence overrides can use m_clip
// directly.
void ConvergenceCommand::redo()
{
    if (m_clip)
        setConvergence(m_newValue);
}

void ConvergenceCommand::undo()
{
    if (m_clip)
        setConvergence(m_oldValue);
}

boost::shared_ptr<TOVA::Clip> ConvergenceCommand::clip() const
{
    return m_clip;
}

HConvergenceCommand::HConvergenceCommand(Stereo3dWidget* widget, Clip3dPtr clip, int oldValue, int newValue)
    : ConvergenceCommand(QStringLiteral("Horizontal Convergence"), widget, std::move(clip), oldValue, newValue)
{
}

void HConvergenceCommand::setConvergence(int value)
{
    // The clip takes half the tool's value, the control the whole: 10 sets 5 on the clip and shows
    // 10. An odd value would lose its remainder, 7 giving 3.
    m_clip->setHorizontalConvergence(value / 2);
    if (shows(m_widget, m_clip))
        m_widget->internalSetHorizontalConvergence(value);
}

VConvergenceCommand::VConvergenceCommand(Stereo3dWidget* widget, Clip3dPtr clip, int oldValue, int newValue)
    : ConvergenceCommand(QStringLiteral("Vertical Convergence"), widget, std::move(clip), oldValue, newValue)
{
}

void VConvergenceCommand::setConvergence(int value)
{
    m_clip->setVerticalConvergence(value / 2);
    if (shows(m_widget, m_clip))
        m_widget->internalSetVerticalConvergence(value);
}

SetOffsetCommand* makeSetOffsetCommand(Stereo3dWidget* widget, Clip3dPtr const& clip, int offset)
{
    return new SetOffsetCommand(widget, clip, offset);
}

LockLooksCommand* makeLockLooksCommand(Stereo3dWidget* widget, Clip3dPtr const& clip, bool lock)
{
    return new LockLooksCommand(widget, clip, lock);
}

SwapEyesCommand* makeSwapEyesCommand(Clip3dPtr const& clip)
{
    return new SwapEyesCommand(clip);
}

HConvergenceCommand* makeHConvergenceCommand(Stereo3dWidget* widget, Clip3dPtr const& clip, int oldValue,
                                             int newValue)
{
    return new HConvergenceCommand(widget, clip, oldValue, newValue);
}

VConvergenceCommand* makeVConvergenceCommand(Stereo3dWidget* widget, Clip3dPtr const& clip, int oldValue,
                                             int newValue)
{
    return new VConvergenceCommand(widget, clip, oldValue, newValue);
}

} // namespace Stereo3dCommands
