/*
 * Builds, names, copies and compares output transform values. Names come from the look's own
 * conversions, apart from the one colour space code that only this class has.
 */
#include "look/OutputTransformSettings.h"

#include "look/ClipLookTypeConversions.h"

OutputTransformSettings::OutputTransformSettings(QString const& name, OtsColorSpace colorSpace,
                                                 OtsGamma gamma, int midGreyPercent, int hdrPeakNits,
                                                 bool enabled)
    : m_name(name), m_enabled(enabled), m_colorSpace(colorSpace), m_gamma(gamma),
      m_midGreyPercent(midGreyPercent), m_hdrPeakNits(hdrPeakNits)
{
}

// The copy constructor runs first, so everything but the name comes from other.
OutputTransformSettings::OutputTransformSettings(QString const& name, OutputTransformSettings const& other)
    : OutputTransformSettings(other)
{
    m_name = name;
}

QString OutputTransformSettings::getColorSpaceName(OtsColorSpace colorSpace)
{
    // Must precede the cast: -15 is no look colour space.
    if (colorSpace == AcesAP0)
        return QStringLiteral("ACES AP0");
    return ClipLookTypeConversions::getColorSpaceText(ClipLookTypes::ColorSpaceType(colorSpace));
}

QString OutputTransformSettings::getGammaName(OtsGamma gamma)
{
    return ClipLookTypeConversions::getGammaSpaceText(ClipLookTypes::GammaCurveType(gamma));
}

void OutputTransformSettings::copy(OutputTransformSettings const* other)
{
    // A null other changes nothing; otherwise the name is copied as well.
    if (other)
        *this = *other;
}

bool OutputTransformSettings::operator==(OutputTransformSettings const& other) const
{
    // The name counts too: equal values under different names are unequal. A new field has to be
    // added here by hand.
    return m_name == other.m_name && m_colorSpace == other.m_colorSpace && m_gamma == other.m_gamma &&
           m_midGreyPercent == other.m_midGreyPercent && m_hdrPeakNits == other.m_hdrPeakNits &&
           m_enabled == other.m_enabled;
}
