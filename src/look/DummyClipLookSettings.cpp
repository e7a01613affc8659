/*
 * Builds, copies and keys a look that has no decoder, where copy() walks getProperties() of both
 * looks in step and so needs the same order and length from each.
 */
#include "look/DummyClipLookSettings.h"

#include "effects/PreloadedEffects.h"
#include "effects/ZarnImageEffectStack.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace {

// getListCount() in the header answers 16 for this array; change both together.
unsigned long const IsoList[16] = {50,  80,  100, 125, 160,  200,  250,  320,
                                   400, 500, 640, 800, 1000, 1280, 1600, 2000};

} // namespace

unsigned long const* DummyClipLookSettings::DummyISOProperty::getList() const
{
    return IsoList;
}

DummyClipLookSettings::DummyCurveProperty::DummyCurveProperty(ShortString const& name)
    : LockableCurveProperty(m_values, ClipLookTypes::IdentityCurve, ClipLookTypes::CurveValueCount, name,
                            &m_lock)
{
    // The base got the address of m_values before the array held anything, so the identity curve
    // is filled in here.
    std::copy(ClipLookTypes::IdentityCurve, ClipLookTypes::IdentityCurve + ClipLookTypes::CurveValueCount,
              m_values);
}

DummyClipLookSettings::DummyClipLookSettings()
{
    PreloadedEffects::addTo(*m_stacks.effects(), m_colorVersion.get() == ClipLookTypes::ColorVersionQlm2);
}

boost::shared_ptr<ClipLookSettings> DummyClipLookSettings::copy()
{
    auto look = boost::make_shared<DummyClipLookSettings>();
    QList<ClipLookProperty::Property*> const source = getProperties();
    QList<ClipLookProperty::Property*> const target = look->getProperties();
    // Pairs go by position, not by name: the two saturations both bear the name Saturation.
    for (int i = 0; i < source.size(); ++i)
        target[i]->setFromVariant(source[i]->getAsVariant());
    m_stacks.copyInto(look->m_stacks);
    return look;
}

QList<ClipLookProperty::Property*> DummyClipLookSettings::getProperties()
{
    return commonHead() + commonCdl() + QList<ClipLookProperty::Property*>{&m_creativeLUT};
}

QByteArray DummyClipLookSettings::getKeyForL1Cache() const
{
    return m_stacks.builtIn()->getKey();
}
