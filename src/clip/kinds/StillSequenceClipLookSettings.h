#pragma once

#include "look/ClipLookSettings.h"
#include "look/LookEffectStacks.h"

// Identity conversions of the enumerated properties of a still-sequence look.
ClipLookTypes::GammaCurveType noopCurveCopy(ClipLookTypes::GammaCurveType value);
ClipLookTypes::ColorSpaceType noopColorSpaceCopy(ClipLookTypes::ColorSpaceType value);
ClipLookTypes::DetailType noopImageDetailCopy(ClipLookTypes::DetailType value);
ClipLookTypes::OLPFCompensationType noopOLPFCompensationCopy(ClipLookTypes::OLPFCompensationType value);
ClipLookTypes::DenoiseType noopImageDenoiseCopy(ClipLookTypes::DenoiseType value);
ClipLookTypes::ColorVersionType noopImageColorVersionCopy(ClipLookTypes::ColorVersionType value);
ClipLookTypes::RollOffType noopImageRollOffCopy(ClipLookTypes::RollOffType value);
ClipLookTypes::ToneMapType noopImageToneMapCopy(ClipLookTypes::ToneMapType value);
ClipLookTypes::FlashingPixelAdjustmentType
noopImageFlashingPixelAdjustmentCopy(ClipLookTypes::FlashingPixelAdjustmentType value);

// The look of a still-image sequence. Stills carry no camera metadata: each lockable property's meta value
// is its own value, and every default is a fixed number. Only the three effect stacks make the keys; the
// clip adds the image gamma curve and colour space to its frame key itself.
class StillSequenceClipLookSettings : public ClipLookSettings
{
public:
    StillSequenceClipLookSettings();
    ~StillSequenceClipLookSettings() override;

    boost::shared_ptr<ClipLookSettings> copy() override;
    QList<ClipLookProperty::Property*> getProperties() override;

    FloatProperty& Kelvin() override { return m_kelvin; }
    FloatProperty& Tint() override { return m_tint; }
    FloatProperty& ExposureCompensation() override { return m_exposureCompensation; }
    FloatProperty& GainRed() override { return m_gainRed; }
    FloatProperty& GainGreen() override { return m_gainGreen; }
    FloatProperty& GainBlue() override { return m_gainBlue; }
    FloatProperty& Saturation() override { return m_saturation; }
    FloatProperty& Contrast() override { return m_contrast; }
    FloatProperty& Brightness() override { return m_brightness; }
    FloatProperty& HLQ() override { return m_hlq; }
    FloatProperty& Quarn() override { return m_quarn; }
    FloatProperty& Shadow() override { return m_shadow; }
    FloatProperty& LiftRed() override { return m_liftRed; }
    FloatProperty& LiftGreen() override { return m_liftGreen; }
    FloatProperty& LiftBlue() override { return m_liftBlue; }
    FloatProperty& GammaRed() override { return m_gammaRed; }
    FloatProperty& GammaGreen() override { return m_gammaGreen; }
    FloatProperty& GammaBlue() override { return m_gammaBlue; }
    FloatProperty& LGGainRed() override { return m_lgGainRed; }
    FloatProperty& LGGainGreen() override { return m_lgGainGreen; }
    FloatProperty& LGGainBlue() override { return m_lgGainBlue; }
    ClipLookProperty::ISOProperty& ISO() override { return m_iso; }
    EnumProperty<ClipLookTypes::GammaCurveType>& GammaCurve() override { return m_gammaCurve; }
    EnumProperty<ClipLookTypes::ColorSpaceType>& ColorSpace() override { return m_colorSpace; }
    EnumProperty<ClipLookTypes::GammaCurveType>& ImageGammaCurve() override { return m_imageGammaCurve; }
    EnumProperty<ClipLookTypes::ColorSpaceType>& ImageColorSpace() override { return m_imageColorSpace; }
    ClipLookProperty::PrimitiveProperty<unsigned long>& PDLogBlackPoint() override
    {
        return m_pdLogBlackPoint;
    }
    ClipLookProperty::PrimitiveProperty<unsigned long>& PDLogWhitePoint() override
    {
        return m_pdLogWhitePoint;
    }
    FloatProperty& PDLogGamma() override { return m_pdLogGamma; }
    ClipLookProperty::CurveProperty& LumaCurve() override { return m_lumaCurve; }
    ClipLookProperty::CurveProperty& RedCurve() override { return m_redCurve; }
    ClipLookProperty::CurveProperty& GreenCurve() override { return m_greenCurve; }
    ClipLookProperty::CurveProperty& BlueCurve() override { return m_blueCurve; }
    EnumProperty<ClipLookTypes::DetailType>& Detail() override { return m_detail; }
    EnumProperty<ClipLookTypes::OLPFCompensationType>& OLPFCompensation() override
    {
        return m_olpfCompensation;
    }
    EnumProperty<ClipLookTypes::DenoiseType>& Denoise() override { return m_denoise; }
    BoolProperty& BEB() override { return m_beb; }
    BoolProperty& Blendlite() override { return m_blendlite; }
    BoolProperty& RestrictColorRange() override { return m_restrictColorRange; }
    TextProperty& Name() override { return m_name; }
    TextProperty& Id() override { return m_id; }
    EnumProperty<ClipLookTypes::ColorVersionType>& ColorVersion() override { return m_colorVersion; }
    FloatProperty& ExposureAdjust() override { return m_exposureAdjust; }
    EnumProperty<ClipLookTypes::RollOffType>& RollOff() override { return m_rollOff; }
    EnumProperty<ClipLookTypes::ToneMapType>& OutputToneMap() override { return m_outputToneMap; }
    EnumProperty<ClipLookTypes::FlashingPixelAdjustmentType>& FlashingPixelAdjustment() override
    {
        return m_flashingPixelAdjustment;
    }
    FloatProperty& SlopeRed() override { return m_slopeRed; }
    FloatProperty& SlopeGreen() override { return m_slopeGreen; }
    FloatProperty& SlopeBlue() override { return m_slopeBlue; }
    FloatProperty& OffsetRed() override { return m_offsetRed; }
    FloatProperty& OffsetGreen() override { return m_offsetGreen; }
    FloatProperty& OffsetBlue() override { return m_offsetBlue; }
    FloatProperty& PowerRed() override { return m_powerRed; }
    FloatProperty& PowerGreen() override { return m_powerGreen; }
    FloatProperty& PowerBlue() override { return m_powerBlue; }
    FloatProperty& SaturationCDL() override { return m_saturationCDL; }
    ClipLookProperty::PrimitiveProperty<void*>& CreativeLUT() override { return m_creativeLUT; }
    BoolProperty& EnableCreativeLUT() override { return m_enableCreativeLUT; }
    TextProperty& CreativeLutPath() override { return m_creativeLutPath; }

