#pragma once

#include "lut/ui/CdlSliderWidget.h"

// One labelled lift, gamma or gain control. It behaves exactly as a CDL value's control, whose
// implementation it shares: slider and spin box laid out in the host grid, kept in step with a wheel and
// the grading controller.
class LggSliderWidget : public CdlSliderWidget
{
    Q_OBJECT
public:
    LggSliderWidget(QString const& name, SliderTypes::SliderType kind, QWidget* parent = nullptr);
};
