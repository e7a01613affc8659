/*
 * Keeps one saturation factor, which the property registered by the constructor reads and writes
 * through value and setValue. Neither checks the number: the 0 to 2 limits are the slider's, so a
 * value of 3 set in code is stored as 3.
 */
#pragma once

#include "effects/ZarnImageEffectBase.h"

// A saturation factor, 1 neutral; not offered in QLM2 looks.
class ZarnImageSaturationEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.saturation";
    static constexpr char const* Name = "Saturation";

    ZarnImageSaturationEffect();

    boost::shared_ptr<ZarnImageEffect> create() const override;
    AvailableEffects getEffectId() const override { return Saturation; }
    bool supportsThumbnails() const override { return true; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return true; }
    bool isAvailableInQlm2() const override { return false; }

    void setValue(float value) { m_value = value; }
    float value() const { return m_value; }

private:
    float m_value = 1.0f;
};
