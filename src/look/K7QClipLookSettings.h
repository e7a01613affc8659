#pragma once

#include "core/FileStamp.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "look/ClipLookSettings.h"
#include "look/LookEffectStacks.h"

#include <string>

namespace K7QSDK {
class Clip;
} // namespace K7QSDK

// The look of a raw K7Q clip: its properties are bound to the fields of the decoder's settings block, which
// the decoder renders from, and of the metadata block, which keeps the clip's as-shot values. Without a
// clip it holds the decoder's defaults and serves for limits and defaults. Every write into the settings
// block holds the look lock for writing; decoders read the block under the read lock.
class K7QClipLookSettings : public ClipLookSettings
{
public:
    // A creative LUT the look names but could not read: kept so that the sidecar goes on naming it until
    // another LUT, or none, is chosen.
    struct UnreadCreativeLut
    {
        QString path;    // where it was looked for
        QString written; // as the sidecar names it
        int edgeLength = 0;
        bool isEmpty() const { return path.isEmpty(); }
    };

    // Reads the path from its look and, when set, loads the LUT through the look's clip.
    class CreativeLutPathProperty : public ClipLookProperty::BarePrimitiveProperty<QString>
    {
    public:
        explicit CreativeLutPathProperty(K7QClipLookSettings* look) : m_look(look) {}

        ShortString name() const override { return ShortString("CreativeLutPath"); }
        QString get() const override;
        void set(QString path) override;
        void setToDefault() override {}
        void setToMeta() override {}

    private:
        K7QClipLookSettings* m_look;
        mutable QReadWriteLock m_lock;
    };

    explicit K7QClipLookSettings(K7QSDK::Clip* clip);
    ~K7QClipLookSettings() override;

    boost::shared_ptr<ClipLookSettings> copy() override;
    QList<ClipLookProperty::Property*> getProperties() override;

    CLIP_LOOK_SETTINGS_ACCESSORS(CLIP_LOOK_SETTINGS_OVERRIDE)

    boost::shared_ptr<ZarnImageEffectStack> getEffectStack() const override;
    boost::shared_ptr<ZarnImageEffectStack> getBuiltInEffectStack() const override;
    boost::shared_ptr<ZarnImageEffectStack> getBuiltInPostEffectStack() const override;
    // The 400 bytes of the settings block, then the creative LUT path in UTF-8.
    virtual QByteArray getK7QIpsKey() const;
    QByteArray getKeyUpTo(ZarnImageEffect::AvailableEffects kind) const override;
    QByteArray getKey() const override;
    QByteArray getKeyForL1Cache() const override;
    QString getCreativeLutPath() override;
    bool getCreativeLutEnabled() override;
    // The decoder's bounds: the CDL powers and saturation take values past their sliders' ends.
    std::pair<float, float> renderedRange(FloatProperty const& property) const override;

    virtual int getColorVersion() const;
    virtual void setColorVersion(int version);
    // The stacks are swapped whole: readers on render threads see the old or the new one.
    virtual void setEffectStack(boost::shared_ptr<ZarnImageEffectStack> const& stack);
    virtual void setBuiltInEffectStack(boost::shared_ptr<ZarnImageEffectStack> const& stack);
    virtual void setBuiltInPostEffectStack(boost::shared_ptr<ZarnImageEffectStack> const& stack);

    K7QSDK::ImageProcessingSettings* getIps() { return &m_ips; }
    K7QSDK::ImageProcessingSettings* getMetaIps() { return &m_metaIps; }
    void copyIpsFrom(K7QSDK::ImageProcessingSettings const* source);
    void copyIpsTo(K7QSDK::ImageProcessingSettings* target) const;
    void copyMetaIpsFrom(K7QSDK::ImageProcessingSettings const* source);
    void copyMetaIpsTo(K7QSDK::ImageProcessingSettings* target) const;
    void lockIpsForRead() const { lookLock()->lockForRead(); }
    void unlockIps() const { lookLock()->unlock(); }
    bool isBWClip() const;
    bool getK7QSDKQlm2Advanced() const;
    void setK7QSDKQlm2Advanced(bool bypass);
    // Loads the LUT into the block; a path that cannot be read is kept as the look's unread LUT.
    void setCreativeLutPath(QString const& path);
    UnreadCreativeLut unreadCreativeLut() const;
    void setUnreadCreativeLut(UnreadCreativeLut const& lut);
    // The creative LUT's file changed since its table was read (time, size, inode or status change): its
    // table is read again in the old one's place, the look's settings, path and switch as they were. A
    // handle first met here is checked against the file as it is now. A file that no longer reads (moved
    // away, not a regular file, not a table, over the size a first read takes) drops the table and becomes
    // the look's unread LUT, read again once it reads. True when the table is new (or gone). GUI thread:
    // renders take the table with the block under the look's lock.
    bool rereadChangedCreativeLut();
    void setLutPath(std::string const&) {}
    K7QSDK::Clip* clip() const { return m_clip; }

private:
    template <typename T> using FloatP = ClipLookProperty::LockablePrimitivePredicateProperty<T>;
    template <typename E, typename N> using EnumP = ClipLookProperty::LockableEnumPredicateProperty<E, N>;
    template <typename E, typename N>
    using EnumWParamP = ClipLookProperty::LockableEnumPredicatePropertyWParam<E, N, int>;
    using Predicate = boost::function<bool()>;
    using L = K7QSDK::ImageProcessingLimits;

