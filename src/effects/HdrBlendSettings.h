#pragma once

#include <QByteArray>
#include <QReadWriteLock>
#include <QString>

#include <boost/shared_ptr.hpp>

// The HDR blend of a clip recorded with two exposures per frame: the mode and the blend bias. Read from
// decode, export and GUI threads; every accessor holds the lock for its one access only.
class HdrBlendSettings
{
public:
    enum HdrSetting : int
    {
        AFrame = 0,
        Duospan = 1,
        Sennavel = 2,
        XFrame = 3,
    };

    HdrBlendSettings() = default;
    HdrBlendSettings(HdrBlendSettings const&) = delete;
    HdrBlendSettings& operator=(HdrBlendSettings const&) = delete;

    HdrSetting getHdrSetting() const;
    void setHdrSetting(HdrSetting setting);
    float getBias() const;
    void setBias(float bias);
    // True unless the mode is A Frame or X Frame.
    bool isEnabled() const;
    // "l" or "m" and the bias's four bytes for Duospan or Sennavel, "x" for X Frame, else "a".
    QByteArray getKey() const;

    // Takes over the other's bias, then its mode, one locked access each.
    void setFrom(boost::shared_ptr<HdrBlendSettings> const& other);
    boost::shared_ptr<HdrBlendSettings> copy() const;

    static QString GetHdrSettingString(HdrSetting setting);
    // Case-insensitive; anything but "Duospan", "Sennavel" and "X Frame" gives A Frame.
    static HdrSetting GetHdrSettingFromString(QString const& text);

private:
    float m_bias = 0.0f;
    HdrSetting m_hdrSetting = AFrame;
    mutable QReadWriteLock m_lock;
};

using HdrBlendSettingsPtr = boost::shared_ptr<HdrBlendSettings>;
