/*
 * Presents a decoder settings block as a look: many properties are views onto fields of m_ips,
 * with the matching field of m_metaIps as the as-shot value, and lookLock() guards both blocks.
 * The constructor binds the properties first and fills the blocks afterwards, from the clip if
 * there is one. Keys start with the raw bytes of m_ips and the LUT path, so every byte has to be
 * defined. The creative LUT is a library handle in the block; its file is loaded outside the lock,
 * which is then taken to swap the handle.
 */
#include "look/K7QClipLookSettings.h"

#include "decode/sdk/Clip.h"
#include "decode/sdk/LutFunctions.h"
#include "effects/PreloadedEffects.h"
#include "effects/ZarnImageEffectStack.h"
#include "look/K7QClipLookConversions.h"
#include "lut/LutFileSupport.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstring>
#include <string>

using namespace ClipLookTypes;
using IPS = K7QSDK::ImageProcessingSettings;
using Conversions = K7QClipLookConversions;

// The block's layout is what keys, sidecars and the decoder agree on.
static_assert(sizeof(IPS) == 400);
// These offsets stop the build when a field is inserted, removed or resized, since that would
// change the bytes of a key without any other error.
static_assert(offsetof(IPS, ColorVersion) == 12 && offsetof(IPS, Kelvin) == 16 && offsetof(IPS, ISO) == 56);
static_assert(offsetof(IPS, GammaCurve) == 64 && offsetof(IPS, PDLogGamma) == 88 &&
              offsetof(IPS, UserCurve) == 92);
static_assert(offsetof(IPS, Detail) == 132 && offsetof(IPS, BEB) == 144 &&
              offsetof(IPS, FlashingPixelAdjust) == 148);
static_assert(offsetof(IPS, CurveR) == 160 && offsetof(IPS, LiftR) == 280 &&
              offsetof(IPS, ExposureAdjust) == 320);
static_assert(offsetof(IPS, CdlEnabled) == 364 && offsetof(IPS, Creative3DLut) == 368);
// resetBlock() clears from byte 392 to the end, 400 - 392 = 8 bytes, and relies on the bypass flag
// staying at that offset.
static_assert(offsetof(IPS, OutputToneMap) == 380 && offsetof(IPS, BypassOutputTransform) == 392);

namespace {

constexpr std::size_t BlockSize = sizeof(IPS);

// A block with the decoder's defaults and every byte defined, the last eight included.
void resetBlock(IPS& block)
{
    // The order counts. The first fill defines padding bytes, the constructor then sets the
    // decoder's defaults, and the last fill clears the tail again. Stray bytes would give two
    // equal looks different keys, since the key is made of the raw block.
    std::memset(static_cast<void*>(&block), 0, BlockSize);
    new (&block) IPS();
    std::memset(reinterpret_cast<char*>(&block) + 392, 0, BlockSize - 392);
}

// Whole-block copies under the look lock; a null or identical other block is left alone.
void copyBlockIn(IPS& block, IPS const* source, QReadWriteLock* lock)
{
    if (!source || source == &block)
        return;
    QWriteLocker locker(lock);
    std::memcpy(static_cast<void*>(&block), source, BlockSize);
}

void copyBlockOut(IPS const& block, IPS* target, QReadWriteLock* lock)
{
    if (!target || target == &block)
        return;
    QReadLocker locker(lock);
    std::memcpy(static_cast<void*>(target), &block, BlockSize);
}

} // namespace

// No text is stored in the property: the look derives the path from the current LUT handle, so the
// answer follows the handle by whatever route it was set.
QString K7QClipLookSettings::CreativeLutPathProperty::get() const
{
    QReadLocker locker(&m_lock);
    return m_look->getCreativeLutPath();
}

void K7QClipLookSettings::CreativeLutPathProperty::set(QString path)
{
    // Loading takes the look lock for writing; holding this property's lock across it would order the two
    // locks against the key builders, which take the look lock first.
    m_look->setCreativeLutPath(path);
}

