#pragma once

#include "effects/ZarnImageEffectBase.h"

#include <QByteArray>

// Names a one-dimensional LUT file; graph builders find the path by the key name "lut_path" and load it.
class ZarnImage1DLutEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.lut1d";
    static constexpr char const* Name = "1D LUT";

    ZarnImage1DLutEffect();

    boost::shared_ptr<ZarnImageEffect> create() const override;
    AvailableEffects getEffectId() const override { return Lut1D; }
    bool supportsThumbnails() const override { return true; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return !m_lutPath.isEmpty(); }
    // The properties' key, then the path: frames made with two LUT files never share a key.
    QByteArray getKey() const override;

    void setLutPath(QString const& path) { m_lutPath = path.toUtf8(); }
    QString lutPath() const { return QString::fromUtf8(m_lutPath); }

private:
    QByteArray m_lutPath;
};
