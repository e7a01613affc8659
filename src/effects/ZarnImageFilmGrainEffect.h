#pragma once

#include "effects/ZarnImageEffectBase.h"

// Synthetic film grain, shown as "Film Look"; graph builders configure the grain components from its
// properties by display name. The one effect that offers presets.
class ZarnImageFilmGrainEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.filmlook.v1";
    static constexpr char const* Name = "Film Look";

    ZarnImageFilmGrainEffect();

    boost::shared_ptr<ZarnImageEffect> create() const override;
    AvailableEffects getEffectId() const override { return FilmGrain; }
    bool supportsThumbnails() const override { return true; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return true; }
    bool supportsPresets() const override { return true; }

    void setStrength(float value) { m_strength = value; }
    float strength() const { return m_strength; }
    void setSize(float value) { m_size = value; }
    float size() const { return m_size; }
    void setChroma(float value) { m_chroma = value; }
    float chroma() const { return m_chroma; }
    void setSoftness(float value) { m_softness = value; }
    float softness() const { return m_softness; }
    // Shown as "Shadow".
    void setLoCutoff(float value) { m_loCutoff = value; }
    float loCutoff() const { return m_loCutoff; }
    // Shown as "Highlight".
    void setHiCutoff(float value) { m_hiCutoff = value; }
    float hiCutoff() const { return m_hiCutoff; }

private:
    float m_size = 1.3f;
    float m_strength = 0.3f;
    float m_chroma = 0.3f;
    float m_softness = 0.3f;
    float m_loCutoff = 0.35f;
    float m_hiCutoff = 0.75f;
};