// Answers from the limits table for the CDL power and saturation, whose sliders are cut at 2: a
// power of 3 is off the slider but inside the table's 4. Properties are recognised by address, so
// one that belongs to another look, even a copy, takes the base class's answer.
std::pair<float, float> K7QClipLookSettings::renderedRange(FloatProperty const& property) const
{
    if (&property == &m_powerRed || &property == &m_powerGreen || &property == &m_powerBlue)
        return {L::CdlPowerMin, L::CdlPowerMax};
    if (&property == &m_saturationCDL)
        return {L::CdlSaturationMin, L::CdlSaturationMax};
    return ClipLookSettings::renderedRange(property);
}

// One member pointer picks the same field in both blocks, so current and as-shot value cannot be
// mismatched. Only addresses are taken, so this works before the constructor body has filled the
// blocks.
K7QClipLookSettings::FloatP<float> K7QClipLookSettings::floatProperty(float IPS::*field, float minimum,
                                                                      float maximum, float defaultValue,
                                                                      char const* name,
                                                                      Predicate const& predicate)
{
    return FloatP<float>(predicate, &(m_ips.*field), minimum, maximum, defaultValue, &(m_metaIps.*field),
                         ShortString(name), lookLock());
}

// Binds properties to addresses inside this object, and several predicates capture this; a look is
// therefore duplicated through copy(), not member by member. notBW() guards controls such as
// Kelvin, Tint and colour space, while always() is used for those like contrast and exposure. The
// image gamma curve and image colour space point at words of their own, with the same word as
// current and as-shot value and 1 as both limits, so they lie in neither block. The values in the
// two blocks count only after the body has run.
K7QClipLookSettings::K7QClipLookSettings(K7QSDK::Clip* clip)
    : m_clip(clip),
      m_kelvin(floatProperty(&IPS::Kelvin, L::KelvinMin, L::KelvinMax, L::KelvinDefault, "Kelvin", notBW())),
      m_tint(floatProperty(&IPS::Tint, L::TintMin, L::TintMax, L::TintDefault, "Tint", notBW())),
      m_exposureCompensation(floatProperty(&IPS::ExposureCompensation, L::ExposureMin, L::ExposureMax,
                                           L::ExposureDefault, "ExposureCompensation", always())),
      m_gainRed(floatProperty(&IPS::GainR, L::GainsMin, L::GainsMax, L::GainsDefault, "GainRed", always())),
      m_gainGreen(
          floatProperty(&IPS::GainG, L::GainsMin, L::GainsMax, L::GainsDefault, "GainGreen", always())),
      m_gainBlue(floatProperty(&IPS::GainB, L::GainsMin, L::GainsMax, L::GainsDefault, "GainBlue", always())),
      m_saturation(floatProperty(&IPS::Saturation, L::SaturationMin, L::SaturationMax, L::SaturationDefault,
                                 "Saturation", notBW())),
      m_contrast(floatProperty(&IPS::Contrast, L::ContrastMin, L::ContrastMax, L::ContrastDefault, "Contrast",
                               always())),
      m_brightness(floatProperty(&IPS::Brightness, L::BrightnessMin, L::BrightnessMax, L::BrightnessDefault,
                                 "Brightness", always())),
      m_hlq(floatProperty(&IPS::HLQ, L::HLQMin, L::HLQMax, L::HLQDefault, "HLQ",
                          [this] { return predicateIsHLQSupported(); })),
      m_quarn(floatProperty(&IPS::Quarn, L::QuarnMin, L::QuarnMax, L::QuarnDefault, "Quarn", always())),
      m_shadow(floatProperty(&IPS::Shadow, L::ShadowMin, L::ShadowMax, L::ShadowDefault, "Shadow", always())),
      m_liftRed(
          floatProperty(&IPS::LiftR, L::LggLiftMin, L::LggLiftMax, L::LggLiftDefault, "LiftRed", always())),
      m_liftGreen(
          floatProperty(&IPS::LiftG, L::LggLiftMin, L::LggLiftMax, L::LggLiftDefault, "LiftGreen", always())),
      m_liftBlue(
          floatProperty(&IPS::LiftB, L::LggLiftMin, L::LggLiftMax, L::LggLiftDefault, "LiftBlue", always())),
      m_gammaRed(floatProperty(&IPS::GammaR, L::LggGammaMin, L::LggGammaMax, L::LggGammaDefault, "GammaRed",
                               always())),
      m_gammaGreen(floatProperty(&IPS::GammaG, L::LggGammaMin, L::LggGammaMax, L::LggGammaDefault,
                                 "GammaGreen", always())),
      m_gammaBlue(floatProperty(&IPS::GammaB, L::LggGammaMin, L::LggGammaMax, L::LggGammaDefault, "GammaBlue",
                                always())),
      m_lgGainRed(floatProperty(&IPS::LGGainR, L::LggGainMin, L::LggGainMax, L::LggGainDefault, "LGGainRed",
                                always())),
      m_lgGainGreen(floatProperty(&IPS::LGGainG, L::LggGainMin, L::LggGainMax, L::LggGainDefault,
                                  "LGGainGreen", always())),
      m_lgGainBlue(floatProperty(&IPS::LGGainB, L::LggGainMin, L::LggGainMax, L::LggGainDefault, "LGGainBlue",
                                 always())),
      // The property's default is 800, not the block's 320.
      m_iso(always(), &m_ips.ISO, &m_metaIps.ISO, 800ul, L::ISOList, int(L::ISOCount), lookLock()),
      m_gammaCurve(
          always(), &m_ips.GammaCurve, &m_metaIps.GammaCurve, L::GammaCurveDefault, GammaCurveType(0),
          GammaCurveType(110), &Conversions::fromImageGammaCurve, [this] { return colorVersionUnlocked(); },
          &Conversions::toImageGammaCurve, ShortString("GammaCurve"), lookLock()),
      m_colorSpace(
          notBW(), &m_ips.ColorSpace, &m_metaIps.ColorSpace, L::ColorSpaceDefault, ColorSpaceType(0),
          ColorSpaceType(4), &Conversions::fromImageColorSpace, [this] { return colorVersionUnlocked(); },
          &Conversions::toImageColorSpace, ShortString("ColorSpace"), lookLock()),
      m_imageGammaCurve(
          always(), &m_imageGammaCurveWord, &m_imageGammaCurveWord, K7QSDK::ImageGammaCurve(1),
          GammaCurveType(1), GammaCurveType(1), &Conversions::fromImageGammaCurve,
          [this] { return colorVersionUnlocked(); }, &Conversions::toImageGammaCurve,
          ShortString("ImageGammaCurve"), lookLock()),
      m_imageColorSpace(
          always(), &m_imageColorSpaceWord, &m_imageColorSpaceWord, K7QSDK::ImageColorSpace(1),
          ColorSpaceType(1), ColorSpaceType(1), &Conversions::fromImageColorSpace,
          [this] { return colorVersionUnlocked(); }, &Conversions::toImageColorSpace,
          ShortString("ImageColorSpace"), lookLock()),
      m_pdLogBlackPoint(&m_ips.PDLogBlackPoint, L::CustomPDLogBlackPointMin, L::CustomPDLogBlackPointMax,
                        L::CustomPDLogBlackPointDefault, &m_metaIps.PDLogBlackPoint,
                        ShortString("PDLogBlackPoint"), lookLock()),
      m_pdLogWhitePoint(&m_ips.PDLogWhitePoint, L::CustomPDLogWhitePointMin, L::CustomPDLogWhitePointMax,
                        L::CustomPDLogWhitePointDefault, &m_metaIps.PDLogWhitePoint,
                        ShortString("PDLogWhitePoint"), lookLock()),
      m_pdLogGamma(floatProperty(&IPS::PDLogGamma, L::CustomPDLogGammaMin, L::CustomPDLogGammaMax,
                                 L::CustomPDLogGammaDefault, "PDLogGamma", always())),
      m_lumaCurve(always(), m_ips.UserCurve, m_metaIps.UserCurve, CurveValueCount, ShortString("UserCurve"),
                  lookLock()),
      m_redCurve(always(), m_ips.CurveR, m_metaIps.CurveR, CurveValueCount, ShortString("RedCurve"),
                 lookLock()),
      m_greenCurve(always(), m_ips.CurveG, m_metaIps.CurveG, CurveValueCount, ShortString("GreenCurve"),
                   lookLock()),
      m_blueCurve(always(), m_ips.CurveB, m_metaIps.CurveB, CurveValueCount, ShortString("BlueCurve"),
                  lookLock()),
      m_detail(notBW(), &m_ips.Detail, &m_metaIps.Detail, K7QSDK::DetailHigh, DetailType(0), DetailType(2),
               &Conversions::fromImageDetail, &Conversions::toImageDetail, ShortString("Detail"), lookLock()),
      m_olpfCompensation(notBW(), &m_ips.OLPFCompensation, &m_metaIps.OLPFCompensation,
                         K7QSDK::OLPFCompensationOff, OLPFCompensationType(0), OLPFCompensationType(3),
                         &Conversions::fromImageOLPFCompensation, &Conversions::toImageOLPFCompensation,
                         ShortString("OLPFCompensation"), lookLock()),
      m_denoise(notBW(), &m_ips.Denoise, &m_metaIps.Denoise, K7QSDK::DenoiseOff, DenoiseType(0),
                DenoiseType(6), &Conversions::fromImageDenoise, &Conversions::toImageDenoise,
                ShortString("Denoise"), lookLock()),
      m_beb([this] { return predicateHasClip(); }, &m_ips.BEB, &m_metaIps.BEB, false,
            ShortString("Pure Blacks"), lookLock()),
      m_blendlite(&m_blendliteValue, &m_blendliteMeta, false, ShortString("Blendlite"), lookLock()),
      m_restrictColorRange(&m_ips.RestrictColorRange, &m_metaIps.RestrictColorRange, false,
                           ShortString("RestrictColorRange"), lookLock()),
      m_colorVersion(always(), &m_ips.ColorVersion, &m_metaIps.ColorVersion, K7QSDK::ColorVersion(3),
                     ColorVersionType(1), ColorVersionType(3), &Conversions::fromColorVersion,
                     &Conversions::toColorVersion, ShortString("ColorVersion"), lookLock()),
      m_exposureAdjust(floatProperty(&IPS::ExposureAdjust, L::ExposureAdjustMin, L::ExposureAdjustMax,
                                     L::ExposureAdjustDefault, "ExposureAdjust", always())),
      m_rollOff(always(), &m_ips.HighlightRollOff, &m_metaIps.HighlightRollOff, L::HighlightRollOffDefault,
                RollOffType(0), RollOffType(3), &Conversions::fromRollOff, &Conversions::toRollOff,
                ShortString("RollOff"), lookLock()),
      // Minimum 3 and maximum 2, as stored files and panels know it.
      m_outputToneMap(always(), &m_ips.OutputToneMap, &m_metaIps.OutputToneMap, L::OutputToneMapDefault,
                      ToneMapType(3), ToneMapType(2), &Conversions::fromToneMap, &Conversions::toToneMap,
                      ShortString("OutputToneMap"), lookLock()),
      m_flashingPixelAdjustment([this] { return predicateHasClip(); }, &m_ips.FlashingPixelAdjust,
                                &m_metaIps.FlashingPixelAdjust, K7QSDK::FlashingPixelAdjustOff,
                                FlashingPixelAdjustmentType(0), FlashingPixelAdjustmentType(3),
                                &Conversions::fromFlashingPixelAdjust, &Conversions::toFlashingPixelAdjust,
                                ShortString("FlashingPixelAdjust"), lookLock()),
      m_slopeRed(floatProperty(&IPS::SlopeR, L::CdlSlopeMin, L::CdlSlopeMax, L::CdlSlopeDefault, "SlopeRed",
                               always())),
      m_slopeGreen(floatProperty(&IPS::SlopeG, L::CdlSlopeMin, L::CdlSlopeMax, L::CdlSlopeDefault,
                                 "SlopeGreen", always())),
      m_slopeBlue(floatProperty(&IPS::SlopeB, L::CdlSlopeMin, L::CdlSlopeMax, L::CdlSlopeDefault, "SlopeBlue",
                                always())),
      m_offsetRed(floatProperty(&IPS::OffsetR, L::CdlOffsetMin, L::CdlOffsetMax, L::CdlOffsetDefault,
                                "OffsetRed", always())),
      m_offsetGreen(floatProperty(&IPS::OffsetG, L::CdlOffsetMin, L::CdlOffsetMax, L::CdlOffsetDefault,
                                  "OffsetGreen", always())),
      m_offsetBlue(floatProperty(&IPS::OffsetB, L::CdlOffsetMin, L::CdlOffsetMax, L::CdlOffsetDefault,
                                 "OffsetBlue", always())),
      // The CDL power and saturation sliders end at 2, below the limits table's 4.
      m_powerRed(floatProperty(&IPS::PowerR, L::CdlPowerMin, 2.0f, L::CdlPowerDefault, "PowerRed", always())),
      m_powerGreen(
          floatProperty(&IPS::PowerG, L::CdlPowerMin, 2.0f, L::CdlPowerDefault, "PowerGreen", always())),
      m_powerBlue(
          floatProperty(&IPS::PowerB, L::CdlPowerMin, 2.0f, L::CdlPowerDefault, "PowerBlue", always())),
      m_saturationCDL(floatProperty(&IPS::CdlSaturation, L::SaturationMin, 2.0f, L::SaturationDefault,
                                    "CdlSaturation", always())),
      m_creativeLUT(&m_ips.Creative3DLut, nullptr, nullptr, nullptr, &m_metaIps.Creative3DLut,
                    ShortString("3DLUT"), lookLock()),
      m_enableCreativeLUT(&m_ips.Creative3DLutEnabled, &m_metaIps.Creative3DLutEnabled, false,
                          ShortString("Enable3DLUT"), lookLock()),
      m_qlm2Advanced(&m_ips.BypassOutputTransform, &m_metaIps.BypassOutputTransform, false,
                     ShortString("Bypass QLM2 Output Transform"), lookLock()),
      m_cdlEnabled(&m_ips.CdlEnabled, &m_metaIps.CdlEnabled, false, ShortString("CDL Enable"), lookLock())
{
    resetBlock(m_ips);
    resetBlock(m_metaIps);
    if (m_clip) {
        IPS asShot;
        // Reset first, so bytes the clip leaves untouched are still defined when they reach a key.
        resetBlock(asShot);
        m_clip->GetClipImageProcessingSettings(asShot);
        bool const bypass = m_clip->MetadataItemAsInt("output_transform") == 1;
        {
            // The clip has been asked by now, so its calls run outside the lock. The scope closes
            // before m_qlm2Advanced.set(), because that property was given this same lock.
            QWriteLocker locker(lookLock());
            std::memcpy(static_cast<void*>(&m_ips), &asShot, BlockSize);
            // Set after the copy, which would overwrite it, and before the next one, so the
            // as-shot block gets the same flag.
            m_ips.BypassOutputTransform = bypass;
            std::memcpy(static_cast<void*>(&m_metaIps), &m_ips, BlockSize);
        }
        m_qlm2Advanced.set(bypass);
    }
    // Runs last: with a clip, the colour version read here is the clip's own, and it decides the
    // flag for the preloaded effects.
    PreloadedEffects::addTo(*m_stacks.effects(), m_colorVersion.get() == ColorVersionQlm2);
}

