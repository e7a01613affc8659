/*
 * Stores the three unsharp mask settings as plain floats, which the constructor's properties edit
 * in place. A new effect starts at amount 50, radius 1 and threshold 0. The setters neither clamp
 * nor round: an amount of 600 set from code is kept, although the slider stops at 500.
 */
#pragma once

#include "effects/ZarnImageEffectBase.h"

// Amount, radius and threshold of an unsharp mask.
class ZarnImageUnsharpMaskEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.unsharpmask.v1";
    static constexpr char const* Name = "Unsharp Mask";

    ZarnImageUnsharpMaskEffect();

    boost::shared_ptr<ZarnImageEffect> create() const override;
    AvailableEffects getEffectId() const override { return UnsharpMask; }
    bool supportsThumbnails() const override { return true; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return true; }

    void setAmount(float value) { m_amount = value; }
    float amount() const { return m_amount; }
    void setRadius(float value) { m_radius = value; }
    float radius() const { return m_radius; }
    void setThreshold(float value) { m_threshold = value; }
    float threshold() const { return m_threshold; }

private:
    float m_amount = 50.0f;
    float m_radius = 1.0f;
    float m_threshold = 0.0f;
};
