#pragma once

#include "ui/effects/FloatListHandler.h"

namespace DynamicEffectsWidgetPrivate {

// One of the levels effect's four value sets (a mode) on the levels editor.
class LevelsHandler : public FloatListHandler
{
    Q_OBJECT
public:
    LevelsHandler(QString const& name, int id, int mode, Callback const& live, Callback const& command,
                  QObject* parent);
    int mode() const { return m_mode; }

signals:
    void setValue(int mode, std::vector<float> const& values);

protected:
    void show(std::vector<float> const& values) override { emit setValue(m_mode, values); }
    // "Set Levels RGB to 0, 1.5, 255, 0, 255": six significant digits.
    QString commandText(QString const& name, std::vector<float> const& values) const override;

private:
    int m_mode;
};

} // namespace DynamicEffectsWidgetPrivate