K7QClipLookSettings::~K7QClipLookSettings() = default;

boost::shared_ptr<ClipLookSettings> K7QClipLookSettings::copy()
{
    // Built without a clip, which spares a second query of the clip's settings; the clip is
    // attached at the end. m_creativeLutRead is not taken over, so the copy's first
    // rereadChangedCreativeLut() treats its handle as new and asks for the file again.
    auto look = boost::make_shared<K7QClipLookSettings>(nullptr);
    {
        // Held over both blocks and the unread LUT, so the copy sees one consistent state. The new
        // look's own lock is taken inside it, which cannot form a cycle, as no other thread knows
        // that look yet.
        QReadLocker locker(lookLock());
        look->copyIpsFrom(&m_ips);
        look->copyMetaIpsFrom(&m_metaIps);
        // Named where it was looked for: a sidecar's bare name means beside that sidecar's clip only.
        look->m_unreadCreativeLut = m_unreadCreativeLut;
        look->m_unreadCreativeLut.written = m_unreadCreativeLut.path;
    }
    m_stacks.copyInto(look->m_stacks);
    look->m_clip = m_clip;
    return look;
}

QList<ClipLookProperty::Property*> K7QClipLookSettings::getProperties()
{
    // The exposure adjustment follows the colour version: the whole-look resets reset it with the rest.
    QList<ClipLookProperty::Property*> properties = commonHead();
    // indexOf() gives -1 when the colour version is not in the list; the insert would then go to
    // position 0, the front.
    properties.insert(properties.indexOf(&ColorVersion()) + 1, &m_exposureAdjust);
    return properties + QList<ClipLookProperty::Property*>{&m_flashingPixelAdjustment} + commonCdl() +
           QList<ClipLookProperty::Property*>{&m_creativeLutPath, &m_enableCreativeLUT};
}

