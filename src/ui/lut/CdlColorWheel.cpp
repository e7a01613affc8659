/*
 * Supplies the CDL part of BiasColorWheel, handing its type and inversion to CdlConversions in
 * both directions.
 */
#include "ui/lut/CdlColorWheel.h"

CdlColorWheel::CdlColorWheel(Cdl::CdlType type, bool inverted, QWidget* parent)
    : BiasColorWheel(parent), m_type(type), m_inverted(inverted)
{
}

void CdlColorWheel::toRgb(float x, float y, float bias, float& r, float& g, float& b) const
{
    CdlConversions::xyToRgb(x, y, bias, r, g, b, m_inverted, m_type);
}

void CdlColorWheel::fromRgb(float r, float g, float b, float& x, float& y, float& bias) const
{
    CdlConversions::rgbToXy(r, g, b, x, y, bias, m_inverted, m_type);
}

double CdlColorWheel::dragScale(Qt::KeyboardModifiers modifiers) const
{
    // Ctrl is tested first, so Ctrl and Shift held together give 0.005, a fifth of the plain
    // speed.
    if (modifiers & Qt::ControlModifier)
        return 0.005;
    if (modifiers & Qt::ShiftModifier)
        return 0.0025;
    return 0.025;
}