    boost::shared_ptr<ZarnImageEffectStack> getEffectStack() const override { return m_stacks.effects(); }
    boost::shared_ptr<ZarnImageEffectStack> getBuiltInEffectStack() const override
    {
        return m_stacks.builtIn();
    }
    boost::shared_ptr<ZarnImageEffectStack> getBuiltInPostEffectStack() const override
    {
        return m_stacks.builtInPost();
    }
    QByteArray getKeyUpTo(ZarnImageEffect::AvailableEffects kind) const override
    {
        return m_stacks.keyUpTo(kind);
    }
    QByteArray getKey() const override { return m_stacks.key(); }
    QByteArray getKeyForL1Cache() const override;
    BoolProperty& Qlm2Advanced() override { return m_qlm2Advanced; }
    BoolProperty& CdlEnabled() override { return m_cdlEnabled; }
    // A still is not developed: its graph applies every effect of its stack, whatever the colour version.
    bool effectsKeepToQlm2() override { return false; }

    virtual float BrightnessMin() { return -10.0f; }
    virtual float BrightnessMax() { return 10.0f; }
    // Replace the look's reference to a stack; callers do so only while no other thread reads it.
    virtual void setEffectStack(boost::shared_ptr<ZarnImageEffectStack> const& stack)
    {
        m_stacks.setEffects(stack);
    }
    virtual void setBuiltInEffectStack(boost::shared_ptr<ZarnImageEffectStack> const& stack)
    {
        m_stacks.setBuiltIn(stack);
    }
    virtual void setBuiltInPostEffectStack(boost::shared_ptr<ZarnImageEffectStack> const& stack)
    {
        m_stacks.setBuiltInPost(stack);
    }

private:
    // The storage of every lockable property.
    struct Values
    {
        float kelvin = 5600, tint = 0, exposureCompensation = 0, gainRed = 1, gainGreen = 1, gainBlue = 1;
        float saturation = 1, contrast = 0, brightness = 0, hlq = 0, quarn = 0, shadow = 0;
        float liftRed = 0, liftGreen = 0, liftBlue = 0, gammaRed = 1, gammaGreen = 1, gammaBlue = 1;
        float lgGainRed = 1, lgGainGreen = 1, lgGainBlue = 1;
        unsigned long iso = 320;
        ClipLookTypes::GammaCurveType gammaCurve = ClipLookTypes::GammaRec709;
        ClipLookTypes::ColorSpaceType colorSpace = ClipLookTypes::ColorSpaceRec709;
        ClipLookTypes::GammaCurveType imageGammaCurve = ClipLookTypes::GammaRec709;
        ClipLookTypes::ColorSpaceType imageColorSpace = ClipLookTypes::ColorSpaceRec709;
        unsigned long pdLogBlackPoint = 95, pdLogWhitePoint = 685;
        float lumaCurve[ClipLookTypes::CurveValueCount] = {};
        float redCurve[ClipLookTypes::CurveValueCount] = {};
        float greenCurve[ClipLookTypes::CurveValueCount] = {};
        float blueCurve[ClipLookTypes::CurveValueCount] = {};
        ClipLookTypes::DetailType detail = ClipLookTypes::DetailHigh;
        ClipLookTypes::OLPFCompensationType olpfCompensation = ClipLookTypes::OLPFCompensationOff;
        ClipLookTypes::DenoiseType denoise = ClipLookTypes::DenoiseOff;
        bool beb = false;
        ClipLookTypes::ColorVersionType colorVersion = ClipLookTypes::ColorVersionQlm2;
        float exposureAdjust = 0;
        ClipLookTypes::RollOffType rollOff = ClipLookTypes::RollOffNone;
        ClipLookTypes::ToneMapType outputToneMap = ClipLookTypes::ToneMapNone;
        ClipLookTypes::FlashingPixelAdjustmentType flashingPixelAdjustment =
            ClipLookTypes::FlashingPixelAdjustmentOff;
        float slopeRed = 1, slopeGreen = 1, slopeBlue = 1, offsetRed = 0, offsetGreen = 0, offsetBlue = 0;
        float powerRed = 1, powerGreen = 1, powerBlue = 1, saturationCDL = 1;
        void* creativeLUT = nullptr;
        bool enableCreativeLUT = false;
    };