boost::shared_ptr<ZarnImageEffectStack> K7QClipLookSettings::getEffectStack() const
{
    return m_stacks.effects();
}

boost::shared_ptr<ZarnImageEffectStack> K7QClipLookSettings::getBuiltInEffectStack() const
{
    return m_stacks.builtIn();
}

boost::shared_ptr<ZarnImageEffectStack> K7QClipLookSettings::getBuiltInPostEffectStack() const
{
    return m_stacks.builtInPost();
}

void K7QClipLookSettings::setEffectStack(boost::shared_ptr<ZarnImageEffectStack> const& stack)
{
    m_stacks.setEffects(stack);
}

void K7QClipLookSettings::setBuiltInEffectStack(boost::shared_ptr<ZarnImageEffectStack> const& stack)
{
    m_stacks.setBuiltIn(stack);
}

void K7QClipLookSettings::setBuiltInPostEffectStack(boost::shared_ptr<ZarnImageEffectStack> const& stack)
{
    m_stacks.setBuiltInPost(stack);
}

QByteArray K7QClipLookSettings::getK7QIpsKey() const
{
    QReadLocker locker(lookLock());
    // The handle is part of the bytes, so a table loaded again under the same path changes the key
    // when its handle is new. It also ties the key to this run of the program, since an address
    // means nothing in the next.
    QByteArray key(reinterpret_cast<char const*>(&m_ips), int(BlockSize));
    key.append(m_creativeLutPath.get().toUtf8());
    return key;
}

