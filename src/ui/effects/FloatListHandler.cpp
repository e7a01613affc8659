/*
 * Carries float lists between an effect property and the controls that show it. Live edits go
 * straight into the property, while a finished gesture is executed as a command holding the old
 * and new lists. When that command later reports a value, onCommand() shows it and notifies the
 * owner. Until a property is bound, edits and resets do nothing.
 */
#include "ui/effects/FloatListHandler.h"

#include "ui/effects/EffectCommands.h"

#include <QPointer>

namespace DynamicEffectsWidgetPrivate {

FloatListHandler::FloatListHandler(QString const& name, int id, Callback const& live, Callback const& command,
                                   QObject* parent)
    : WidgetHandler(parent), m_name(name), m_id(id), m_live(live), m_command(command)
{
}

QVariant FloatListHandler::toVariant(std::vector<float> const& values)
{
    QVariantList list;
    for (float value : values)
        list.append(QVariant(value));
    return list;
}

std::vector<float> FloatListHandler::toValues(QVariant const& value)
{
    std::vector<float> values;
    for (QVariant const& element : value.toList())
        values.push_back(element.toFloat());
    return values;
}

void FloatListHandler::updateWidget()
{
    if (!m_property)
        return;
    std::vector<float> const values = toValues(m_property->getValue());
    if (!values.empty())
        show(values);
}

void FloatListHandler::onWidgetChanged(std::vector<float> const& values)
{
    if (!m_property)
        return;
    m_property->setValue(toVariant(values));
    m_live();
}

void FloatListHandler::onWidgetDelta(std::vector<float> const& oldValues, std::vector<float> const& newValues)
{
    if (!m_property)
        return;
    // While the command is being executed, onCommand() returns early: the controls that produced
    // the values need no refresh.
    m_busy = true;
    // The command keeps the callback and can outlive this handler; the guarded pointer then turns
    // the callback into a no-op.
    QPointer<FloatListHandler> guard(this);
    EffectCommands::executeCommand(EffectCommands::makeChangePropertyCommand(
        getActiveClip(), commandText(m_name, newValues), m_property,
        [guard](PropertyPtr const& property, QVariant const& value) {
            if (guard)
                guard->onCommand(property, value);
        },
        toVariant(oldValues), toVariant(newValues)));
    m_busy = false;
}

void FloatListHandler::resetValue()
{
    if (!m_property)
        return;
    // Read before onWidgetChanged() overwrites the property, otherwise the command would have the
    // defaults as its old value too.
    std::vector<float> const old = toValues(m_property->getValue());
    std::vector<float> const defaults = toValues(m_property->getDefaultValue());
    show(defaults);
    onWidgetChanged(defaults);
    onWidgetDelta(old, defaults);
}

void FloatListHandler::onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value)
{
    // The handler can be bound to another property after a command was made; a report about the
    // earlier one must not change what is shown now.
    if (m_busy || property != m_property)
        return;
    show(toValues(value));
    m_command();
}

} // namespace DynamicEffectsWidgetPrivate
