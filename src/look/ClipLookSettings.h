/*
 * Defines the abstract interface of a look from one macro table. The table is expanded here into
 * pure virtual accessors, and concrete looks expand it again into overrides that return their own
 * members. Code that knows only the base thus reaches each parameter as a reference to the live
 * property, not as a copy of its value. A new row in the table obliges every concrete look to hold
 * a matching member. The base stores no parameters; its one data member is the lock that derived
 * looks reach through lookLock().
 */
#pragma once

#include "effects/ZarnImageEffect.h"
#include "look/ClipLookProperty.h"

#include <QByteArray>
#include <QList>
#include <QReadWriteLock>

#include <utility>

#include <boost/shared_ptr.hpp>

// A forward declaration is enough because this header only names the stack inside shared pointers
// returned by pure virtual methods. Code that calls into a stack, as renderedEffects() does, must
// include the full header.
class ZarnImageEffectStack;

// Every property accessor of a look: its type, its name and the member that holds it in each look (the
// creative LUT is the loaded 3D LUT handle). The looks expand it with CLIP_LOOK_SETTINGS_OVERRIDE.
#define CLIP_LOOK_SETTINGS_ACCESSORS(X)                                                                      \
    X(FloatProperty, Kelvin, m_kelvin)                                                                       \
    X(FloatProperty, Tint, m_tint)                                                                           \
    X(FloatProperty, ExposureCompensation, m_exposureCompensation)                                           \
    X(FloatProperty, GainRed, m_gainRed)                                                                     \
    X(FloatProperty, GainGreen, m_gainGreen)                                                                 \
    X(FloatProperty, GainBlue, m_gainBlue)                                                                   \
    X(FloatProperty, Saturation, m_saturation)                                                               \
    X(FloatProperty, Contrast, m_contrast)                                                                   \
    X(FloatProperty, Brightness, m_brightness)                                                               \
    X(FloatProperty, HLQ, m_hlq)                                                                             \
    X(FloatProperty, Quarn, m_quarn)                                                                         \
    X(FloatProperty, Shadow, m_shadow)                                                                       \
    X(FloatProperty, LiftRed, m_liftRed)                                                                     \
    X(FloatProperty, LiftGreen, m_liftGreen)                                                                 \
    X(FloatProperty, LiftBlue, m_liftBlue)                                                                   \
    X(FloatProperty, GammaRed, m_gammaRed)                                                                   \
    X(FloatProperty, GammaGreen, m_gammaGreen)                                                               \
    X(FloatProperty, GammaBlue, m_gammaBlue)                                                                 \
    X(FloatProperty, LGGainRed, m_lgGainRed)                                                                 \
    X(FloatProperty, LGGainGreen, m_lgGainGreen)                                                             \
    X(FloatProperty, LGGainBlue, m_lgGainBlue)                                                               \
    X(ClipLookProperty::ISOProperty, ISO, m_iso)                                                             \
    X(EnumProperty<ClipLookTypes::GammaCurveType>, GammaCurve, m_gammaCurve)                                 \
    X(EnumProperty<ClipLookTypes::ColorSpaceType>, ColorSpace, m_colorSpace)                                 \
    X(EnumProperty<ClipLookTypes::GammaCurveType>, ImageGammaCurve, m_imageGammaCurve)                       \
    X(EnumProperty<ClipLookTypes::ColorSpaceType>, ImageColorSpace, m_imageColorSpace)                       \
    X(ClipLookProperty::PrimitiveProperty<unsigned long>, PDLogBlackPoint, m_pdLogBlackPoint)                \
    X(ClipLookProperty::PrimitiveProperty<unsigned long>, PDLogWhitePoint, m_pdLogWhitePoint)                \
    X(FloatProperty, PDLogGamma, m_pdLogGamma)                                                               \
    X(ClipLookProperty::CurveProperty, LumaCurve, m_lumaCurve)                                               \
    X(ClipLookProperty::CurveProperty, RedCurve, m_redCurve)                                                 \
    X(ClipLookProperty::CurveProperty, GreenCurve, m_greenCurve)                                             \
    X(ClipLookProperty::CurveProperty, BlueCurve, m_blueCurve)                                               \
    X(EnumProperty<ClipLookTypes::DetailType>, Detail, m_detail)                                             \
    X(EnumProperty<ClipLookTypes::OLPFCompensationType>, OLPFCompensation, m_olpfCompensation)               \
    X(EnumProperty<ClipLookTypes::DenoiseType>, Denoise, m_denoise)                                          \
    X(BoolProperty, BEB, m_beb)                                                                              \
    X(BoolProperty, Blendlite, m_blendlite)                                                                  \
    X(BoolProperty, RestrictColorRange, m_restrictColorRange)                                                \
    X(TextProperty, Name, m_name)                                                                            \
    X(TextProperty, Id, m_id)                                                                                \
    X(EnumProperty<ClipLookTypes::ColorVersionType>, ColorVersion, m_colorVersion)                           \
    X(FloatProperty, ExposureAdjust, m_exposureAdjust)                                                       \
    X(EnumProperty<ClipLookTypes::RollOffType>, RollOff, m_rollOff)                                          \
    X(EnumProperty<ClipLookTypes::ToneMapType>, OutputToneMap, m_outputToneMap)                              \
    X(EnumProperty<ClipLookTypes::FlashingPixelAdjustmentType>, FlashingPixelAdjustment,                     \
      m_flashingPixelAdjustment)                                                                             \
    X(FloatProperty, SlopeRed, m_slopeRed)                                                                   \
    X(FloatProperty, SlopeGreen, m_slopeGreen)                                                               \
    X(FloatProperty, SlopeBlue, m_slopeBlue)                                                                 \
    X(FloatProperty, OffsetRed, m_offsetRed)                                                                 \
    X(FloatProperty, OffsetGreen, m_offsetGreen)                                                             \
    X(FloatProperty, OffsetBlue, m_offsetBlue)                                                               \
    X(FloatProperty, PowerRed, m_powerRed)                                                                   \
    X(FloatProperty, PowerGreen, m_powerGreen)                                                               \
    X(FloatProperty, PowerBlue, m_powerBlue)                                                                 \
    X(FloatProperty, SaturationCDL, m_saturationCDL)                                                         \
    X(ClipLookProperty::PrimitiveProperty<void*>, CreativeLUT, m_creativeLUT)                                \
    X(BoolProperty, EnableCreativeLUT, m_enableCreativeLUT)                                                  \
    X(TextProperty, CreativeLutPath, m_creativeLutPath)                                                      \
    X(BoolProperty, Qlm2Advanced, m_qlm2Advanced)                                                            \
    X(BoolProperty, CdlEnabled, m_cdlEnabled)

