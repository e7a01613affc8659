#pragma once

#include "ui/grading/lgg/LggTypes.h"

// Between a lift, gamma or gain triple and a colour-wheel position (x right, y up, within radius 0.5)
// with a bias: the direction is the hue of the correction, the distance its strength, the bias its level.
namespace LiftGammaGainConversions {

void xyToRgb(float x, float y, float bias, float& r, float& g, float& b, Lgg::LggType type);
void rgbToXy(float r, float g, float b, float& x, float& y, float& bias, Lgg::LggType type);

} // namespace LiftGammaGainConversions
