#pragma once

#include <QString>

#include <cstdint>

// The output (display) transform of the QLM2 pipeline: the colour space and gamma curve to render into, the
// mid-grey level, the HDR peak and whether it applies. A plain value; the setters check no range.
class OutputTransformSettings
{
public:
    // A look colour space, or -15 for ACES AP0.
    using OtsColorSpace = std::int32_t;
    // A look gamma curve.
    using OtsGamma = std::int32_t;
    static constexpr OtsColorSpace AcesAP0 = -15;

    // Forces the colour version of clips: 1 legacy (version 2), 2 QLM2 (version 3), anything else none.
    enum OtsColorVersionOverride : std::int32_t
    {
        NoColorVersionOverride = 0,
        LegacyColorVersionOverride = 1,
        Qlm2ColorVersionOverride = 2,
    };

    // The plain values of an output transform, as a frame request carries one per output.
    struct OutputTransformSettings_t
    {
        bool enabled = true;
        int colorSpace = 1;
        int gamma = 1005;
        int midGreyPercent = 18;
        int hdrPeakNits = 10000;
    };

    OutputTransformSettings() = default;
    OutputTransformSettings(QString const& name, OtsColorSpace colorSpace, OtsGamma gamma, int midGreyPercent,
                            int hdrPeakNits, bool enabled);
    OutputTransformSettings(OutputTransformSettings const& other) = default;
    OutputTransformSettings(QString const& name, OutputTransformSettings const& other);
    OutputTransformSettings& operator=(OutputTransformSettings const& other) = default;

    QString getName() const { return m_name; }
    void setName(QString const& name) { m_name = name; }
    OtsColorSpace getColorSpace() const { return m_colorSpace; }
    void setColorSpace(OtsColorSpace colorSpace) { m_colorSpace = colorSpace; }
    OtsGamma getGamma() const { return m_gamma; }
    void setGamma(OtsGamma gamma) { m_gamma = gamma; }
    int getMidGreyNitsPercent() const { return m_midGreyPercent; }
    void setMidGreyNitsPercent(int percent) { m_midGreyPercent = percent; }
    int getHdrPeakNits() const { return m_hdrPeakNits; }
    void setHdrPeakNits(int nits) { m_hdrPeakNits = nits; }
    bool getOutputTransformEnabled() const { return m_enabled; }
    void setOutputTransformEnabled(bool enabled) { m_enabled = enabled; }

    QString getColorSpaceName() const { return getColorSpaceName(m_colorSpace); }
    static QString getColorSpaceName(OtsColorSpace colorSpace);
    QString getGammaName() const { return getGammaName(m_gamma); }
    static QString getGammaName(OtsGamma gamma);

    void copy(OutputTransformSettings const* other);

    bool operator==(OutputTransformSettings const& other) const;
    bool operator!=(OutputTransformSettings const& other) const { return !(*this == other); }

private:
    QString m_name = QStringLiteral("Default");
    bool m_enabled = true;
    OtsColorSpace m_colorSpace = 1;
    OtsGamma m_gamma = 1005;
    int m_midGreyPercent = 18;
    int m_hdrPeakNits = 10000;
};