    using Float = ClipLookProperty::LockablePrimitiveProperty<float>;
    using Unsigned = ClipLookProperty::LockablePrimitiveProperty<unsigned long>;
    using Curve = ClipLookProperty::LockableCurveProperty;
    template <typename E> using Enum = ClipLookProperty::LockableEnumProperty<E, E>;
    using Bool = ClipLookProperty::SimpleCorePrimitiveProperty<bool>;
    using Text = ClipLookProperty::SimpleBarePrimitiveProperty<QString>;

    Float lockableFloat(float& value, float minimum, float maximum, float defaultValue, char const* name)
    {
        return Float(&value, minimum, maximum, defaultValue, &value, ShortString(name), lookLock());
    }
    Curve curve(float* values, char const* name)
    {
        return Curve(values, values, ClipLookTypes::CurveValueCount, ShortString(name), lookLock());
    }
    template <typename E>
    Enum<E> enumeration(E& value, E defaultValue, E minimum, E maximum, E (*noop)(E), char const* name)
    {
        return Enum<E>(&value, &value, defaultValue, minimum, maximum, noop, noop, ShortString(name),
                       lookLock());
    }
    static Bool simpleBool(char const* name, bool value)
    {
        return Bool(ShortString(name), value, value, value);
    }

    Values m_values;
    Float m_kelvin = lockableFloat(m_values.kelvin, 1800, 9400, 5600, "Kelvin");
    Float m_tint = lockableFloat(m_values.tint, -100, 100, 0, "Tint");
    Float m_exposureCompensation =
        lockableFloat(m_values.exposureCompensation, -7, 7, 0, "ExposureCompensation");
    Float m_gainRed = lockableFloat(m_values.gainRed, 0, 2, 1, "GainRed");
    Float m_gainGreen = lockableFloat(m_values.gainGreen, 0, 2, 1, "GainGreen");
    Float m_gainBlue = lockableFloat(m_values.gainBlue, 0, 2, 1, "GainBlue");
    Float m_saturation = lockableFloat(m_values.saturation, 0, 2, 1, "Saturation");
    Float m_contrast = lockableFloat(m_values.contrast, -1, 1, 0, "Contrast");
    Float m_brightness =
        lockableFloat(m_values.brightness, BrightnessMin(), BrightnessMax(), 0, "Brightness");
    Float m_hlq = lockableFloat(m_values.hlq, 0, 1, 0, "HLQ");
    Float m_quarn = lockableFloat(m_values.quarn, -8, 8, 0, "Quarn");
    Float m_shadow = lockableFloat(m_values.shadow, -2, 2, 0, "Shadow");
    Float m_liftRed = lockableFloat(m_values.liftRed, -1, 1, 0, "LiftRed");
    Float m_liftGreen = lockableFloat(m_values.liftGreen, -1, 1, 0, "LiftGreen");
    Float m_liftBlue = lockableFloat(m_values.liftBlue, -1, 1, 0, "LiftBlue");
    Float m_gammaRed = lockableFloat(m_values.gammaRed, 0, 4, 1, "GammaRed");
    Float m_gammaGreen = lockableFloat(m_values.gammaGreen, 0, 4, 1, "GammaGreen");
    Float m_gammaBlue = lockableFloat(m_values.gammaBlue, 0, 4, 1, "GammaBlue");
    Float m_lgGainRed = lockableFloat(m_values.lgGainRed, 0, 2, 1, "LGGainRed");
    Float m_lgGainGreen = lockableFloat(m_values.lgGainGreen, 0, 2, 1, "LGGainGreen");
    Float m_lgGainBlue = lockableFloat(m_values.lgGainBlue, 0, 2, 1, "LGGainBlue");
    // The only ISO offered is the current one.
    ClipLookProperty::LockableISOPredicateProperty m_iso{
        [] { return true; }, &m_values.iso, &m_values.iso, 320ul, &m_values.iso, 1, lookLock()};
    Enum<ClipLookTypes::GammaCurveType> m_gammaCurve =
        enumeration(m_values.gammaCurve, ClipLookTypes::GammaRec709, ClipLookTypes::GammaLinear,
                    ClipLookTypes::GammaZarnGamma2, &noopCurveCopy, "GammaCurve");
    Enum<ClipLookTypes::ColorSpaceType> m_colorSpace =
        enumeration(m_values.colorSpace, ClipLookTypes::ColorSpaceRec709, ClipLookTypes::ColorSpaceCameraRGB,
                    ClipLookTypes::ColorSpaceSRGB, &noopColorSpaceCopy, "ColorSpace");
    Enum<ClipLookTypes::GammaCurveType> m_imageGammaCurve =
        enumeration(m_values.imageGammaCurve, ClipLookTypes::GammaRec709, ClipLookTypes::GammaLinear,
                    ClipLookTypes::GammaZarnGamma2, &noopCurveCopy, "ImageGammaCurve");
    Enum<ClipLookTypes::ColorSpaceType> m_imageColorSpace = enumeration(
        m_values.imageColorSpace, ClipLookTypes::ColorSpaceRec709, ClipLookTypes::ColorSpaceCameraRGB,
        ClipLookTypes::ColorSpaceSRGB, &noopColorSpaceCopy, "ImageColorSpace");
    Unsigned m_pdLogBlackPoint{&m_values.pdLogBlackPoint,      0,         511, 95, &m_values.pdLogBlackPoint,
                               ShortString("PDLogBlackPoint"), lookLock()};
    Unsigned m_pdLogWhitePoint{
        &m_values.pdLogWhitePoint,      512,       1023, 685, &m_values.pdLogWhitePoint,
        ShortString("PDLogWhitePoint"), lookLock()};
    ClipLookProperty::SimplePrimitiveProperty<float> m_pdLogGamma{
        ShortString("PDLogGamma"), 0.6f, 0.0f, 2.2f, 0.6f, 0.6f};
    Curve m_lumaCurve = curve(m_values.lumaCurve, "UserCurve");
    Curve m_redCurve = curve(m_values.redCurve, "RedCurve");
    Curve m_greenCurve = curve(m_values.greenCurve, "GreenCurve");
    Curve m_blueCurve = curve(m_values.blueCurve, "BlueCurve");
    Enum<ClipLookTypes::DetailType> m_detail =
        enumeration(m_values.detail, ClipLookTypes::DetailHigh, ClipLookTypes::DetailLow,
                    ClipLookTypes::DetailHigh, &noopImageDetailCopy, "Detail");
    Enum<ClipLookTypes::OLPFCompensationType> m_olpfCompensation = enumeration(
        m_values.olpfCompensation, ClipLookTypes::OLPFCompensationOff, ClipLookTypes::OLPFCompensationOff,
        ClipLookTypes::OLPFCompensationHigh, &noopOLPFCompensationCopy, "OLPFCompensation");
    Enum<ClipLookTypes::DenoiseType> m_denoise =
        enumeration(m_values.denoise, ClipLookTypes::DenoiseOff, ClipLookTypes::DenoiseOff,
                    ClipLookTypes::DenoiseType(6), &noopImageDenoiseCopy, "Denoise");
    Bool m_beb = simpleBool("B.E.B.", m_values.beb);
    Text m_name{ShortString("Name")};
    Text m_id{ShortString("Id")};
    Bool m_blendlite = simpleBool("Blendlite", false);
    Bool m_restrictColorRange = simpleBool("RestrictedColorRange", false);
    LookEffectStacks m_stacks;
    Enum<ClipLookTypes::ColorVersionType> m_colorVersion = enumeration(
        m_values.colorVersion, ClipLookTypes::ColorVersionQlm2, ClipLookTypes::ColorVersionType(1),
        ClipLookTypes::ColorVersionQlm2, &noopImageColorVersionCopy, "ColorVersion");
    Float m_exposureAdjust = lockableFloat(m_values.exposureAdjust, -7, 7, 0, "ExposureAdjust");
    Enum<ClipLookTypes::RollOffType> m_rollOff =
        enumeration(m_values.rollOff, ClipLookTypes::RollOffNone, ClipLookTypes::RollOffNone,
                    ClipLookTypes::RollOffType(3), &noopImageRollOffCopy, "RollOff");
    // Lowest 3 and highest 2, as stored files and panels know them.
    Enum<ClipLookTypes::ToneMapType> m_outputToneMap =
        enumeration(m_values.outputToneMap, ClipLookTypes::ToneMapNone, ClipLookTypes::ToneMapNone,
                    ClipLookTypes::ToneMapType(2), &noopImageToneMapCopy, "OutputToneMap");
    Enum<ClipLookTypes::FlashingPixelAdjustmentType> m_flashingPixelAdjustment =
        enumeration(m_values.flashingPixelAdjustment, ClipLookTypes::FlashingPixelAdjustmentOff,
                    ClipLookTypes::FlashingPixelAdjustmentOff, ClipLookTypes::FlashingPixelAdjustmentType(3),
                    &noopImageFlashingPixelAdjustmentCopy, "FlashingPixelAdjustment");
    Float m_slopeRed = lockableFloat(m_values.slopeRed, 0, 2, 1, "SlopeRed");
    Float m_slopeGreen = lockableFloat(m_values.slopeGreen, 0, 2, 1, "SlopeGreen");
    Float m_slopeBlue = lockableFloat(m_values.slopeBlue, 0, 2, 1, "SlopeBlue");
    Float m_offsetRed = lockableFloat(m_values.offsetRed, -1, 1, 0, "OffsetRed");
    Float m_offsetGreen = lockableFloat(m_values.offsetGreen, -1, 1, 0, "OffsetGreen");
    Float m_offsetBlue = lockableFloat(m_values.offsetBlue, -1, 1, 0, "OffsetBlue");
    Float m_powerRed = lockableFloat(m_values.powerRed, 0, 4, 1, "PowerRed");
    Float m_powerGreen = lockableFloat(m_values.powerGreen, 0, 4, 1, "PowerGreen");
    Float m_powerBlue = lockableFloat(m_values.powerBlue, 0, 4, 1, "PowerBlue");
    Float m_saturationCDL = lockableFloat(m_values.saturationCDL, 0, 2, 1, "Saturation");
    ClipLookProperty::LockablePrimitiveProperty<void*> m_creativeLUT{
        &m_values.creativeLUT,      nullptr,   nullptr, nullptr, &m_values.creativeLUT,
        ShortString("CreativeLUT"), lookLock()};
    Bool m_enableCreativeLUT = simpleBool("EnableCreativeLUT", m_values.enableCreativeLUT);
    Text m_creativeLutPath{ShortString("CreativeLutPath")};
    Bool m_qlm2Advanced = simpleBool("Bypass QLM2 Output Transforms", false);
    Bool m_cdlEnabled = simpleBool("Cdl Enable", false);
};
