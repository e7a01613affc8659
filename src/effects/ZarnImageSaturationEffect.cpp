/*
 * Offers saturation as one slider from 0 to 2, with the neutral 1 halfway. Its callbacks hold
 * this, so create makes a fresh effect with callbacks of its own, at the default value.
 */
#include "effects/ZarnImageSaturationEffect.h"

#include "effects/EffectSliderRange.h"
#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>

ZarnImageSaturationEffect::ZarnImageSaturationEffect()
    : ZarnImageEffectBase(ClassId, Name, QStringLiteral("saturation"))
{
    addProperty(ZarnEffectProperties::makeFloatProperty(
        QStringLiteral("Saturation"), QStringLiteral("saturation"), effectSliderRange(0.0, 2.0),
        [this](float v) { setValue(v); }, [this] { return value(); }));
}

boost::shared_ptr<ZarnImageEffect> ZarnImageSaturationEffect::create() const
{
    return boost::make_shared<ZarnImageSaturationEffect>();
}