    bool predicateIsNotBWClip() const;
    bool predicateIsHLQSupported() const;
    bool predicateHasClip() const { return m_clip != nullptr; }
    // The colour version word read without the look lock: enumeration getters call it while they hold it.
    int colorVersionUnlocked() const { return int(m_ips.ColorVersion); }
    Predicate always() const
    {
        return [] { return true; };
    }
    Predicate notBW()
    {
        return [this] { return predicateIsNotBWClip(); };
    }
    FloatP<float> floatProperty(float K7QSDK::ImageProcessingSettings::*field, float minimum, float maximum,
                                float defaultValue, char const* name, Predicate const& predicate);

    K7QSDK::Clip* m_clip;
    K7QSDK::ImageProcessingSettings m_ips;
    K7QSDK::ImageProcessingSettings m_metaIps;
    K7QSDK::ImageColorSpace m_imageColorSpaceWord = K7QSDK::ImageColorSpace(1);
    K7QSDK::ImageGammaCurve m_imageGammaCurveWord = K7QSDK::ImageGammaCurve(1);
    LookEffectStacks m_stacks;
    UnreadCreativeLut m_unreadCreativeLut; // under the look lock
    // The table the creative LUT handle holds and the file's stamp when it was read (GUI thread).
    struct CreativeLutRead
    {
        void* handle = nullptr;
        FileStamp stamp;
        // The file whose table was dropped when it stopped reading; empty otherwise.
        std::string lost;
    };
    bool readLostCreativeLutAgain(QString const& unread);
    CreativeLutRead m_creativeLutRead;

    ClipLookProperty::SimpleBarePrimitiveProperty<QString> m_name{"Name"};
    ClipLookProperty::SimpleBarePrimitiveProperty<QString> m_id{"Id"};
    FloatP<float> m_kelvin;
    FloatP<float> m_tint;
    FloatP<float> m_exposureCompensation;
    FloatP<float> m_gainRed;
    FloatP<float> m_gainGreen;
    FloatP<float> m_gainBlue;
    FloatP<float> m_saturation;
    FloatP<float> m_contrast;
    FloatP<float> m_brightness;
    FloatP<float> m_hlq;
    FloatP<float> m_quarn;
    FloatP<float> m_shadow;
    FloatP<float> m_liftRed;
    FloatP<float> m_liftGreen;
    FloatP<float> m_liftBlue;
    FloatP<float> m_gammaRed;
    FloatP<float> m_gammaGreen;
    FloatP<float> m_gammaBlue;
    FloatP<float> m_lgGainRed;
    FloatP<float> m_lgGainGreen;
    FloatP<float> m_lgGainBlue;
    ClipLookProperty::LockableISOPredicateProperty m_iso;
    EnumWParamP<ClipLookTypes::GammaCurveType, K7QSDK::ImageGammaCurve> m_gammaCurve;
    EnumWParamP<ClipLookTypes::ColorSpaceType, K7QSDK::ImageColorSpace> m_colorSpace;
    EnumWParamP<ClipLookTypes::GammaCurveType, K7QSDK::ImageGammaCurve> m_imageGammaCurve;
    EnumWParamP<ClipLookTypes::ColorSpaceType, K7QSDK::ImageColorSpace> m_imageColorSpace;
    ClipLookProperty::LockablePrimitiveProperty<unsigned long> m_pdLogBlackPoint;
    ClipLookProperty::LockablePrimitiveProperty<unsigned long> m_pdLogWhitePoint;
    FloatP<float> m_pdLogGamma;
    ClipLookProperty::LockableCurvePredicateProperty m_lumaCurve;
    ClipLookProperty::LockableCurvePredicateProperty m_redCurve;
    ClipLookProperty::LockableCurvePredicateProperty m_greenCurve;
    ClipLookProperty::LockableCurvePredicateProperty m_blueCurve;
    EnumP<ClipLookTypes::DetailType, K7QSDK::ImageDetail> m_detail;
    EnumP<ClipLookTypes::OLPFCompensationType, K7QSDK::ImageOLPFCompensation> m_olpfCompensation;
    EnumP<ClipLookTypes::DenoiseType, K7QSDK::ImageDenoise> m_denoise;
    ClipLookProperty::LockableCorePrimitivePredicateProperty<bool> m_beb;
    bool m_blendliteValue = false;
    bool m_blendliteMeta = false;
    ClipLookProperty::LockableCorePrimitiveProperty<bool> m_blendlite;
    ClipLookProperty::LockableCorePrimitiveProperty<bool> m_restrictColorRange;
    EnumP<ClipLookTypes::ColorVersionType, K7QSDK::ColorVersion> m_colorVersion;
    FloatP<float> m_exposureAdjust;
    EnumP<ClipLookTypes::RollOffType, K7QSDK::RollOff> m_rollOff;
    EnumP<ClipLookTypes::ToneMapType, K7QSDK::ToneMap> m_outputToneMap;
    EnumP<ClipLookTypes::FlashingPixelAdjustmentType, K7QSDK::FlashingPixelAdjust> m_flashingPixelAdjustment;
    FloatP<float> m_slopeRed;
    FloatP<float> m_slopeGreen;
    FloatP<float> m_slopeBlue;
    FloatP<float> m_offsetRed;
    FloatP<float> m_offsetGreen;
    FloatP<float> m_offsetBlue;
    FloatP<float> m_powerRed;
    FloatP<float> m_powerGreen;
    FloatP<float> m_powerBlue;
    FloatP<float> m_saturationCDL;
    ClipLookProperty::LockablePrimitiveProperty<void*> m_creativeLUT;
    ClipLookProperty::LockableCorePrimitiveProperty<bool> m_enableCreativeLUT;
    CreativeLutPathProperty m_creativeLutPath{this};
    ClipLookProperty::LockableCorePrimitiveProperty<bool> m_qlm2Advanced;
    ClipLookProperty::LockableCorePrimitiveProperty<bool> m_cdlEnabled;
};