QByteArray K7QClipLookSettings::getKeyUpTo(ZarnImageEffect::AvailableEffects kind) const
{
    return getK7QIpsKey() + m_stacks.keyUpTo(kind);
}

QByteArray K7QClipLookSettings::getKey() const
{
    return getK7QIpsKey() + m_stacks.key();
}

QByteArray K7QClipLookSettings::getKeyForL1Cache() const
{
    // Leaves out the other two stacks, so a change in those does not alter this key.
    return getK7QIpsKey() + m_stacks.builtIn()->getKey();
}

QString K7QClipLookSettings::getCreativeLutPath()
{
    void* handle = nullptr;
    {
        QReadLocker locker(lookLock());
        handle = m_ips.Creative3DLut;
    }
    char const* path = handle ? K7QSDK::Get3DLutPath(handle) : nullptr;
    return path ? QString::fromUtf8(path) : QString();
}

bool K7QClipLookSettings::getCreativeLutEnabled()
{
    QReadLocker locker(lookLock());
    return m_ips.Creative3DLutEnabled;
}

// Without a clip nothing changes, not even the record of an unread LUT, because the load goes
// through the clip. An empty path is passed on like any other; when it gives no handle, the look
// has no LUT and no unread file.
void K7QClipLookSettings::setCreativeLutPath(QString const& path)
{
    if (!m_clip)
        return;
    // Stamped before it is read: a write while it reads is seen as a change after.
    FileStamp const stamp = FileStamp::of(path);
    // Loaded with no look lock held, so readers of the look do not wait for the file.
    void* handle = m_clip->Load3DLut(path.toUtf8().constData());
    // The empty last field says that no loaded table was lost, which keeps
    // readLostCreativeLutAgain() from retrying a path that failed here.
    m_creativeLutRead = {handle, stamp, {}};
    QWriteLocker locker(lookLock());
    m_ips.Creative3DLut = handle;
    // Handle and record change under one lock. If grade.cube fails to load, the record becomes its
    // path twice with edge length 0, as this load gave no table to measure; a success or an empty
    // path clears it.
    m_unreadCreativeLut = handle || path.isEmpty() ? UnreadCreativeLut() : UnreadCreativeLut{path, path, 0};
}

