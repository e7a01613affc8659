#pragma once

#include "ui/effects/DynamicEffectsWidgetPrivate.h"

#include <vector>

namespace DynamicEffectsWidgetPrivate {

// Ties one of the levels effect's four value sets (a mode) to the levels editor: live values go into the
// property, each finished gesture becomes one undoable command.
class LevelsHandler : public WidgetHandler
{
    Q_OBJECT
public:
    LevelsHandler(QString const& name, int id, int mode, Callback const& live, Callback const& command,
                  QObject* parent);

    void updateWidget() override;
    void bindToProperty(PropertyPtr const& property) override { m_property = property; }
    int getPropertyId() const override { return m_id; }
    int mode() const { return m_mode; }

    static QVariant toVariant(std::vector<float> const& values);
    static std::vector<float> toValues(QVariant const& value);

signals:
    void setValue(int mode, std::vector<float> const& values);

public slots:
    void onWidgetChanged(std::vector<float> const& values);
    void onWidgetDelta(std::vector<float> const& oldValues, std::vector<float> const& newValues);
    void resetValue();
    void onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value);

private:
    QString m_name;
    int m_id;
    int m_mode;
    Callback m_live;
    Callback m_command;
    PropertyPtr m_property;
    bool m_busy = false;
};

} // namespace DynamicEffectsWidgetPrivate
