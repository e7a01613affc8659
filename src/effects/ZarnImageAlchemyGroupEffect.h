#pragma once

#include "effects/ZarnImageEffectBase.h"

// "Alchemy", "Clarity" and "Skin" in one effect, each with a switch of its own so that a control can be
// turned off without losing its value. Graph builders use a control only while its switch is on.
class ZarnImageAlchemyGroupEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.alchemygroup";
    static constexpr char const* Name = "Alchemy Group";

    ZarnImageAlchemyGroupEffect();

    boost::shared_ptr<ZarnImageEffect> create() const override;
    AvailableEffects getEffectId() const override { return AlchemyGroup; }
    bool supportsThumbnails() const override { return true; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return true; }

    void setAlchemyValue(float value) { m_alchemy = value; }
    float alchemyValue() const { return m_alchemy; }
    void setClarityValue(float value) { m_clarity = value; }
    float clarityValue() const { return m_clarity; }
    void setSkinValue(float value) { m_skin = value; }
    float skinValue() const { return m_skin; }
    void setAlchemyEnabled(bool on) { m_alchemyEnabled = on; }
    bool alchemyEnabled() const { return m_alchemyEnabled; }
    void setClarityEnabled(bool on) { m_clarityEnabled = on; }
    bool clarityEnabled() const { return m_clarityEnabled; }
    void setSkinEnabled(bool on) { m_skinEnabled = on; }
    bool skinEnabled() const { return m_skinEnabled; }

private:
    float m_alchemy = 0.0f;
    float m_clarity = 0.0f;
    float m_skin = 0.0f;
    bool m_alchemyEnabled = true;
    bool m_clarityEnabled = true;
    bool m_skinEnabled = true;
};
