#pragma once

#include "ui/lut/BiasColorWheel.h"
#include "ui/grading/lgg/LggTypes.h"

// The colour wheel of a lift, gamma or gain triple: the dot's direction is the hue of the correction, its
// distance the strength, the attached bias slider the level.
class LiftGammaGainColorWheel : public BiasColorWheel
{
    Q_OBJECT
public:
    explicit LiftGammaGainColorWheel(Lgg::LggType type, QWidget* parent = nullptr);

    Lgg::LggType type() const { return m_type; }

protected:
    void toRgb(float x, float y, float bias, float& r, float& g, float& b) const override;
    void fromRgb(float r, float g, float b, float& x, float& y, float& bias) const override;
    double dragScale(Qt::KeyboardModifiers modifiers) const override;

private:
    Lgg::LggType const m_type;
};
