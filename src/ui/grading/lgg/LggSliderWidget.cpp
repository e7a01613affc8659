/*
 * Passes name, kind and parent straight on to CdlSliderWidget.
 */
#include "ui/grading/lgg/LggSliderWidget.h"

LggSliderWidget::LggSliderWidget(QString const& name, SliderTypes::SliderType kind, QWidget* parent)
    : CdlSliderWidget(name, kind, parent)
{
}
