/*
 * Registers a LUT path and a lattice edge length as properties, and builds a cache key from the
 * properties' key and the path.
 */
#include "effects/ZarnImage3DLutEffect.h"

#include "effects/LutEffectKey.h"
#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>

using PossibleValues = ZarnEffectPropertyPossibleValues;

ZarnImage3DLutEffect::ZarnImage3DLutEffect() : ZarnImageEffectBase(ClassId, Name, QStringLiteral("lut3d"))
{
    addProperty(ZarnEffectProperties::makeFileChooserProperty(
        QStringLiteral("LUT Path"), QStringLiteral("lut_path"),
        [this](QString const& path) { setLutPath(path); }, [this] { return lutPath(); }));
    // Must stay after the path, which getKey() takes from the first property. The member
    // initialiser has already run, so the getter gives 32 here, inside the range 1 to 64.
    addProperty(ZarnEffectProperties::makeIntProperty(
        QStringLiteral("Edge Length"), QStringLiteral("edge_length"),
        PossibleValues::makeIntegerRange(1, 64, 0), [this](int length) { setLutEdgeLength(length); },
        [this] { return lutEdgeLength(); }));
}

boost::shared_ptr<ZarnImageEffect> ZarnImage3DLutEffect::create() const
{
    return boost::make_shared<ZarnImage3DLutEffect>();
}

QByteArray ZarnImage3DLutEffect::getKey() const
{
    return ZarnImageEffectBase::getKey() + lutPathKey(getProperties().first()->getValue().toString());
}
