/*
 * Publishes three float controls, each bound by four lambdas to a value and a separate switch. The
 * lambdas capture this, so the properties belong to one object and must not outlive it.
 */
#include "effects/ZarnImageAlchemyGroupEffect.h"

#include "effects/EffectSliderRange.h"
#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>

using ZarnEffectProperties::makeFloatProperty;

ZarnImageAlchemyGroupEffect::ZarnImageAlchemyGroupEffect()
    : ZarnImageEffectBase(ClassId, Name, QStringLiteral("alchemy"))
{
    // The members are initialised before this body runs, so the control starts at 0, the middle of
    // its range, and switched on.
    addProperty(makeFloatProperty(
        QStringLiteral("Alchemy"), QStringLiteral("alchemy"), effectSliderRange(-1.0, 1.0),
        [this](float v) { setAlchemyValue(v); }, [this] { return alchemyValue(); },
        [this](bool on) { setAlchemyEnabled(on); }, [this] { return alchemyEnabled(); }));
    addProperty(makeFloatProperty(
        QStringLiteral("Clarity"), QStringLiteral("clarity"), effectSliderRange(-1.0, 1.0),
        [this](float v) { setClarityValue(v); }, [this] { return clarityValue(); },
        [this](bool on) { setClarityEnabled(on); }, [this] { return clarityEnabled(); }));
    // Runs from 0 to 1, so its starting value of 0 is the lower end, not the middle as for the two
    // above.
    addProperty(makeFloatProperty(
        QStringLiteral("Skin"), QStringLiteral("skin"), effectSliderRange(0.0, 1.0),
        [this](float v) { setSkinValue(v); }, [this] { return skinValue(); },
        [this](bool on) { setSkinEnabled(on); }, [this] { return skinEnabled(); }));
}

boost::shared_ptr<ZarnImageEffect> ZarnImageAlchemyGroupEffect::create() const
{
    // Gives a new effect with starting values and its own bindings; the current settings are not
    // carried over.
    return boost::make_shared<ZarnImageAlchemyGroupEffect>();
}
