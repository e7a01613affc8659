#include "effects/HdrBlendSettings.h"

#include <boost/make_shared.hpp>

#include <cstring>

HdrBlendSettings::HdrSetting HdrBlendSettings::getHdrSetting() const
{
    QReadLocker locker(&m_lock);
    return m_hdrSetting;
}

void HdrBlendSettings::setHdrSetting(HdrSetting setting)
{
    QWriteLocker locker(&m_lock);
    m_hdrSetting = setting;
}

float HdrBlendSettings::getBias() const
{
    QReadLocker locker(&m_lock);
    return m_bias;
}

void HdrBlendSettings::setBias(float bias)
{
    QWriteLocker locker(&m_lock);
    m_bias = bias;
}

bool HdrBlendSettings::isEnabled() const
{
    HdrSetting const setting = getHdrSetting();
    return setting != AFrame && setting != XFrame;
}

QByteArray HdrBlendSettings::getKey() const
{
    QReadLocker locker(&m_lock);
    auto withBias = [this](char letter) {
        QByteArray key(1, letter);
        char bytes[sizeof m_bias];
        std::memcpy(bytes, &m_bias, sizeof m_bias);
        key.append(bytes, sizeof bytes);
        return key;
    };
    switch (m_hdrSetting) {
    case Duospan:
        return withBias('l');
    case Sennavel:
        return withBias('m');
    case XFrame:
        return QByteArray("x");
    default:
        return QByteArray("a");
    }
}

void HdrBlendSettings::setFrom(boost::shared_ptr<HdrBlendSettings> const& other)
{
    if (!other || other.get() == this)
        return;
    setBias(other->getBias());
    setHdrSetting(other->getHdrSetting());
}

boost::shared_ptr<HdrBlendSettings> HdrBlendSettings::copy() const
{
    auto settings = boost::make_shared<HdrBlendSettings>();
    settings->setHdrSetting(getHdrSetting());
    settings->setBias(getBias());
    return settings;
}

QString HdrBlendSettings::GetHdrSettingString(HdrSetting setting)
{
    switch (setting) {
    case AFrame:
        return QStringLiteral("A Frame");
    case Duospan:
        return QStringLiteral("Duospan");
    case Sennavel:
        return QStringLiteral("Sennavel");
    case XFrame:
        return QStringLiteral("X Frame");
    }
    return QStringLiteral("Unknown");
}

HdrBlendSettings::HdrSetting HdrBlendSettings::GetHdrSettingFromString(QString const& text)
{
    for (HdrSetting setting : {Duospan, Sennavel, XFrame}) {
        if (text.compare(GetHdrSettingString(setting), Qt::CaseInsensitive) == 0)
            return setting;
    }
    return AFrame;
}
