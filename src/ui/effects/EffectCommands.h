#pragma once

#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffect.h"
#include "effects/ZarnImageEffectStack.h"
#include "look/PLXUndoCommand.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

class QUndoCommand;

// The undoable changes the effects panel makes to a clip's effects. Each command changes the effect
// objects directly and tells the views only through what its maker hands it; none merges with another.
namespace EffectCommands {

using ClipPtr = boost::shared_ptr<TOVA::Clip>;
using PropertyPtr = boost::shared_ptr<ZarnEffectProperty>;
using PropertyCallback = boost::function<void(PropertyPtr const&, QVariant const&)>;
using Action = boost::function<void()>;
using EffectList = QList<ZarnImageEffectPtr>;

// Applies a value to an effect and then emits valueChanged, so that views follow.
template <typename T> class UpdateEffect
{
public:
    virtual ~UpdateEffect() = default;
    virtual void operator()(ZarnImageEffectPtr const& effect, T value) = 0;

    boost::signals2::signal<void(ZarnImageEffectPtr const&, T)> valueChanged;
};

// Announcements around a row that a command puts into or takes out of a stack (row, effect); any of
// them may be empty. A view model fills them so that its views follow the stack at once.
struct StackRowActions
{
    boost::function<void(int, ZarnImageEffectPtr const&)> beginInsert;
    boost::function<void(int, ZarnImageEffectPtr const&)> endInsert;
    boost::function<void(int, ZarnImageEffectPtr const&)> beginRemove;
    boost::function<void(int, ZarnImageEffectPtr const&)> endRemove;
};

// The clip is held weakly; clip() is null once it is gone.
class EffectCommand : public UndoCommand::PLXUndoCommand
{
public:
    EffectCommand(ClipPtr const& clip, QString const& text, QUndoCommand* parent);
    ClipPtr clip() const override { return m_clip.lock(); }

private:
    boost::weak_ptr<TOVA::Clip> m_clip;
};

// A value of one property, old on undo and new on redo; the callback is told after each step.
class PropertyCommand : public EffectCommand
{
public:
    void undo() override { apply(m_oldValue); }
    void redo() override { apply(m_newValue); }

protected:
    PropertyCommand(ClipPtr const& clip, QString const& text, PropertyPtr const& property,
                    PropertyCallback const& callback, QVariant const& oldValue, QVariant const& newValue,
                    QUndoCommand* parent);
    virtual void set(ZarnEffectProperty& property, QVariant const& value) = 0;

private:
    void apply(QVariant const& value);

    PropertyPtr m_property;
    PropertyCallback m_callback;
    QVariant m_oldValue;
    QVariant m_newValue;
};

class ChangePropertyCommand : public PropertyCommand
{
public:
    ChangePropertyCommand(ClipPtr const& clip, QString const& text, PropertyPtr const& property,
                          PropertyCallback const& callback, QVariant const& oldValue, QVariant const& newValue,
                          QUndoCommand* parent);

protected:
    void set(ZarnEffectProperty& property, QVariant const& value) override { property.setValue(value); }
};

// Old value: the opposite of the requested state.
class ChangePropertyEnabledCommand : public PropertyCommand
{
public:
    ChangePropertyEnabledCommand(ClipPtr const& clip, QString const& text, PropertyPtr const& property,
                                 PropertyCallback const& callback, bool enabled, QUndoCommand* parent);

protected:
    void set(ZarnEffectProperty& property, QVariant const& value) override { property.setEnabled(value.toBool()); }
};

// One effect going into or out of a stack at a position, announced through the row actions.
class StackRowCommand : public EffectCommand
{
protected:
    StackRowCommand(ClipPtr const& clip, QString const& text, ZarnImageEffectStackPtr const& stack, int position,
                    ZarnImageEffectPtr const& effect, QUndoCommand* parent, StackRowActions const& actions);
    // The effect goes where the stack's insertEffect puts it for the position.
    void insertEffect();
    void removeEffectAt(int row);

    ZarnImageEffectStackPtr m_stack;
    int m_position;
    ZarnImageEffectPtr m_effect;
    StackRowActions m_actions;
};

class InsertEffectCommand : public StackRowCommand
{
public:
    InsertEffectCommand(ClipPtr const& clip, QString const& text, ZarnImageEffectStackPtr const& stack,
                        int position, ZarnImageEffectPtr const& effect, QUndoCommand* parent,
                        StackRowActions const& actions);
    void undo() override;
    void redo() override;
};

// The effect is null until a redo found one at the position.
class RemoveEffectCommand : public StackRowCommand
{
public:
    RemoveEffectCommand(ClipPtr const& clip, QString const& text, ZarnImageEffectStackPtr const& stack,
                        int position, QUndoCommand* parent, StackRowActions const& actions);
    void undo() override;
    void redo() override;
};

// Moves the first dragged effect within its stack; only the move action (2) does anything.
class DropEffectCommand : public EffectCommand
{
public:
    static constexpr int MoveAction = 2;

