/*
 * Stores a whole look in plain members, with no settings block behind them. The property classes
 * and the two static helpers wrap starting values with their limits, and the default member
 * initialisers build the properties in declaration order. The effect stacks live apart from the
 * properties in m_stacks, which answers the stack getters and the keys. A changed property
 * therefore leaves the keys as they were, while a changed stack can alter them.
 */
#pragma once

#include "look/ClipLookSettings.h"
#include "look/LookEffectStacks.h"

// A complete look without a raw decoder: every property holds its own value with fixed defaults and limits.
// Clips without decoder settings, the placeholder clip and the grading controller without a clip use it.
// Its properties take part in no key; the look lock is not used.
class DummyClipLookSettings : public ClipLookSettings
{
public:
    template <typename E>
    class SimpleEnumProperty
        : public ClipLookProperty::SimplePrimitiveProperty<E, ClipLookProperty::EnumPrimitiveProperty<E>>
    {
    public:
        // The starting value is passed three times, the last two in the places behind the limits.
        // For m_detail that gives DetailHigh, 0, 2, DetailHigh, DetailHigh, so the three agree and
        // the caller states the value once.
        SimpleEnumProperty(ShortString const& name, E value, E minimum, E maximum)
            : ClipLookProperty::SimplePrimitiveProperty<E, ClipLookProperty::EnumPrimitiveProperty<E>>(
                  name, value, minimum, maximum, value, value)
        {
        }
    };

    // Offers the list of ISO steps, with 800 as its value; 800 is itself in that list, at index
    // 11.
    class DummyISOProperty
        : public ClipLookProperty::SimpleCoreValue<unsigned long, ClipLookProperty::ISOProperty>
    {
    public:
        DummyISOProperty() : SimpleCoreValue(ShortString("ISO"), 800, 800, 800) {}

        unsigned long const* getList() const override;
        // Must equal the length of IsoList in the source file: the list carries no terminator, so
        // a reader that walks getList() has no other end mark.
        int getListCount() const override { return 16; }
    };

    // A curve over ten floats and a lock of its own; it starts as, and goes back to, the identity curve.
    class DummyCurveProperty : public ClipLookProperty::LockableCurveProperty
    {
    public:
        explicit DummyCurveProperty(ShortString const& name);

    private:
        // The base works on this array through the pointer given in the constructor, so the array
        // has to stay at its address as long as the property is used. The lock beside it rules out
        // copying the property, which would leave a second base pointing at the first array.
        float m_values[ClipLookTypes::CurveValueCount];
        // Mutable so that const readers can take it too.
        mutable QReadWriteLock m_lock;
    };

    DummyClipLookSettings();

    boost::shared_ptr<ClipLookSettings> copy() override;
    QList<ClipLookProperty::Property*> getProperties() override;

    CLIP_LOOK_SETTINGS_ACCESSORS(CLIP_LOOK_SETTINGS_OVERRIDE)

    boost::shared_ptr<ZarnImageEffectStack> getEffectStack() const override { return m_stacks.effects(); }
    boost::shared_ptr<ZarnImageEffectStack> getBuiltInEffectStack() const override
    {
        return m_stacks.builtIn();
    }
    boost::shared_ptr<ZarnImageEffectStack> getBuiltInPostEffectStack() const override
    {
        return m_stacks.builtInPost();
    }
    // Only the stacks make the keys.
    QByteArray getKeyUpTo(ZarnImageEffect::AvailableEffects kind) const override
    {
        return m_stacks.keyUpTo(kind);
    }
    QByteArray getKey() const override { return m_stacks.key(); }
    QByteArray getKeyForL1Cache() const override;

    // m_brightness reads both limits while this class is being built. A virtual call made then
    // resolves to this class, so an override in a derived class does not change the range of -10
    // to 10 that the property gets.
    virtual float BrightnessMin() { return -10.0f; }
    virtual float BrightnessMax() { return 10.0f; }
    // Adds no preloaded effects to the stack passed in; the constructor puts those only into the
    // stack a new look starts with.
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
    using Float = ClipLookProperty::SimplePrimitiveProperty<float>;
    using Bool = ClipLookProperty::SimpleCorePrimitiveProperty<bool>;
    using Text = ClipLookProperty::SimpleBarePrimitiveProperty<QString>;

