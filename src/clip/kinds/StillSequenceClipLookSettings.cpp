#include "clip/kinds/StillSequenceClipLookSettings.h"

#include "effects/PreloadedEffects.h"
#include "effects/ZarnImageEffectStack.h"

#include <QReadLocker>

#include <boost/make_shared.hpp>

using namespace ClipLookTypes;

GammaCurveType noopCurveCopy(GammaCurveType value)
{
    return value;
}
ColorSpaceType noopColorSpaceCopy(ColorSpaceType value)
{
    return value;
}
DetailType noopImageDetailCopy(DetailType value)
{
    return value;
}
OLPFCompensationType noopOLPFCompensationCopy(OLPFCompensationType value)
{
    return value;
}
DenoiseType noopImageDenoiseCopy(DenoiseType value)
{
    return value;
}
ColorVersionType noopImageColorVersionCopy(ColorVersionType value)
{
    return value;
}
RollOffType noopImageRollOffCopy(RollOffType value)
{
    return value;
}
ToneMapType noopImageToneMapCopy(ToneMapType value)
{
    return value;
}
FlashingPixelAdjustmentType noopImageFlashingPixelAdjustmentCopy(FlashingPixelAdjustmentType value)
{
    return value;
}

StillSequenceClipLookSettings::StillSequenceClipLookSettings()
{
    for (float* values : {m_values.lumaCurve, m_values.redCurve, m_values.greenCurve, m_values.blueCurve})
        std::copy(IdentityCurve, IdentityCurve + CurveValueCount, values);
    PreloadedEffects::addTo(*m_stacks.effects(), m_colorVersion.get() == ColorVersionQlm2);
}

StillSequenceClipLookSettings::~StillSequenceClipLookSettings() = default;

boost::shared_ptr<ClipLookSettings> StillSequenceClipLookSettings::copy()
{
    auto look = boost::make_shared<StillSequenceClipLookSettings>();
    // One read hold over every property, so that frame builders on other threads copy one consistent look.
    QReadLocker const hold(lookLock());
    QList<ClipLookProperty::Property*> const source = getProperties();
    QList<ClipLookProperty::Property*> const target = look->getProperties();
    for (int i = 0; i < source.size(); ++i)
        target[i]->setFromVariant(source[i]->getAsVariant());
    // Deep copies replace the preloaded effects of the new look.
    m_stacks.copyInto(look->m_stacks);
    return look;
}

QList<ClipLookProperty::Property*> StillSequenceClipLookSettings::getProperties()
{
    return {&m_name,
            &m_id,
            &m_kelvin,
            &m_tint,
            &m_exposureCompensation,
            &m_gainRed,
            &m_gainGreen,
            &m_gainBlue,
            &m_saturation,
            &m_contrast,
            &m_brightness,
            &m_hlq,
            &m_quarn,
            &m_shadow,
            &m_liftRed,
            &m_liftGreen,
            &m_liftBlue,
            &m_gammaRed,
            &m_gammaGreen,
            &m_gammaBlue,
            &m_lgGainRed,
            &m_lgGainGreen,
            &m_lgGainBlue,
            &m_iso,
            &m_gammaCurve,
            &m_colorSpace,
            &m_imageGammaCurve,
            &m_imageColorSpace,
            &m_pdLogBlackPoint,
            &m_pdLogWhitePoint,
            &m_pdLogGamma,
            &m_lumaCurve,
            &m_redCurve,
            &m_greenCurve,
            &m_blueCurve,
            &m_detail,
            &m_olpfCompensation,
            &m_denoise,
            &m_beb,
            &m_blendlite,
            &m_restrictColorRange,
            &m_colorVersion,
            &m_exposureAdjust,
            &m_rollOff,
            &m_outputToneMap,
            &m_flashingPixelAdjustment,
            &m_slopeRed,
            &m_slopeGreen,
            &m_slopeBlue,
            &m_offsetRed,
            &m_offsetGreen,
            &m_offsetBlue,
            &m_powerRed,
            &m_powerGreen,
            &m_powerBlue,
            &m_saturationCDL,
            &m_creativeLUT};
}

QByteArray StillSequenceClipLookSettings::getKeyForL1Cache() const
{
    return m_stacks.builtIn()->getKey();
}
