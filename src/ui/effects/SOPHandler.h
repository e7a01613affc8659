#pragma once

#include "ui/effects/FloatListHandler.h"

namespace DynamicEffectsWidgetPrivate {

// The slope, offset or power of the CDL effect (three floats) on its three number boxes.
class SOPHandler : public FloatListHandler
{
    Q_OBJECT
public:
    SOPHandler(QString const& name, int id, Callback const& decode, Callback const& batch, QObject* parent);

signals:
    void setValue(std::vector<float> const& values);

protected:
    void show(std::vector<float> const& values) override { emit setValue(values); }
    // "Set CDL Slope to 1.20, 1.00, 1.00".
    QString commandText(QString const& name, std::vector<float> const& values) const override;
};

} // namespace DynamicEffectsWidgetPrivate
