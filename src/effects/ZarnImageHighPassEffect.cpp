/*
 * Builds the high-pass radius control, a slider from 0.1 to 10 whose callbacks work on this
 * object; create therefore constructs a new effect, with callbacks of its own and the default
 * radius.
 */
#include "effects/ZarnImageHighPassEffect.h"

#include "effects/EffectSliderRange.h"
#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>

ZarnImageHighPassEffect::ZarnImageHighPassEffect()
    : ZarnImageEffectBase(ClassId, Name, QStringLiteral("highpass"))
{
    addProperty(ZarnEffectProperties::makeFloatProperty(
        QStringLiteral("Radius"), QStringLiteral("highpass_radius"), effectSliderRange(0.1, 10.0),
        [this](float v) { setRadius(v); }, [this] { return radius(); }));
}

boost::shared_ptr<ZarnImageEffect> ZarnImageHighPassEffect::create() const
{
    return boost::make_shared<ZarnImageHighPassEffect>();
}
