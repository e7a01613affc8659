/*
 * Binds six float members to properties, so that editing, copying, storing and keying the grain
 * settings run through the base class's list. The lambdas hold a plain pointer to this effect and
 * reach the members through its setters and getters.
 */
#include "effects/ZarnImageFilmGrainEffect.h"

#include "effects/EffectSliderRange.h"
#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>

using ZarnEffectProperties::makeFloatProperty;

ZarnImageFilmGrainEffect::ZarnImageFilmGrainEffect()
    : ZarnImageEffectBase(ClassId, Name, QStringLiteral("filmgrain"))
{
    // The order of these calls fixes the property ids and the sequence of the parts in the key, so
    // moving one changes both. It need not follow the order of the members.
    addProperty(makeFloatProperty(
        QStringLiteral("Grain Strength"), QStringLiteral("strength"), effectSliderRange(0.0, 1.0),
        [this](float v) { setStrength(v); }, [this] { return strength(); }));
    addProperty(makeFloatProperty(
        QStringLiteral("Grain Size"), QStringLiteral("size"), effectSliderRange(1.0, 2.0, 20, 2),
        [this](float v) { setSize(v); }, [this] { return size(); }));
    addProperty(makeFloatProperty(
        QStringLiteral("Grain Chroma"), QStringLiteral("chroma"), effectSliderRange(0.0, 1.0),
        [this](float v) { setChroma(v); }, [this] { return chroma(); }));
    addProperty(makeFloatProperty(
        QStringLiteral("Grain Softness"), QStringLiteral("softness"), effectSliderRange(0.0, 1.5),
        [this](float v) { setSoftness(v); }, [this] { return softness(); }));
    // The shadow and highlight ranges meet at 0.5, so values inside them keep the shadow cutoff at
    // or below the highlight cutoff.
    addProperty(makeFloatProperty(
        QStringLiteral("Shadow"), QStringLiteral("shadow"), effectSliderRange(0.05, 0.5),
        [this](float v) { setLoCutoff(v); }, [this] { return loCutoff(); }));
    addProperty(makeFloatProperty(
        QStringLiteral("Highlight"), QStringLiteral("highlight"), effectSliderRange(0.5, 0.95),
        [this](float v) { setHiCutoff(v); }, [this] { return hiCutoff(); }));
}

boost::shared_ptr<ZarnImageEffect> ZarnImageFilmGrainEffect::create() const
{
    return boost::make_shared<ZarnImageFilmGrainEffect>();
}
