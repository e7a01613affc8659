/*
 * Answers the program's audio queries for sound held in a raw clip. The one piece of state is a
 * shared pointer to that clip, null after default construction, and audioDataExists() goes by this
 * pointer alone.
 */
#pragma once

#include "audio/ClipBaseAudio.h"

namespace TOVA {
class K7QClip;
}

// The sound recorded inside the raw camera file, read through a raw clip.
class ClipInternalAudio final : public ClipBaseAudio
{
public:
    ClipInternalAudio() = default;
    ~ClipInternalAudio() = default;

    boost::shared_ptr<ClipBaseAudio> copy() const override;
    using ClipBaseAudio::setFrom;
    // Declaring this overload would hide the base class's setFrom, hence the using-declaration
    // before it.
    virtual void setFrom(boost::shared_ptr<ClipInternalAudio> const& other);
    virtual boost::shared_ptr<TOVA::K7QClip> getAudioClip() const { return m_rawClip; }

    unsigned long audio_channel_count() const override;
    unsigned long audio_sample_rate() const override;
    unsigned long audio_channel_mask() const override;
    unsigned long long audio_num_samples() const override;
    unsigned long audio_bits_per_sample() const override;
    QString getMatchedAudioTimeCode() const override;
    QString getFrameAudioTimeCode(long frame) const override;
    void setAudioTCFrequencyOverride(unsigned long frequency) override;
    void initAudioData() override;
    void setExternalAudioFile(QString const& path, QString const& id, int slatePosition, int offset,
                              int frequency) override;
    float getVideoFrameRate() override;
    // True as soon as a clip is attached; it does not look at the channel or sample count.
    bool audioDataExists() override { return static_cast<bool>(m_rawClip); }
    bool isExternalAudio() override { return false; }
    QString getFileName() override;

private:
    // Shared ownership keeps the clip alive for as long as this object holds it.
    boost::shared_ptr<TOVA::K7QClip> m_rawClip;
};
