/*
 * Re-emits a float value change as an integer valueChanged; the self-connection names the float
 * overload, so it cannot loop.
 */
#include "ui/grading/curves/CurveCorrectionControl.h"

CurveCorrectionControl::CurveCorrectionControl(SliderTypes::SliderType type, bool noLayout, QWidget* parent)
    : TovaCorrectionControl(type, noLayout, parent)
{
    connect(this, SIGNAL(valueChanged(float)), this, SLOT(onValueChanged(float)));
}

void CurveCorrectionControl::onValueChanged(float)
{
    emit valueChanged(getIntegerValue());
}
