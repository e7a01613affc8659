#include "ui/effects/LevelsHandler.h"

#include "ui/effects/EffectCommands.h"

#include <QPointer>

namespace DynamicEffectsWidgetPrivate {

LevelsHandler::LevelsHandler(QString const& name, int id, int mode, Callback const& live,
                             Callback const& command, QObject* parent)
    : WidgetHandler(parent), m_name(name), m_id(id), m_mode(mode), m_live(live), m_command(command)
{
}

QVariant LevelsHandler::toVariant(std::vector<float> const& values)
{
    QVariantList list;
    for (float value : values)
        list.append(QVariant(value));
    return list;
}

std::vector<float> LevelsHandler::toValues(QVariant const& value)
{
    std::vector<float> values;
    for (QVariant const& element : value.toList())
        values.push_back(element.toFloat());
    return values;
}

void LevelsHandler::updateWidget()
{
    if (m_property)
        emit setValue(m_mode, toValues(m_property->getValue()));
}

void LevelsHandler::onWidgetChanged(std::vector<float> const& values)
{
    if (!m_property)
        return;
    m_property->setValue(toVariant(values));
    if (m_live)
        m_live();
}

void LevelsHandler::onWidgetDelta(std::vector<float> const& oldValues, std::vector<float> const& newValues)
{
    if (!m_property || newValues.size() < 5)
        return;
    m_busy = true;
    QString text = tr("Set %1 to %2, %3, %4, %5, %6").arg(m_name);
    for (int i = 0; i < 5; ++i)
        text = text.arg(static_cast<double>(newValues[i]));
    QPointer<LevelsHandler> guard(this);
    EffectCommands::executeCommand(EffectCommands::makeChangePropertyCommand(
        getActiveClip(), text, m_property,
        [guard](PropertyPtr const& property, QVariant const& value) {
            if (guard)
                guard->onCommand(property, value);
        },
        toVariant(oldValues), toVariant(newValues)));
    m_busy = false;
}

void LevelsHandler::resetValue()
{
    if (!m_property)
        return;
    std::vector<float> const old = toValues(m_property->getValue());
    std::vector<float> const defaults = toValues(m_property->getDefaultValue());
    emit setValue(m_mode, defaults);
    onWidgetChanged(defaults);
    onWidgetDelta(old, defaults);
}

void LevelsHandler::onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value)
{
    if (m_busy || property != m_property)
        return;
    emit setValue(m_mode, toValues(value));
    if (m_command)
        m_command();
}

} // namespace DynamicEffectsWidgetPrivate
