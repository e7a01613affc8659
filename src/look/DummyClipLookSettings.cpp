#include "look/DummyClipLookSettings.h"

#include "effects/PreloadedEffects.h"
#include "effects/ZarnImageEffectStack.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace {

unsigned long const IsoList[16] = {50,  80,  100, 125, 160,  200,  250,  320,
                                   400, 500, 640, 800, 1000, 1280, 1600, 2000};

} // namespace

unsigned long DummyClipLookSettings::DummyISOProperty::get() const
{
    QReadLocker locker(&m_lock);
    return m_value;
}

void DummyClipLookSettings::DummyISOProperty::set(unsigned long value)
{
    QWriteLocker locker(&m_lock);
    m_value = value;
}

unsigned long const* DummyClipLookSettings::DummyISOProperty::getList() const
{
    return IsoList;
}

DummyClipLookSettings::DummyCurveProperty::DummyCurveProperty(ShortString const& name) : m_name(name)
{
    std::copy(ClipLookTypes::IdentityCurve, ClipLookTypes::IdentityCurve + ClipLookTypes::CurveValueCount,
              m_values);
}

void DummyClipLookSettings::DummyCurveProperty::set(float const* values)
{
    if (!values)
        return;
    QWriteLocker locker(&m_lock);
    std::copy(values, values + ClipLookTypes::CurveValueCount, m_values);
}

void DummyClipLookSettings::DummyCurveProperty::set(int index, float value)
{
    if (index < 0 || index >= ClipLookTypes::CurveValueCount)
        return;
    QWriteLocker locker(&m_lock);
    m_values[index] = value;
}

float DummyClipLookSettings::DummyCurveProperty::get(int index) const
{
    if (index < 0 || index >= ClipLookTypes::CurveValueCount)
        return 0.0f;
    QReadLocker locker(&m_lock);
    return m_values[index];
}

void DummyClipLookSettings::DummyCurveProperty::get(float* values) const
{
    if (!values)
        return;
    QReadLocker locker(&m_lock);
    std::copy(m_values, m_values + ClipLookTypes::CurveValueCount, values);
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