    DropEffectCommand(ClipPtr const& clip, QString const& text, ZarnImageEffectStackPtr const& stack,
                      EffectList const& effects, int row, int action, Action const& before, Action const& after,
                      QUndoCommand* parent);
    void undo() override;
    void redo() override;

private:
    bool acts() const { return m_action == MoveAction && !m_effects.isEmpty(); }
    void move(int row);

    ZarnImageEffectStackPtr m_stack;
    EffectList m_effects;
    int m_row;
    int m_previousRow = 0;
    int m_action;
    Action m_before;
    Action m_after;
};

template <typename T> class EffectPrimitiveCommand : public EffectCommand
{
public:
    EffectPrimitiveCommand(ClipPtr const& clip, QString const& text, ZarnImageEffectPtr const& effect,
                           boost::shared_ptr<UpdateEffect<T>> const& updater, T const& oldValue,
                           T const& newValue, QUndoCommand* parent)
        : EffectCommand(clip, text, parent), m_effect(effect), m_updater(updater), m_oldValue(oldValue),
          m_newValue(newValue)
    {
    }
    void undo() override { apply(m_oldValue); }
    void redo() override { apply(m_newValue); }

private:
    void apply(T const& value)
    {
        if (m_updater)
            (*m_updater)(m_effect, value);
    }

    ZarnImageEffectPtr m_effect;
    boost::shared_ptr<UpdateEffect<T>> m_updater;
    T m_oldValue;
    T m_newValue;
};

extern template class EffectPrimitiveCommand<float>;
extern template class EffectPrimitiveCommand<bool>;
extern template class EffectPrimitiveCommand<QByteArray>;

EffectPrimitiveCommand<float>* makeEffectDoubleCommand(ClipPtr const& clip, QString const& text,
                                                       ZarnImageEffectPtr const& effect,
                                                       boost::shared_ptr<UpdateEffect<float>> const& updater,
                                                       double oldValue, double newValue,
                                                       QUndoCommand* parent = nullptr);
// Old value: the opposite of value.
EffectPrimitiveCommand<bool>* makeEffectBoolCommand(ClipPtr const& clip, QString const& text,
                                                    ZarnImageEffectPtr const& effect,
                                                    boost::shared_ptr<UpdateEffect<bool>> const& updater,
                                                    bool value, QUndoCommand* parent = nullptr);
EffectPrimitiveCommand<QByteArray>*
makeEffectByteArrayCommand(ClipPtr const& clip, QString const& text, ZarnImageEffectPtr const& effect,
                           boost::shared_ptr<UpdateEffect<QByteArray>> const& updater, QByteArray const& oldBytes,
                           QByteArray const& newBytes, QUndoCommand* parent = nullptr);
ChangePropertyCommand* makeChangePropertyCommand(ClipPtr const& clip, QString const& text,
                                                 PropertyPtr const& property, PropertyCallback const& callback,
                                                 QVariant const& oldValue, QVariant const& newValue,
                                                 QUndoCommand* parent = nullptr);
ChangePropertyEnabledCommand* makeChangePropertyEnabledCommand(ClipPtr const& clip, QString const& text,
                                                               PropertyPtr const& property,
                                                               PropertyCallback const& callback, bool enabled,
                                                               QUndoCommand* parent = nullptr);
// The position must lie from 0 to the stack's size.
InsertEffectCommand* makeInsertEffectCommand(ClipPtr const& clip, QString const& text,
                                             ZarnImageEffectStackPtr const& stack, int position,
                                             ZarnImageEffectPtr const& effect, QUndoCommand* parent = nullptr,
                                             StackRowActions const& actions = StackRowActions());
// A position that holds no effect when the command runs leaves the stack alone.
RemoveEffectCommand* makeRemoveEffectCommand(ClipPtr const& clip, QString const& text,
                                             ZarnImageEffectStackPtr const& stack, int position,
                                             QUndoCommand* parent = nullptr,
                                             StackRowActions const& actions = StackRowActions());
DropEffectCommand* makeDropEffectCommand(ClipPtr const& clip, QString const& text,
                                         ZarnImageEffectStackPtr const& stack, EffectList const& effects, int row,
                                         int action, Action const& before, Action const& after,
                                         QUndoCommand* parent = nullptr);

// Hands the command to the running application, which runs and keeps it. Without one it logs "No
// application, unable to execute command %s" and deletes the command; answers whether an application
// took it.
bool executeCommand(QUndoCommand* command);

} // namespace EffectCommands