// Returns true only when the handle in the block was replaced or dropped, which is when keys made
// before no longer fit. The file is loaded only for a new handle or a changed stamp, so a call
// with nothing new costs little.
bool K7QClipLookSettings::rereadChangedCreativeLut()
{
    void* handle = nullptr;
    QString unread;
    {
        QReadLocker locker(lookLock());
        handle = m_ips.Creative3DLut;
        unread = m_unreadCreativeLut.path;
    }
    if (!m_clip)
        return false;
    if (!handle)
        return readLostCreativeLutAgain(unread);
    char const* named = K7QSDK::Get3DLutPath(handle);
    if (!named || !*named)
        return false;
    std::string const path(named);
    FileStamp const now = FileStamp::of(path);
    // A handle set from elsewhere (a sidecar, the look this one was copied from) may hold a table read
    // before the file changed: the library answers from its table while the file's time is the one it read.
    bool const firstMet = m_creativeLutRead.handle != handle;
    if (!firstMet && now == m_creativeLutRead.stamp)
        return false;
    // Noted before the load, so if the library returns the same handle, the next call ends at the
    // comparison above.
    m_creativeLutRead = {handle, now, {}};
    // The limit of the first read: a file grown past it is not read, here on the window's thread least of
    // all. Over it, moved away, or no longer a table that reads, the old table is no look any file holds:
    // the look names the file as a LUT it cannot read, and every render refuses it until the file reads.
    void* const fresh =
        now.regular && static_cast<unsigned long long>(now.size) <= LUTLoader::support::kMax3DFileBytes
            ? m_clip->Load3DLut(path.c_str())
            : nullptr;
    if (fresh == handle)
        return false;
    if (!fresh) {
        int const edge = K7QSDK::Get3DLutEdgeLength(handle);
        // Remembering the path as lost is what lets readLostCreativeLutAgain() bring the table
        // back once the file changes again.
        m_creativeLutRead = {nullptr, now, path};
        QString const file = QString::fromStdString(path);
        QWriteLocker locker(lookLock());
        // Dropped under the same lock that records the unread file, so no reader finds the LUT
        // gone without a record of it.
        m_ips.Creative3DLut = nullptr;
        m_unreadCreativeLut = {file, file, edge};
        return true;
    }
    // The stamp stays the one taken before the load, so a write during the load shows as a change
    // next time.
    m_creativeLutRead.handle = fresh;
    // The old table is the library's to free: a render's copy of the block may still develop with it.
    QWriteLocker locker(lookLock());
    m_ips.Creative3DLut = fresh;
    return true;
}

