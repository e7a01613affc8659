#pragma once

#include "ui/lut/CdlSliderWidget.h"

// One labelled lift, gamma or gain control: the same control as a CDL value's, slider and spin box laid
// out in the host grid and kept in step with a wheel and the grading controller.
using LggSliderWidget = CdlSliderWidget;
