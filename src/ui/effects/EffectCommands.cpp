#include "ui/effects/EffectCommands.h"

#include "core/Application.h"
#include "core/Logger.h"

#include <algorithm>

namespace EffectCommands {

EffectCommand::EffectCommand(ClipPtr const& clip, QString const& text, QUndoCommand* parent)
    : PLXUndoCommand(text, parent), m_clip(clip)
{
    Logger::Instance().incrementCCCounter(text.toUtf8().toStdString());
}

ChangePropertyCommand::ChangePropertyCommand(ClipPtr const& clip, QString const& text,
                                             PropertyPtr const& property, PropertyCallback const& callback,
                                             QVariant const& oldValue, QVariant const& newValue,
                                             QUndoCommand* parent)
    : EffectCommand(clip, text, parent), m_property(property), m_callback(callback), m_oldValue(oldValue),
      m_newValue(newValue)
{
}

void ChangePropertyCommand::undo()
{
    apply(m_oldValue);
}

void ChangePropertyCommand::redo()
{
    apply(m_newValue);
}

void ChangePropertyCommand::apply(QVariant const& value)
{
    if (m_property)
        m_property->setValue(value);
    if (m_callback)
        m_callback(m_property, value);
}

ChangePropertyEnabledCommand::ChangePropertyEnabledCommand(ClipPtr const& clip, QString const& text,
                                                           PropertyPtr const& property,
                                                           PropertyCallback const& callback, bool enabled,
                                                           QUndoCommand* parent)
    : EffectCommand(clip, text, parent), m_property(property), m_callback(callback), m_oldValue(!enabled),
      m_newValue(enabled)
{
}

void ChangePropertyEnabledCommand::undo()
{
    apply(m_oldValue);
}

void ChangePropertyEnabledCommand::redo()
{
    apply(m_newValue);
}

void ChangePropertyEnabledCommand::apply(QVariant const& value)
{
    if (m_property)
        m_property->setEnabled(value.toBool());
    if (m_callback)
        m_callback(m_property, value);
}

namespace {

void announce(boost::function<void(int, ZarnImageEffectPtr const&)> const& action, int row,
              ZarnImageEffectPtr const& effect)
{
    if (action)
        action(row, effect);
}

// Where the stack's insertEffect puts an effect asked for at position.
int insertionRow(ZarnImageEffectStack const& stack, int position)
{
    return std::clamp(position, 0, stack.size());
}

} // namespace

InsertEffectCommand::InsertEffectCommand(ClipPtr const& clip, QString const& text,
                                         ZarnImageEffectStackPtr const& stack, int position,
                                         ZarnImageEffectPtr const& effect, QUndoCommand* parent,
                                         StackRowActions const& actions)
    : EffectCommand(clip, text, parent), m_stack(stack), m_position(position), m_effect(effect),
      m_actions(actions)
{
}

void InsertEffectCommand::redo()
{
    if (!m_stack || !m_effect)
        return;
    int const row = insertionRow(*m_stack, m_position);
    announce(m_actions.beginInsert, row, m_effect);
    m_stack->insertEffect(m_position, m_effect);
    announce(m_actions.endInsert, row, m_effect);
}

void InsertEffectCommand::undo()
{
    if (!m_stack || !m_effect)
        return;
    int const row = m_stack->indexOf(m_effect);
    if (row < 0)
        return;
    announce(m_actions.beginRemove, row, m_effect);
    m_stack->removeEffect(m_effect);
    announce(m_actions.endRemove, row, m_effect);
}

RemoveEffectCommand::RemoveEffectCommand(ClipPtr const& clip, QString const& text,
                                         ZarnImageEffectStackPtr const& stack, int position, QUndoCommand* parent,
                                         StackRowActions const& actions)
    : EffectCommand(clip, text, parent), m_stack(stack), m_position(position), m_actions(actions)
{
}

void RemoveEffectCommand::redo()
{
    if (!m_stack)
        return;
    // Nothing at the position: remember nothing, so that undo cannot put a null effect into the stack.
    m_effect = m_stack->getEffectAt(m_position);
    if (!m_effect)
        return;
    announce(m_actions.beginRemove, m_position, m_effect);
    m_stack->removeEffectAt(m_position);
    announce(m_actions.endRemove, m_position, m_effect);
}

void RemoveEffectCommand::undo()
{
    if (!m_stack || !m_effect)
        return;
    int const row = insertionRow(*m_stack, m_position);
    announce(m_actions.beginInsert, row, m_effect);
    m_stack->insertEffect(m_position, m_effect);
    announce(m_actions.endInsert, row, m_effect);
}

DropEffectCommand::DropEffectCommand(ClipPtr const& clip, QString const& text,
                                     ZarnImageEffectStackPtr const& stack, EffectList const& effects, int row,
                                     int action, Action const& before, Action const& after, QUndoCommand* parent)
    : EffectCommand(clip, text, parent), m_stack(stack), m_effects(effects), m_row(row), m_action(action),
      m_before(before), m_after(after)
{
}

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

void DropEffectCommand::move(int row)
{
    if (m_before)
        m_before();
    if (m_stack)
        m_stack->moveEffect(m_effects.first(), row);
    if (m_after)
        m_after();
}

template class EffectPrimitiveCommand<float>;
template class EffectPrimitiveCommand<bool>;
template class EffectPrimitiveCommand<QByteArray>;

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

DropEffectCommand* makeDropEffectCommand(ClipPtr const& clip, QString const& text,
                                         ZarnImageEffectStackPtr const& stack, EffectList const& effects, int row,
                                         int action, Action const& before, Action const& after,
                                         QUndoCommand* parent)
{
    return new DropEffectCommand(clip, text, stack, effects, row, action, before, after, parent);
}

bool executeCommand(QUndoCommand* command)
{
    if (Application* const application = Application::get()) {
        application->executeCommand(command);
        return true;
    }
    Logger::Instance().log(4, "No application, unable to execute command %s",
                           command ? command->text().toUtf8().constData() : "null");
    delete command;
    return false;
}

} // namespace EffectCommands
