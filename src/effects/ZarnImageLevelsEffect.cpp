/*
 * Publishes the four levels lists as properties whose callbacks go through the effect's own
 * setters and getters, and tests a list for having no effect. The callbacks hold this, so create
 * constructs a new effect, starting from neutral lists, rather than sharing properties.
 */
#include "effects/ZarnImageLevelsEffect.h"

#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>

using namespace ZarnEffectProperties;

ZarnImageLevelsEffect::ZarnImageLevelsEffect() : ZarnImageEffectBase(ClassId, Name, QStringLiteral("levels"))
{
    auto const none = ZarnEffectPropertyPossibleValues::makeNull();
    addProperty(makeFloatListProperty(
        QStringLiteral("Levels RGB"), QStringLiteral("levels_rgb"), none,
        [this](FloatList const& v) { setRgbLevels(v); }, [this] { return rgbLevels(); }));
    addProperty(makeFloatListProperty(
        QStringLiteral("Levels Red"), QStringLiteral("levels_red"), none,
        [this](FloatList const& v) { setRedLevels(v); }, [this] { return redLevels(); }));
    addProperty(makeFloatListProperty(
        QStringLiteral("Levels Green"), QStringLiteral("levels_green"), none,
        [this](FloatList const& v) { setGreenLevels(v); }, [this] { return greenLevels(); }));
    addProperty(makeFloatListProperty(
        QStringLiteral("Levels Blue"), QStringLiteral("levels_blue"), none,
        [this](FloatList const& v) { setBlueLevels(v); }, [this] { return blueLevels(); }));
}

boost::shared_ptr<ZarnImageEffect> ZarnImageLevelsEffect::create() const
{
    return boost::make_shared<ZarnImageLevelsEffect>();
}

bool ZarnImageLevelsEffect::isNeutral(std::vector<float> const& levels)
{
    // isComplete must come first, since the indexes after it read up to the fifth value. {0, 1,
    // 255, 0, 255} is neutral; a gamma of 1.01 or a short list is not.
    return isComplete(levels) && levels[Gamma] == 1.0f && levels[InputBlack] <= 0.0f &&
           levels[OutputBlack] <= 0.0f && levels[InputWhite] >= 255.0f && levels[OutputWhite] >= 255.0f;
}
