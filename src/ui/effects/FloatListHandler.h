#pragma once

#include "ui/effects/DynamicEffectsWidgetPrivate.h"

#include <vector>

namespace DynamicEffectsWidgetPrivate {

// A property holding a list of floats, edited by a group of controls: live values go into the property,
// each finished gesture becomes one undoable command, and undo and redo show their values.
class FloatListHandler : public WidgetHandler
{
    Q_OBJECT
public:
    FloatListHandler(QString const& name, int id, Callback const& live, Callback const& command,
                     QObject* parent);

    // An empty list shows nothing.
    void updateWidget() override;
    void bindToProperty(PropertyPtr const& property) override { m_property = property; }
    int getPropertyId() const override { return m_id; }

    static QVariant toVariant(std::vector<float> const& values);
    // An element that is no number reads as 0.
    static std::vector<float> toValues(QVariant const& value);

public slots:
    void onWidgetChanged(std::vector<float> const& values);
    void onWidgetDelta(std::vector<float> const& oldValues, std::vector<float> const& newValues);
    void resetValue();
    void onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value);

protected:
    virtual void show(std::vector<float> const& values) = 0;
    virtual QString commandText(QString const& name, std::vector<float> const& values) const = 0;

private:
    QString m_name;
    int m_id;
    Callback m_live;
    Callback m_command;
    PropertyPtr m_property;
    bool m_busy = false;
};

} // namespace DynamicEffectsWidgetPrivate