    // Repeats the starting value behind the limits, as the enum property does: Kelvin becomes
    // 5600, 1800, 9400, 5600, 5600. The result initialises the member directly, without a copy of
    // the property.
    static Float floatProperty(char const* name, float value, float minimum, float maximum)
    {
        return Float(ShortString(name), value, minimum, maximum, value, value);
    }
    // A flag has no limits to pass; its one starting value fills all three places.
    static Bool boolProperty(char const* name, bool value)
    {
        return Bool(ShortString(name), value, value, value);
    }

    Float m_kelvin = floatProperty("Kelvin", 5600, 1800, 9400);
    Float m_tint = floatProperty("Tint", 0, -100, 100);
    Float m_exposureCompensation = floatProperty("ExposureCompensation", 0, -7, 7);
    Float m_gainRed = floatProperty("GainRed", 1, 0, 2);
    Float m_gainGreen = floatProperty("GainGreen", 1, 0, 2);
    Float m_gainBlue = floatProperty("GainBlue", 1, 0, 2);
    Float m_saturation = floatProperty("Saturation", 1, 0, 2);
    Float m_contrast = floatProperty("Contrast", 0, -1, 1);
    Float m_brightness = floatProperty("Brightness", 0, BrightnessMin(), BrightnessMax());
    Float m_hlq = floatProperty("HLQ", 0, 0, 1);
    Float m_quarn = floatProperty("Quarn", 0, -8, 8);
    Float m_shadow = floatProperty("Shadow", 0, -2, 2);
    Float m_liftRed = floatProperty("LiftRed", 0, -1, 1);
    Float m_liftGreen = floatProperty("LiftGreen", 0, -1, 1);
    Float m_liftBlue = floatProperty("LiftBlue", 0, -1, 1);
    Float m_gammaRed = floatProperty("GammaRed", 1, 0, 4);
    Float m_gammaGreen = floatProperty("GammaGreen", 1, 0, 4);
    Float m_gammaBlue = floatProperty("GammaBlue", 1, 0, 4);
    Float m_lgGainRed = floatProperty("LGGainRed", 1, 0, 2);
    Float m_lgGainGreen = floatProperty("LGGainGreen", 1, 0, 2);
    Float m_lgGainBlue = floatProperty("LGGainBlue", 1, 0, 2);
    DummyISOProperty m_iso;
    // The limits are plain numbers, not a list of valid curves. The curve map in
    // K7QClipLookConversions has no entry for 9 to 107, for example, although they lie between 0
    // and 110.
    SimpleEnumProperty<ClipLookTypes::GammaCurveType> m_gammaCurve{
        "GammaCurve", ClipLookTypes::GammaZarnGamma, ClipLookTypes::GammaCurveType(0),
        ClipLookTypes::GammaCurveType(110)};
    SimpleEnumProperty<ClipLookTypes::ColorSpaceType> m_colorSpace{
        "ColorSpace", ClipLookTypes::ColorSpaceZarnColor, ClipLookTypes::ColorSpaceType(0),
        ClipLookTypes::ColorSpaceType(4)};
    SimpleEnumProperty<ClipLookTypes::GammaCurveType> m_imageGammaCurve{
        "GammaCurve", ClipLookTypes::GammaZarnGamma, ClipLookTypes::GammaCurveType(0),
        ClipLookTypes::GammaCurveType(110)};
    SimpleEnumProperty<ClipLookTypes::ColorSpaceType> m_imageColorSpace{
        "ColorSpace", ClipLookTypes::ColorSpaceZarnColor, ClipLookTypes::ColorSpaceType(0),
        ClipLookTypes::ColorSpaceType(4)};
    // Black ends at 511 and white begins at 512, so white stays above black as long as both keep
    // to their limits.
    ClipLookProperty::SimplePrimitiveProperty<unsigned long> m_pdLogBlackPoint{
        "PDLogBlackPoint", 95, 0, 511, 95, 95};
    ClipLookProperty::SimplePrimitiveProperty<unsigned long> m_pdLogWhitePoint{
        "PDLogWhitePoint", 685, 512, 1023, 685, 685};
    Float m_pdLogGamma = floatProperty("PDLogGamma", 0.6f, 0, 2.2f);
    DummyCurveProperty m_lumaCurve{"UserCurve"};
    DummyCurveProperty m_redCurve{"RedCurve"};
    DummyCurveProperty m_greenCurve{"GreenCurve"};
    DummyCurveProperty m_blueCurve{"BlueCurve"};
    SimpleEnumProperty<ClipLookTypes::DetailType> m_detail{
        "Detail", ClipLookTypes::DetailHigh, ClipLookTypes::DetailType(0), ClipLookTypes::DetailType(2)};
    SimpleEnumProperty<ClipLookTypes::OLPFCompensationType> m_olpfCompensation{
        "OLPFCompensation", ClipLookTypes::OLPFCompensationOff, ClipLookTypes::OLPFCompensationType(0),
        ClipLookTypes::OLPFCompensationType(3)};
    SimpleEnumProperty<ClipLookTypes::DenoiseType> m_denoise{
        "Denoise", ClipLookTypes::DenoiseOff, ClipLookTypes::DenoiseType(0), ClipLookTypes::DenoiseType(6)};
    Bool m_beb = boolProperty("B.E.B.", false);
    Text m_name{"Name"};
    Text m_id{"Id"};
    Bool m_blendlite = boolProperty("Blendlite", false);
    Bool m_restrictColorRange = boolProperty("RestrictedColorRange", false);
    // Declared before m_colorVersion, on which the preloaded effects depend; the constructor fills
    // the stack in its body, when both members exist.
    LookEffectStacks m_stacks;
    SimpleEnumProperty<ClipLookTypes::ColorVersionType> m_colorVersion{
        "ColorVersion", ClipLookTypes::ColorVersionQlm2, ClipLookTypes::ColorVersionType(1),
        ClipLookTypes::ColorVersionType(3)};
    Float m_exposureAdjust = floatProperty("ExposureAdjust", 0, -7, 7);
    SimpleEnumProperty<ClipLookTypes::RollOffType> m_rollOff{
        "RollOff", ClipLookTypes::RollOffNone, ClipLookTypes::RollOffType(0), ClipLookTypes::RollOffType(3)};
    // Minimum 3 and maximum 2, as stored files and panels know it.
    SimpleEnumProperty<ClipLookTypes::ToneMapType> m_outputToneMap{
        "OutputToneMap", ClipLookTypes::ToneMapNone, ClipLookTypes::ToneMapType(3),
        ClipLookTypes::ToneMapType(2)};
    SimpleEnumProperty<ClipLookTypes::FlashingPixelAdjustmentType> m_flashingPixelAdjustment{
        "FlashingPixelAdjustment", ClipLookTypes::FlashingPixelAdjustmentOff,
        ClipLookTypes::FlashingPixelAdjustmentType(0), ClipLookTypes::FlashingPixelAdjustmentType(3)};
    Float m_slopeRed = floatProperty("SlopeRed", 1, 0, 2);
    Float m_slopeGreen = floatProperty("SlopeGreen", 1, 0, 2);
    Float m_slopeBlue = floatProperty("SlopeBlue", 1, 0, 2);
    Float m_offsetRed = floatProperty("OffsetRed", 0, -1, 1);
    Float m_offsetGreen = floatProperty("OffsetGreen", 0, -1, 1);
    Float m_offsetBlue = floatProperty("OffsetBlue", 0, -1, 1);
    Float m_powerRed = floatProperty("PowerRed", 1, 0, 4);
    Float m_powerGreen = floatProperty("PowerGreen", 1, 0, 4);
    Float m_powerBlue = floatProperty("PowerBlue", 1, 0, 4);
    Float m_saturationCDL = floatProperty("Saturation", 1, 0, 2);
    // An opaque handle that starts null. getProperties() lists it last, so copy() hands it to the
    // new look with the other values; no method of this class loads or frees a table.
    ClipLookProperty::SimplePrimitiveProperty<void*> m_creativeLUT{"CreativeLUT", nullptr, nullptr,
                                                                   nullptr,       nullptr, nullptr};
    // On from the start, unlike the switch in K7QClipLookSettings, whose default is off.
    Bool m_enableCreativeLUT = boolProperty("Enable 3D LUT", true);
    Text m_creativeLutPath{"CreativeLutPath"};
    Bool m_qlm2Advanced = boolProperty("Bypass QLM2 Output Transforms", false);
    Bool m_cdlEnabled = boolProperty("CDL Enable", false);
};