// The member column is ignored here: the row FloatProperty, Kelvin, m_kelvin becomes "virtual
// FloatProperty& Kelvin() = 0;". A look that fails to override even one row stays abstract and
// cannot be created.
#define CLIP_LOOK_SETTINGS_DECLARE(Type, Accessor, member) virtual Type& Accessor() = 0;
// The same row becomes "FloatProperty& Kelvin() override { return m_kelvin; }". The accessor takes
// no lock and hands out a mutable reference that is valid only while the look lives. Expand the
// macro inside a class derived from ClipLookSettings, since the table's short type names, such as
// FloatProperty, are found there.
#define CLIP_LOOK_SETTINGS_OVERRIDE(Type, Accessor, member)                                                  \
    Type& Accessor() override                                                                                \
    {                                                                                                        \
        return member;                                                                                       \
    }

// The complete set of grading parameters of one clip, read and edited through its properties, with the
// three effect stacks and the cache keys of what it renders. A look bound to a settings block guards the
// block with the look lock; a thread that holds it for reading may take it for reading again.
class ClipLookSettings
{
public:
    // Recursive mode is what permits the repeated read lock; in Qt's default mode a second read
    // lock can deadlock when a writer has queued up in between. Each lock call needs its own
    // unlock. The mode does not allow changing sides: a thread that holds the lock for reading
    // must release it fully before locking for writing, and a writer must not ask for a read lock.
    ClipLookSettings() : m_lookLock(QReadWriteLock::Recursive) {}
    // Virtual, so that deleting a look through a base pointer also destroys the properties held by
    // the concrete look.
    virtual ~ClipLookSettings() = default;
    // The lock cannot be copied, and property pointers refer to one particular look, so plain
    // copying is ruled out. Use copy() for a duplicate.
    ClipLookSettings(ClipLookSettings const&) = delete;
    ClipLookSettings& operator=(ClipLookSettings const&) = delete;