// Called with a clip present and the block's handle null; rereadChangedCreativeLut() has checked
// both. It retries only a table that had once been loaded and then went away, not a path whose
// first load failed.
bool K7QClipLookSettings::readLostCreativeLutAgain(QString const& unread)
{
    std::string const path = m_creativeLutRead.lost;
    if (path.empty() || unread != QString::fromStdString(path))
        return false;
    FileStamp const now = FileStamp::of(path);
    // An unchanged stamp means the file is still the one that failed, so it is not read again. A
    // file that is too large leaves the stored stamp as it was and is checked anew on each call.
    if (!now.regular || now == m_creativeLutRead.stamp ||
        static_cast<unsigned long long>(now.size) > LUTLoader::support::kMax3DFileBytes)
        return false;
    // Stored before the load, so a file that still does not read is tried once per change, not on
    // each call.
    m_creativeLutRead.stamp = now;
    void* const fresh = m_clip->Load3DLut(path.c_str());
    if (!fresh)
        return false;
    // Written before the final check. If the look has another handle by then, the next reread
    // finds a mismatch and treats that one as new.
    m_creativeLutRead = {fresh, now, {}};
    QWriteLocker locker(lookLock());
    // Chosen again or dropped meanwhile: the look's own choice stands.
    if (m_ips.Creative3DLut || m_unreadCreativeLut.path != unread)
        return false;
    m_ips.Creative3DLut = fresh;
    m_unreadCreativeLut = {};
    return true;
}

