/*
 * Registers the three unsharp mask sliders, amount 0 to 500, radius 0.1 to 5 and threshold 0 to
 * 255, each bound to its setter and getter. The callbacks capture this and so serve just the
 * object that registered them; create therefore runs the constructor for a new effect, which
 * starts from the default settings, not this one's.
 */
#include "effects/ZarnImageUnsharpMaskEffect.h"

#include "effects/EffectSliderRange.h"
#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>

using ZarnEffectProperties::makeFloatProperty;

ZarnImageUnsharpMaskEffect::ZarnImageUnsharpMaskEffect()
    : ZarnImageEffectBase(ClassId, Name, QStringLiteral("unsharpmask"))
{
    addProperty(makeFloatProperty(
        QStringLiteral("Amount"), QStringLiteral("unsharpmask_amount"), effectSliderRange(0.0, 500.0, 1, 0),
        [this](float v) { setAmount(v); }, [this] { return amount(); }));
    addProperty(makeFloatProperty(
        QStringLiteral("Radius"), QStringLiteral("unsharpmask_radius"), effectSliderRange(0.1, 5.0),
        [this](float v) { setRadius(v); }, [this] { return radius(); }));
    addProperty(makeFloatProperty(
        QStringLiteral("Threshold"), QStringLiteral("unsharpmask_threshold"),
        effectSliderRange(0.0, 255.0, 100, 2), [this](float v) { setThreshold(v); },
        [this] { return threshold(); }));
}

boost::shared_ptr<ZarnImageEffect> ZarnImageUnsharpMaskEffect::create() const
{
    return boost::make_shared<ZarnImageUnsharpMaskEffect>();
}