    // Returns the duplicate as a base pointer, so code that does not know the concrete type can
    // still clone a look. What the duplicate takes over is decided by each implementation.
    virtual boost::shared_ptr<ClipLookSettings> copy() = 0;
    // The raw pointers carry no ownership. Those that come from commonHead() and commonCdl() are
    // addresses of the look's own properties and dangle once it is destroyed, so keep a shared
    // pointer to the look while using the list.
    virtual QList<ClipLookProperty::Property*> getProperties() = 0;

    using FloatProperty = ClipLookProperty::PrimitiveProperty<float>;
    using BoolProperty = ClipLookProperty::CorePrimitiveProperty<bool>;
    using TextProperty = ClipLookProperty::BarePrimitiveProperty<QString>;
    // The aliases have to stand before the accessor expansion below, because the table's return
    // types are written with them. Derived looks inherit the names and can use them for their
    // members.
    template <typename E> using EnumProperty = ClipLookProperty::EnumPrimitiveProperty<E>;

    // No semicolon follows, because CLIP_LOOK_SETTINGS_DECLARE already ends each declaration with
    // one.
    CLIP_LOOK_SETTINGS_ACCESSORS(CLIP_LOOK_SETTINGS_DECLARE)
    virtual boost::shared_ptr<ZarnImageEffectStack> getEffectStack() const = 0;
    // renderedEffects() consults getEffectStack() alone, so code that needs the effects of the two
    // built-in stacks must ask for those stacks itself.
    virtual boost::shared_ptr<ZarnImageEffectStack> getBuiltInEffectStack() const = 0;
    virtual boost::shared_ptr<ZarnImageEffectStack> getBuiltInPostEffectStack() const = 0;
    // The base neither builds nor stores keys. A concrete look that gains a parameter affecting
    // the picture has to work it into its keys, otherwise two different renders could share one
    // cache entry.
    virtual QByteArray getKeyUpTo(ZarnImageEffect::AvailableEffects kind) const = 0;
    virtual QByteArray getKey() const = 0;
    virtual QByteArray getKeyForL1Cache() const = 0;
    // The default does not read the CreativeLutPath() property, so setting that property alone
    // does not change this result. A look that supports a creative LUT has to override the method.
    virtual QString getCreativeLutPath() { return QString(); }
    // Likewise false whatever EnableCreativeLUT() holds. Override it together with
    // getCreativeLutPath() so that the two answers agree.
    virtual bool getCreativeLutEnabled() { return false; }
    // Whether a render of this look leaves out the effects the QLM2 development has no place for.
    virtual bool effectsKeepToQlm2() { return int(ColorVersion().get()) == 3; }
    // The effects of the effect stack that a render of this look builds, enabled or not, in order.
    QList<boost::shared_ptr<ZarnImageEffect>> renderedEffects();
    // The least and greatest value of the property that a render of this look gives: its own range
    // unless the look's renders take more.
    virtual std::pair<float, float> renderedRange(FloatProperty const& property) const
    {
        // A property limited to 0 and 2 gives {0, 2}. An override that widens the range of some
        // properties can call this version for the rest.
        return {property.min(), property.max()};
    }

protected:
    // A const method that returns a non-const pointer, so that const methods of a look, such as
    // its key getters, can lock as well. The lock remains a member of the look and must not be
    // deleted. renderedEffects() and the two list builders below do not take it.
    QReadWriteLock* lookLock() const { return &m_lookLock; }
    // What every look lists of its properties, in order: name, id and the controls up to the output tone
    // map; then the CDL slopes, offsets, powers and saturation. Each look adds its own around them.
    QList<ClipLookProperty::Property*> commonHead();
    // Kept apart from commonHead() so that a look can place its own properties between the two
    // lists. They have no entry in common: Saturation is in the head, while SaturationCDL is here.
    QList<ClipLookProperty::Property*> commonCdl();

private:
    // Mutable because locking alters the lock even when the look is only being read. Each look
    // object has its own, so holding the lock of one look does not hold that of its duplicate.
    mutable QReadWriteLock m_lookLock;
};

using ClipLookSettingsPtr = boost::shared_ptr<ClipLookSettings>;
