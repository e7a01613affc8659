/*
 * Holds the radius that the High Pass Sharpen slider edits, starting at 1. The setter stores any
 * float as given: the 0.1 to 10 range belongs to the property registered in the constructor, so a
 * direct call to setRadius is not held to it.
 */
#pragma once

#include "effects/ZarnImageEffectBase.h"

// The radius of a high-pass detail filter.
class ZarnImageHighPassEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.highpass.v1";
    static constexpr char const* Name = "High Pass Sharpen";

    ZarnImageHighPassEffect();

    boost::shared_ptr<ZarnImageEffect> create() const override;
    AvailableEffects getEffectId() const override { return HighPass; }
    bool supportsThumbnails() const override { return true; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return true; }

    void setRadius(float value) { m_radius = value; }
    float radius() const { return m_radius; }

private:
    float m_radius = 1.0f;
};
