#pragma once

#include "effects/ZarnEffectProperties.h"
#include "effects/ZarnImageEffectBase.h"

#include <string>
#include <vector>

// An ASC colour decision list correction: slope, offset and power per channel, then saturation, with the
// path and correction id of the file the values came from. The effect never opens the file.
class ZarnImageCDLEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.cdl";
    static constexpr char const* Name = "CDL";

    ZarnImageCDLEffect();

    boost::shared_ptr<ZarnImageEffect> create() const override;
    AvailableEffects getEffectId() const override { return CDL; }
    // Its numbers stand as ASC CDL texts, not attributes: each text of three numbers, or one, that does not.
    QString unreadableValue(QByteArray const& data) const override;
    bool supportsThumbnails() const override { return true; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return true; }
    bool isAvailableInQlm2() const override { return false; }

    void setCdlPath(QString const& path) { m_cdlPath = path.toStdString(); }
    QString cdlPath() const { return QString::fromStdString(m_cdlPath); }
    void setCCID(QString const& id) { m_ccid = id.toStdString(); }
    QString ccid() const { return QString::fromStdString(m_ccid); }
    void setSlope(std::vector<float> const& slope) { m_slope = slope; }
    std::vector<float> slope() const { return m_slope; }
    void setOffset(std::vector<float> const& offset) { m_offset = offset; }
    std::vector<float> offset() const { return m_offset; }
    void setPower(std::vector<float> const& power) { m_power = power; }
    std::vector<float> power() const { return m_power; }
    void setSaturation(float const& saturation) { m_saturation = saturation; }
    float saturation() const { return m_saturation; }

    // The ASC form of the session XML: the lists under ColorCorrection/SOPNode, saturation under SATNode,
    // every number with two decimals.
    static void saveXML(ZarnEffectProperties::FloatGetter const& getter, QString const& keyName,
                        ZarnXML::TiXmlElement* root);
    static void loadXML(ZarnEffectProperties::FloatGetter const& getter,
                        ZarnEffectProperties::FloatSetter const& setter, QString const& keyName,
                        ZarnXML::TiXmlElement* root);
    static void saveXMLList(ZarnEffectProperties::FloatListGetter const& getter, QString const& keyName,
                            ZarnXML::TiXmlElement* root);
    static void loadXMLList(ZarnEffectProperties::FloatListGetter const& getter,
                            ZarnEffectProperties::FloatListSetter const& setter, QString const& keyName,
                            ZarnXML::TiXmlElement* root);

private:
    std::string m_cdlPath;
    std::string m_ccid;
    std::vector<float> m_slope{1.0f, 1.0f, 1.0f};
    std::vector<float> m_offset{0.0f, 0.0f, 0.0f};
    std::vector<float> m_power{1.0f, 1.0f, 1.0f};
    float m_saturation = 1.0f;
};
