/*
 * Binds the general bias wheel to one kind of CDL triple, whose type and inversion fix how
 * positions and colours convert.
 */
#pragma once

#include "ui/lut/BiasColorWheel.h"
#include "ui/lut/CdlConversions.h"

// The colour wheel of one CDL power, slope or offset triple.
class CdlColorWheel : public BiasColorWheel
{
    Q_OBJECT
public:
    CdlColorWheel(Cdl::CdlType type, bool inverted, QWidget* parent = nullptr);

    Cdl::CdlType type() const { return m_type; }
    bool isInverted() const { return m_inverted; }

protected:
    void toRgb(float x, float y, float bias, float& r, float& g, float& b) const override;
    void fromRgb(float r, float g, float b, float& x, float& y, float& bias) const override;
    double dragScale(Qt::KeyboardModifiers modifiers) const override;

private:
    // Const, so a dot and its triple convert alike for the wheel's whole life.
    Cdl::CdlType const m_type;
    bool const m_inverted;
};
