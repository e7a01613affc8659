/*
 * Carries an unknown effect's class id and session data through copies, with one fixed line of
 * text as its only property. The lock covers the session data alone; copy reads it through
 * getSessionData, which releases this object's lock before the new effect takes its own, so the
 * two are never held together.
 */
#include "effects/ZarnImageUnsupportedEffect.h"

#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>

ZarnImageUnsupportedEffect::ZarnImageUnsupportedEffect(QString const& classId)
    : m_classId(ShortString::truncated(classId)), m_properties{ZarnEffectProperties::makeStaticStringProperty(
                                                      QStringLiteral("This effect is not supported."))}
{
}

boost::shared_ptr<ZarnImageEffect> ZarnImageUnsupportedEffect::copy() const
{
    auto effect = boost::make_shared<ZarnImageUnsupportedEffect>(m_classId.toQString());
    effect->setSessionData(getSessionData());
    return effect;
}

ShortString ZarnImageUnsupportedEffect::getName() const
{
    return ShortString::truncated(QStringLiteral("Unknown : ") + m_classId.toQString());
}

QByteArray ZarnImageUnsupportedEffect::getSessionData() const
{
    QReadLocker locker(&m_lock);
    return m_sessionData;
}

void ZarnImageUnsupportedEffect::setSessionData(QByteArray const& data)
{
    QWriteLocker locker(&m_lock);
    m_sessionData = data;
}
