/*
 * Registers the LUT path as an editable property and extends the effect's cache key with that
 * path.
 */
#include "effects/ZarnImage1DLutEffect.h"

#include "effects/LutEffectKey.h"
#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>

ZarnImage1DLutEffect::ZarnImage1DLutEffect() : ZarnImageEffectBase(ClassId, Name, QStringLiteral("lut1d"))
{
    addProperty(ZarnEffectProperties::makeFileChooserProperty(
        QStringLiteral("LUT Path"), QStringLiteral("lut_path"),
        [this](QString const& path) { setLutPath(path); }, [this] { return lutPath(); }));
}

boost::shared_ptr<ZarnImageEffect> ZarnImage1DLutEffect::create() const
{
    return boost::make_shared<ZarnImage1DLutEffect>();
}

QByteArray ZarnImage1DLutEffect::getKey() const
{
    // Reads the path through the first property, so the constructor must keep adding it before
    // others.
    return ZarnImageEffectBase::getKey() + lutPathKey(getProperties().first()->getValue().toString());
}