K7QClipLookSettings::UnreadCreativeLut K7QClipLookSettings::unreadCreativeLut() const
{
    QReadLocker locker(lookLock());
    return m_unreadCreativeLut;
}

void K7QClipLookSettings::setUnreadCreativeLut(UnreadCreativeLut const& lut)
{
    QWriteLocker locker(lookLock());
    m_unreadCreativeLut = lut;
}

// Takes the lock itself. colorVersionUnlocked() is the form for code that already holds it, and
// the constructor hands that form to the gamma curve and colour space properties.
int K7QClipLookSettings::getColorVersion() const
{
    QReadLocker locker(lookLock());
    return colorVersionUnlocked();
}

void K7QClipLookSettings::setColorVersion(int version)
{
    QWriteLocker locker(lookLock());
    // The number is cast without the check from 1 to 3 that toColorVersion() makes, so the caller
    // has to pass a valid version. The as-shot block keeps its own.
    m_ips.ColorVersion = K7QSDK::ColorVersion(version);
}

bool K7QClipLookSettings::getK7QSDKQlm2Advanced() const
{
    QReadLocker locker(lookLock());
    return m_ips.BypassOutputTransform;
}

void K7QClipLookSettings::setK7QSDKQlm2Advanced(bool bypass)
{
    QWriteLocker locker(lookLock());
    m_ips.BypassOutputTransform = bypass;
}

// Replaces everything in the block, LUT handle and bypass flag included, but not the unread LUT
// record, which copy() carries over itself.
void K7QClipLookSettings::copyIpsFrom(IPS const* source)
{
    copyBlockIn(m_ips, source, lookLock());
}

void K7QClipLookSettings::copyIpsTo(IPS* target) const
{
    copyBlockOut(m_ips, target, lookLock());
}

// Touches the as-shot values only; the keys do not change, as they are built from m_ips.
void K7QClipLookSettings::copyMetaIpsFrom(IPS const* source)
{
    copyBlockIn(m_metaIps, source, lookLock());
}

void K7QClipLookSettings::copyMetaIpsTo(IPS* target) const
{
    copyBlockOut(m_metaIps, target, lookLock());
}

bool K7QClipLookSettings::isBWClip() const
{
    return m_clip && m_clip->IsMonochrome();
}

// Not the opposite of isBWClip(): without a clip both return false, so a control guarded by this
// is off then.
bool K7QClipLookSettings::predicateIsNotBWClip() const
{
    return m_clip && !m_clip->IsMonochrome();
}

bool K7QClipLookSettings::predicateIsHLQSupported() const
{
    return m_clip && m_clip->HLQSupportedForClip();
}
