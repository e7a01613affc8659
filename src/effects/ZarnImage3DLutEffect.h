#pragma once

#include "effects/ZarnImageEffectBase.h"

#include <QByteArray>

#include <cstdint>

// Names a three-dimensional LUT file and the lattice edge length to sample it at; graph builders find
// them by the key names "lut_path" and "edge_length".
class ZarnImage3DLutEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.lut3d";
    static constexpr char const* Name = "3D LUT Effect";

    ZarnImage3DLutEffect();

    boost::shared_ptr<ZarnImageEffect> create() const override;
    AvailableEffects getEffectId() const override { return Lut3D; }
    bool supportsThumbnails() const override { return true; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return !m_lutPath.isEmpty() && m_edgeLength > 0; }
    // The properties' key, then the path: frames made with two LUT files never share a key.
    QByteArray getKey() const override;

    void setLutPath(QString const& path) { m_lutPath = path.toUtf8(); }
    QString lutPath() const { return QString::fromUtf8(m_lutPath); }
    // Stored unclamped; 1 to 64 is the editing range.
    void setLutEdgeLength(int length) { m_edgeLength = length; }
    int lutEdgeLength() const { return m_edgeLength; }

private:
    QByteArray m_lutPath;
    std::int32_t m_edgeLength = 32;
};
