#pragma once

#include "ui/widgets/TovaCorrectionControl.h"

// A correction control of a curve point's coordinate: it also reports its value as an integer position
// of the 0 … 1000 curve square, the unit of the curve widget's point slots.
class CurveCorrectionControl : public TovaCorrectionControl
{
    Q_OBJECT
public:
    CurveCorrectionControl(SliderTypes::SliderType type, bool noLayout = false, QWidget* parent = nullptr);

signals:
    void valueChanged(int position);

private slots:
    void onValueChanged(float value);
};
