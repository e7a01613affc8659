#include "ui/grading/lgg/LiftGammaGainColorWheel.h"

#include "ui/grading/lgg/LiftGammaGainConversions.h"

LiftGammaGainColorWheel::LiftGammaGainColorWheel(Lgg::LggType type, QWidget* parent)
    : BiasColorWheel(parent), m_type(type)
{
}

void LiftGammaGainColorWheel::toRgb(float x, float y, float bias, float& r, float& g, float& b) const
{
    LiftGammaGainConversions::xyToRgb(x, y, bias, r, g, b, m_type);
}

void LiftGammaGainColorWheel::fromRgb(float r, float g, float b, float& x, float& y, float& bias) const
{
    LiftGammaGainConversions::rgbToXy(r, g, b, x, y, bias, m_type);
}

// A drag across the whole wheel moves the dot by the wheel's width: halved with Ctrl, quartered with Shift.
double LiftGammaGainColorWheel::dragScale(Qt::KeyboardModifiers modifiers) const
{
    if (modifiers & Qt::ControlModifier)
        return 0.5;
    if (modifiers & Qt::ShiftModifier)
        return 0.25;
    return 1.0;
}
