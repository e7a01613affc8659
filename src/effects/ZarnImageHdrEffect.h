#pragma once

#include "effects/HdrBlendSettings.h"
#include "effects/ZarnImageEffect.h"

#include <QList>
#include <QString>

#include <atomic>

class ZarnImage;
namespace Effect {
class Context;
} // namespace Effect

// The blend of the two exposures of a dual-exposure raw clip. Its whole state is the shared blend
// settings, which the raw clip and the HDR panel edit through getData; the effect only writes their XML,
// gives their key and blends on the CPU.
class ZarnImageHdrEffect : public ZarnImageEffect
{
public:
    static constexpr char const* ClassId = "com.zarn.hdr";
    static constexpr char const* Name = "HDR";

    enum ApplyStatus : int
    {
        ApplyDone = 0,
        ApplyBadSourceCount = 1,
        ApplyUnsupportedPixelType = 2,
    };

    ZarnImageHdrEffect();

    // A deep copy of the blend settings, switched off, with track list [1].
    boost::shared_ptr<ZarnImageEffect> copy() const override;
    ShortString getName() const override { return ShortString(Name); }
    ShortString getClassID() const override { return ShortString(m_classId); }
    AvailableEffects getEffectId() const override { return Hdr; }
    QByteArray getSessionData() const override;
    void setSessionData(QByteArray const& data) override;
    QString unreadableValue(QByteArray const& data) const override;
    QByteArray getKey() const override { return m_settings->getKey(); }
    bool supportsThumbnails() const override { return false; }
    bool hasOCLImplementation() const override { return false; }
    bool hasValidSettings() const override { return true; }
    // Exactly when the mode is Duospan; the stored flag is not consulted.
    bool isEnabled() const override;
    void setEnabled(bool enabled) override { m_enabled.store(enabled); }
    bool isKeyEnabled() const override;
    QList<int> getFrameNumberTracks() const override { return m_frameNumberTracks; }

    // The settings themselves: edits through the pointer change this effect.
    HdrBlendSettingsPtr getData() const { return m_settings; }

    // Blends the context's one source buffer (the second exposure) into the image's decode buffer by the
    // bias. Both buffers must hold width × height × samples: the image's is checked against its decode
    // buffer size, the second against the context's source width, height and channels. Returns an
    // ApplyStatus; a refusal leaves both buffers untouched.
    int apply(ZarnImage& image, Effect::Context& context);

private:
    QString m_classId;
    HdrBlendSettingsPtr m_settings;
    std::atomic<bool> m_enabled{false};
    QList<int> m_frameNumberTracks;
};
