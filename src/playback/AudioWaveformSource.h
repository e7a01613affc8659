#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>

class AudioClipData;
class AudioStreamBuilder;

namespace TOVA {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
}

// Which channel of which audio a waveform shows.
class AudioWaveformSource
{
public:
    enum SourceType : int
    {
        ExternalAudio = 0,
        CameraAudio = 1,
    };

    AudioWaveformSource(SourceType type, int32_t channel) : m_type(type), m_channel(channel) {}
    virtual ~AudioWaveformSource() = default;

    SourceType getSourceType() const { return m_type; }
    int32_t getChannel() const { return m_channel; }
    uint64_t getMask() const { return m_channel >= 0 && m_channel < 64 ? uint64_t(1) << m_channel : 0; }

    virtual uint64_t getSampleRate() = 0;
    virtual double getVideoFrameRate() = 0;
    virtual uint64_t getSampleCount() = 0;
    virtual bool addToStreamBuilder(AudioStreamBuilder& builder, int64_t startSample,
                                    int64_t sampleCount) = 0;

private:
    SourceType m_type;
    int32_t m_channel;
};

typedef boost::shared_ptr<AudioWaveformSource> AudioWaveformSourcePtr;

// One channel of an external audio file attached to a clip, read in slate sync with the clip's frames.
class AudioWaveformExternalSource : public AudioWaveformSource
{
public:
    AudioWaveformExternalSource(boost::shared_ptr<TOVA::Clip> const& clip,
                                boost::shared_ptr<AudioClipData> const& file, int32_t channel);

    uint64_t getSampleRate() override;
    double getVideoFrameRate() override;
    uint64_t getSampleCount() override;
    bool addToStreamBuilder(AudioStreamBuilder& builder, int64_t startSample, int64_t sampleCount) override;

private:
    boost::shared_ptr<TOVA::Clip> m_clip;
    boost::shared_ptr<AudioClipData> m_file;
};

// One channel of a raw clip's own audio, read through a timeline of that clip made on first use.
class AudioWaveformCameraSource : public AudioWaveformSource
{
public:
    AudioWaveformCameraSource(boost::shared_ptr<TOVA::Clip> const& clip, int32_t channel);

    uint64_t getSampleRate() override;
    double getVideoFrameRate() override;
    uint64_t getSampleCount() override;
    bool addToStreamBuilder(AudioStreamBuilder& builder, int64_t startSample, int64_t sampleCount) override;

    // The stream mask of `channel` among the lowest four recorded channels of `clipMask`; 0 when the
    // clip has no such channel.
    static uint64_t channelMask(uint64_t clipMask, int32_t channel);

private:
    boost::shared_ptr<TOVA::Clip> m_clip;
    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
};
