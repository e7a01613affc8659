/*
 * Supplies one channel of audio, from an attached file or from the clip itself, to the stream
 * builder that loads a waveform. AudioWaveformStream::setup() asks a source for its mask, sample
 * rate and frame rate, works out the window in samples at that rate and passes it to
 * addToStreamBuilder(). A missing clip or file shows as a rate of 0, which makes that setup fail.
 */
#include "playback/AudioWaveformSource.h"

#include "audio/AudioClipData.h"
#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "playback/AudioStreamBuilder.h"
#include "timeline/TimeLine_Core.h"

#include <boost/make_shared.hpp>

#include <algorithm>

AudioWaveformExternalSource::AudioWaveformExternalSource(boost::shared_ptr<TOVA::Clip> const& clip,
                                                         boost::shared_ptr<AudioClipData> const& file,
                                                         int32_t channel)
    : AudioWaveformSource(ExternalAudio, channel), m_clip(clip), m_file(file)
{
}

uint64_t AudioWaveformExternalSource::getSampleRate()
{
    return m_file ? m_file->GetSampleRate() : 0;
}

double AudioWaveformExternalSource::getVideoFrameRate()
{
    return m_file ? double(m_file->GetVideoFrameRate()) : 0.0;
}

uint64_t AudioWaveformExternalSource::getSampleCount()
{
    return m_file ? m_file->GetNumberOfSamples() : 0;
}

// A negative start is passed on as it is, together with the slate frame of the video and the slate
// position of the audio. The count is clamped at 0, because -1 converted to unsigned would ask for
// 18446744073709551615 samples.
bool AudioWaveformExternalSource::addToStreamBuilder(AudioStreamBuilder& builder, int64_t startSample,
                                                     int64_t sampleCount)
{
    boost::shared_ptr<ClipBaseAudio> const audio = m_clip ? m_clip->getBaseAudio() : nullptr;
    if (!audio || !m_file)
        return false;
    return builder.addSource(m_file, startSample, uint64_t(std::max<int64_t>(0, sampleCount)), getMask(),
                             uint64_t(audio->getVideoSlateFrame()), audio->getAudioSlatePosition(),
                             m_file->GetVideoFrameRate());
}

AudioWaveformCameraSource::AudioWaveformCameraSource(boost::shared_ptr<TOVA::Clip> const& clip,
                                                     int32_t channel)
    : AudioWaveformSource(CameraAudio, channel), m_clip(clip)
{
}

uint64_t AudioWaveformCameraSource::getSampleRate()
{
    return m_clip ? m_clip->audio_sample_rate() : 0;
}

double AudioWaveformCameraSource::getVideoFrameRate()
{
    return m_clip ? m_clip->frame_rate().fps : 0.0;
}

uint64_t AudioWaveformCameraSource::getSampleCount()
{
    return m_clip ? m_clip->audio_sample_count() : 0;
}

// Counts the set bits from the lowest up until `channel` of them have been passed. With a clip
// mask of binary 1010, channel 0 gives 2, channel 1 gives 8 and channel 2 gives 0. A negative
// channel matches no rank and also gives 0.
uint64_t AudioWaveformCameraSource::channelMask(uint64_t clipMask, int32_t channel)
{
    int32_t rank = 0;
    for (int bit = 0; bit < 4; ++bit) {
        if (!(clipMask & (uint64_t(1) << bit)))
            continue;
        if (rank++ == channel)
            return uint64_t(1) << bit;
    }
    return 0;
}

bool AudioWaveformCameraSource::addToStreamBuilder(AudioStreamBuilder& builder, int64_t startSample,
                                                   int64_t sampleCount)
{
    if (!m_clip)
        return false;
    // The window is asked for in the clip's own samples: a raw clip's sound is read from there directly,
    // where a one-clip timeline would count from the clip's in point.
    boost::shared_ptr<TOVA::Clip> source = m_clip;
    // For a Clip3d the sound is read from its active clip, while the channel mask below still
    // comes from m_clip.
    if (source->getClipType() == 3)
        if (auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(source))
            source = stereo->getActiveClip();
    // The start is clamped at 0 here and in the timeline case, which is why the renderer leaves
    // blank columns for a window that begins before frame 0.
    if (auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(source); raw && raw->getClip())
        return builder.addSource(raw->getClip(), std::max<int64_t>(0, startSample),
                                 uint64_t(std::max<int64_t>(0, sampleCount)),
                                 channelMask(m_clip->audio_channel_mask(), getChannel()), 0, 0);
    // The timeline is kept for later calls. Its creation takes no lock, so calls on one source
    // must not overlap.
    if (!m_timeline)
        m_timeline = boost::make_shared<TIMELINE::TimeLine_Core>(m_clip, true);
    return builder.addSource(m_timeline, std::max<int64_t>(0, startSample),
                             uint64_t(std::max<int64_t>(0, sampleCount)),
                             channelMask(m_clip->audio_channel_mask(), getChannel()), 0, 0,
                             static_cast<float>(m_clip->frame_rate().fps), m_clip->audio_sample_rate());
}
