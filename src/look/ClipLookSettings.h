#pragma once

#include "effects/ZarnImageEffect.h"
#include "look/ClipLookProperty.h"

#include <QByteArray>
#include <QList>
#include <QReadWriteLock>

#include <boost/shared_ptr.hpp>

class ZarnImageEffectStack;

// The complete set of grading parameters of one clip, read and edited through its properties, with the
// three effect stacks and the cache keys of what it renders. A look bound to a settings block guards the
// block with the look lock; a thread that holds it for reading may take it for reading again.
class ClipLookSettings
{
public:
    ClipLookSettings() : m_lookLock(QReadWriteLock::Recursive) {}
    virtual ~ClipLookSettings() = default;
    ClipLookSettings(ClipLookSettings const&) = delete;
    ClipLookSettings& operator=(ClipLookSettings const&) = delete;

    virtual boost::shared_ptr<ClipLookSettings> copy() = 0;
    virtual QList<ClipLookProperty::Property*> getProperties() = 0;

    using FloatProperty = ClipLookProperty::PrimitiveProperty<float>;
    using BoolProperty = ClipLookProperty::CorePrimitiveProperty<bool>;
    using TextProperty = ClipLookProperty::BarePrimitiveProperty<QString>;
    template <typename E> using EnumProperty = ClipLookProperty::EnumPrimitiveProperty<E>;

    virtual FloatProperty& Kelvin() = 0;
    virtual FloatProperty& Tint() = 0;
    virtual FloatProperty& ExposureCompensation() = 0;
    virtual FloatProperty& GainRed() = 0;
    virtual FloatProperty& GainGreen() = 0;
    virtual FloatProperty& GainBlue() = 0;
    virtual FloatProperty& Saturation() = 0;
    virtual FloatProperty& Contrast() = 0;
    virtual FloatProperty& Brightness() = 0;
    virtual FloatProperty& HLQ() = 0;
    virtual FloatProperty& Quarn() = 0;
    virtual FloatProperty& Shadow() = 0;
    virtual FloatProperty& LiftRed() = 0;
    virtual FloatProperty& LiftGreen() = 0;
    virtual FloatProperty& LiftBlue() = 0;
    virtual FloatProperty& GammaRed() = 0;
    virtual FloatProperty& GammaGreen() = 0;
    virtual FloatProperty& GammaBlue() = 0;
    virtual FloatProperty& LGGainRed() = 0;
    virtual FloatProperty& LGGainGreen() = 0;
    virtual FloatProperty& LGGainBlue() = 0;
    virtual ClipLookProperty::ISOProperty& ISO() = 0;
    virtual EnumProperty<ClipLookTypes::GammaCurveType>& GammaCurve() = 0;
    virtual EnumProperty<ClipLookTypes::ColorSpaceType>& ColorSpace() = 0;
    virtual EnumProperty<ClipLookTypes::GammaCurveType>& ImageGammaCurve() = 0;
    virtual EnumProperty<ClipLookTypes::ColorSpaceType>& ImageColorSpace() = 0;
    virtual ClipLookProperty::PrimitiveProperty<unsigned long>& PDLogBlackPoint() = 0;
    virtual ClipLookProperty::PrimitiveProperty<unsigned long>& PDLogWhitePoint() = 0;
    virtual FloatProperty& PDLogGamma() = 0;
    virtual ClipLookProperty::CurveProperty& LumaCurve() = 0;
    virtual ClipLookProperty::CurveProperty& RedCurve() = 0;
    virtual ClipLookProperty::CurveProperty& GreenCurve() = 0;
    virtual ClipLookProperty::CurveProperty& BlueCurve() = 0;
    virtual EnumProperty<ClipLookTypes::DetailType>& Detail() = 0;
    virtual EnumProperty<ClipLookTypes::OLPFCompensationType>& OLPFCompensation() = 0;
    virtual EnumProperty<ClipLookTypes::DenoiseType>& Denoise() = 0;
    virtual BoolProperty& BEB() = 0;
    virtual BoolProperty& Blendlite() = 0;
    virtual BoolProperty& RestrictColorRange() = 0;
    virtual TextProperty& Name() = 0;
    virtual TextProperty& Id() = 0;
    virtual EnumProperty<ClipLookTypes::ColorVersionType>& ColorVersion() = 0;
    virtual FloatProperty& ExposureAdjust() = 0;
    virtual EnumProperty<ClipLookTypes::RollOffType>& RollOff() = 0;
    virtual EnumProperty<ClipLookTypes::ToneMapType>& OutputToneMap() = 0;
    virtual EnumProperty<ClipLookTypes::FlashingPixelAdjustmentType>& FlashingPixelAdjustment() = 0;
    virtual FloatProperty& SlopeRed() = 0;
    virtual FloatProperty& SlopeGreen() = 0;
    virtual FloatProperty& SlopeBlue() = 0;
    virtual FloatProperty& OffsetRed() = 0;
    virtual FloatProperty& OffsetGreen() = 0;
    virtual FloatProperty& OffsetBlue() = 0;
    virtual FloatProperty& PowerRed() = 0;
    virtual FloatProperty& PowerGreen() = 0;
    virtual FloatProperty& PowerBlue() = 0;
    virtual FloatProperty& SaturationCDL() = 0;
    // The loaded creative 3D LUT handle.
    virtual ClipLookProperty::PrimitiveProperty<void*>& CreativeLUT() = 0;
    virtual BoolProperty& EnableCreativeLUT() = 0;
    virtual TextProperty& CreativeLutPath() = 0;
    virtual boost::shared_ptr<ZarnImageEffectStack> getEffectStack() const = 0;
    virtual boost::shared_ptr<ZarnImageEffectStack> getBuiltInEffectStack() const = 0;
    virtual boost::shared_ptr<ZarnImageEffectStack> getBuiltInPostEffectStack() const = 0;
    virtual QByteArray getKeyUpTo(ZarnImageEffect::AvailableEffects kind) const = 0;
    virtual QByteArray getKey() const = 0;
    virtual QByteArray getKeyForL1Cache() const = 0;
    virtual QString getCreativeLutPath() { return QString(); }
    virtual bool getCreativeLutEnabled() { return false; }
    virtual BoolProperty& Qlm2Advanced() = 0;
    virtual BoolProperty& CdlEnabled() = 0;

protected:
    QReadWriteLock* lookLock() const { return &m_lookLock; }
    // What every look lists of its properties, in order: name, id and the controls up to the output tone
    // map; then the CDL slopes, offsets, powers and saturation. Each look adds its own around them.
    QList<ClipLookProperty::Property*> commonHead();
    QList<ClipLookProperty::Property*> commonCdl();

private:
    mutable QReadWriteLock m_lookLock;
};

using ClipLookSettingsPtr = boost::shared_ptr<ClipLookSettings>;
