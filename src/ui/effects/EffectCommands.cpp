/*
 * Builds the undoable steps for effect properties, effect values and the rows of an effect stack,
 * and passes them to the application. Building a command only stores its arguments and counts it;
 * effects change when redo runs, and undo goes back through the same helper with the old value or
 * row. Commands hold their properties, effects and stacks by shared pointer, so these outlive
 * their removal from view, while the clip may disappear. Rows are stored as plain numbers, so they
 * fit the stack only while steps are undone and redone in history order.
 */
#include "ui/effects/EffectCommands.h"

#include "clip/Clip.h"
#include "core/Application.h"
#include "core/Logger.h"

#include <algorithm>

namespace EffectCommands {

EffectCommand::EffectCommand(ClipPtr const& clip, QString const& text, QUndoCommand* parent)
    : PLXUndoCommand(text, parent), m_clip(clip)
{
    // Counted at construction, so later undos and redos add nothing, and a command that
    // executeCommand has to delete was still counted.
    Logger::Instance().incrementCCCounter(text.toUtf8().toStdString());
}

// The old value is the caller's word, not read from the property. An edit that already changed the
// property live can therefore pass the value from before it began.
PropertyCommand::PropertyCommand(ClipPtr const& clip, QString const& text, PropertyPtr const& property,
                                 PropertyCallback const& callback, QVariant const& oldValue,
                                 QVariant const& newValue, QUndoCommand* parent)
    : EffectCommand(clip, text, parent), m_property(property), m_callback(callback), m_oldValue(oldValue),
      m_newValue(newValue)
{
}

// Both directions come through here, undo with the old value and redo with the new one. The
// property is set before anyone is told, so a callback that reads it back finds the new state.
// With a null property the callback and the clip are still told.
void PropertyCommand::apply(QVariant const& value)
{
    if (m_property)
        set(*m_property, value);
    if (m_callback)
        m_callback(m_property, value);
    // The clip the step was made on saves and redraws, shown or not: the panel's callback reaches only the
    // clip it shows now.
    if (ClipPtr const owner = clip())
        owner->colorCorrectionChanged();
}

ChangePropertyCommand::ChangePropertyCommand(ClipPtr const& clip, QString const& text,
                                             PropertyPtr const& property, PropertyCallback const& callback,
                                             QVariant const& oldValue, QVariant const& newValue,
                                             QUndoCommand* parent)
    : PropertyCommand(clip, text, property, callback, oldValue, newValue, parent)
{
}

// Undo sets the opposite of the request, not a remembered state, so build this only for a real
// change: with enabled true on a property already enabled, undo would leave it disabled.
ChangePropertyEnabledCommand::ChangePropertyEnabledCommand(ClipPtr const& clip, QString const& text,
                                                           PropertyPtr const& property,
                                                           PropertyCallback const& callback, bool enabled,
                                                           QUndoCommand* parent)
    : PropertyCommand(clip, text, property, callback, QVariant(!enabled), QVariant(enabled), parent)
{
}

namespace {

// Calling an empty boost::function throws bad_function_call, so announcements left unset are
// skipped here.
void announce(boost::function<void(int, ZarnImageEffectPtr const&)> const& action, int row,
              ZarnImageEffectPtr const& effect)
{
    if (action)
        action(row, effect);
}

} // namespace

StackRowCommand::StackRowCommand(ClipPtr const& clip, QString const& text, ZarnImageEffectStackPtr const& stack,
                                 int position, ZarnImageEffectPtr const& effect, QUndoCommand* parent,
                                 StackRowActions const& actions)
    : EffectCommand(clip, text, parent), m_stack(stack), m_position(position), m_effect(effect),
      m_actions(actions)
{
}

// Shared by the redo of an insertion and the undo of a removal. Without a stack or an effect it
// returns before announcing, so a begin is not left without its end.
void StackRowCommand::insertEffect()
{
    if (!m_stack || !m_effect)
        return;
    // Taken before the insertion, while size() is still the old count. In a stack of 3, position 3
    // announces row 3, the new last row; position 5 also announces 3, though the stack is handed
    // the 5 itself.
    int const row = std::clamp(m_position, 0, m_stack->size());
    announce(m_actions.beginInsert, row, m_effect);
    m_stack->insertEffect(m_position, m_effect);
    announce(m_actions.endInsert, row, m_effect);
}

// The announcements carry m_effect, so it must already be the effect that sits at this row. A
// negative row changes and announces nothing.
void StackRowCommand::removeEffectAt(int row)
{
    if (!m_stack || !m_effect || row < 0)
        return;
    announce(m_actions.beginRemove, row, m_effect);
    m_stack->removeEffectAt(row);
    announce(m_actions.endRemove, row, m_effect);
}

InsertEffectCommand::InsertEffectCommand(ClipPtr const& clip, QString const& text,
                                         ZarnImageEffectStackPtr const& stack, int position,
                                         ZarnImageEffectPtr const& effect, QUndoCommand* parent,
                                         StackRowActions const& actions)
    : StackRowCommand(clip, text, stack, position, effect, parent, actions)
{
}

void InsertEffectCommand::redo()
{
    insertEffect();
}

// Looks the effect up by identity instead of trusting m_position, so the row announced is the one
// it holds now. The stack is tested here because indexOf is called on it before removeEffectAt
// makes its own test.
void InsertEffectCommand::undo()
{
    if (m_stack)
        removeEffectAt(m_stack->indexOf(m_effect));
}

RemoveEffectCommand::RemoveEffectCommand(ClipPtr const& clip, QString const& text,
                                         ZarnImageEffectStackPtr const& stack, int position, QUndoCommand* parent,
                                         StackRowActions const& actions)
    : StackRowCommand(clip, text, stack, position, ZarnImageEffectPtr(), parent, actions)
{
}

// Reads the effect afresh on each redo and keeps it alive for undo, which puts the same object
// back, settings included.
void RemoveEffectCommand::redo()
{
    if (!m_stack)
        return;
    // Nothing at the position: remember nothing, so that undo cannot put a null effect into the stack.
    m_effect = m_stack->getEffectAt(m_position);
    // When the position held nothing, m_effect is null and this call returns without touching the
    // stack.
    removeEffectAt(m_position);
}

void RemoveEffectCommand::undo()
{
    insertEffect();
}

DropEffectCommand::DropEffectCommand(ClipPtr const& clip, QString const& text,
                                     ZarnImageEffectStackPtr const& stack, EffectList const& effects, int row,
                                     int action, Action const& before, Action const& after, QUndoCommand* parent)
    : EffectCommand(clip, text, parent), m_stack(stack), m_effects(effects), m_row(row), m_action(action),
      m_before(before), m_after(after)
{
}

// The row to return to is looked up on each redo and must be read before the move, which changes
// it. acts() also ensures that the list is not empty, as first() requires.
void DropEffectCommand::redo()
{
    if (!acts())
        return;
    m_previousRow = m_stack ? m_stack->indexOf(m_effects.first()) : -1;
    move(m_row);
}

void DropEffectCommand::undo()
{
    if (!acts())
        return;
    move(m_previousRow);
}

// Before and after enclose the move in both directions, and run even when there is no stack.
void DropEffectCommand::move(int row)
{
    if (m_before)
        m_before();
    if (m_stack)
        m_stack->moveEffect(m_effects.first(), row);
    if (m_after)
        m_after();
}

// These match the extern template declarations in the header, which keep other units from
// instantiating the classes themselves; without a line here, its users could fail to link.
template class EffectPrimitiveCommand<float>;
template class EffectPrimitiveCommand<bool>;
template class EffectPrimitiveCommand<QByteArray>;

// Both values are narrowed to float: 0.1 is kept as about 0.1000000015, so undo restores the float
// nearest to the old value.
EffectPrimitiveCommand<float>* makeEffectDoubleCommand(ClipPtr const& clip, QString const& text,
                                                       ZarnImageEffectPtr const& effect,
                                                       boost::shared_ptr<UpdateEffect<float>> const& updater,
                                                       double oldValue, double newValue, QUndoCommand* parent)
{
    return new EffectPrimitiveCommand<float>(clip, text, effect, updater, float(oldValue), float(newValue),
                                             parent);
}

EffectPrimitiveCommand<bool>* makeEffectBoolCommand(ClipPtr const& clip, QString const& text,
                                                    ZarnImageEffectPtr const& effect,
                                                    boost::shared_ptr<UpdateEffect<bool>> const& updater,
                                                    bool value, QUndoCommand* parent)
{
    return new EffectPrimitiveCommand<bool>(clip, text, effect, updater, !value, value, parent);
}

EffectPrimitiveCommand<QByteArray>*
makeEffectByteArrayCommand(ClipPtr const& clip, QString const& text, ZarnImageEffectPtr const& effect,
                           boost::shared_ptr<UpdateEffect<QByteArray>> const& updater, QByteArray const& oldBytes,
                           QByteArray const& newBytes, QUndoCommand* parent)
{
    return new EffectPrimitiveCommand<QByteArray>(clip, text, effect, updater, oldBytes, newBytes, parent);
}

ChangePropertyCommand* makeChangePropertyCommand(ClipPtr const& clip, QString const& text,
                                                 PropertyPtr const& property, PropertyCallback const& callback,
                                                 QVariant const& oldValue, QVariant const& newValue,
                                                 QUndoCommand* parent)
{
    return new ChangePropertyCommand(clip, text, property, callback, oldValue, newValue, parent);
}

ChangePropertyEnabledCommand* makeChangePropertyEnabledCommand(ClipPtr const& clip, QString const& text,
                                                               PropertyPtr const& property,
                                                               PropertyCallback const& callback, bool enabled,
                                                               QUndoCommand* parent)
{
    return new ChangePropertyEnabledCommand(clip, text, property, callback, enabled, parent);
}

InsertEffectCommand* makeInsertEffectCommand(ClipPtr const& clip, QString const& text,
                                             ZarnImageEffectStackPtr const& stack, int position,
                                             ZarnImageEffectPtr const& effect, QUndoCommand* parent,
                                             StackRowActions const& actions)
{
    return new InsertEffectCommand(clip, text, stack, position, effect, parent, actions);
}

RemoveEffectCommand* makeRemoveEffectCommand(ClipPtr const& clip, QString const& text,
                                             ZarnImageEffectStackPtr const& stack, int position,
                                             QUndoCommand* parent, StackRowActions const& actions)
{
    return new RemoveEffectCommand(clip, text, stack, position, parent, actions);
}

// An action other than 2 still yields a command, but its redo and undo do nothing and call neither
// before nor after.
DropEffectCommand* makeDropEffectCommand(ClipPtr const& clip, QString const& text,
                                         ZarnImageEffectStackPtr const& stack, EffectList const& effects, int row,
                                         int action, Action const& before, Action const& after,
                                         QUndoCommand* parent)
{
    return new DropEffectCommand(clip, text, stack, effects, row, action, before, after, parent);
}

// The caller gives up the pointer either way and must not use it after false. Pass only a command
// without a parent: a QUndoCommand deletes its children, so one deleted here would be deleted
// again.
bool executeCommand(QUndoCommand* command)
{
    if (Application* const application = Application::get()) {
        application->executeCommand(command);
        return true;
    }
    // The text is read before the delete, and the temporary bytes behind constData() last until
    // the log call returns.
    Logger::Instance().log(4, "No application, unable to execute command %s",
                           command ? command->text().toUtf8().constData() : "null");
    delete command;
    return false;
}

} // namespace EffectCommands
