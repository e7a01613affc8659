/*
 * Supplies the shared behaviour of a clip's audio: copying the base values, announcing slate
 * changes, and turning rates and frame numbers into what time-code matching needs. The derived
 * kinds call timeCodeFrequency and matchFps together, so that sound and picture are counted on the
 * same scale.
 */
#include "audio/ClipBaseAudio.h"

#include "audio/AudioRounding.h"

void ClipBaseAudio::setFrom(boost::shared_ptr<ClipBaseAudio> const& other)
{
    // A null source or the clip itself leaves everything as it was.
    if (other && other.get() != this)
        copyBaseFrom(*other);
}

void ClipBaseAudio::copyBaseFrom(ClipBaseAudio const& other)
{
    m_overlappingFrames = other.m_overlappingFrames;
    m_matchedStartTimeCode = other.m_matchedStartTimeCode;
    m_matchedEndTimeCode = other.m_matchedEndTimeCode;
    m_matchedTimeCodeOffset = other.m_matchedTimeCodeOffset;
    m_audioTCFrequencyOverride = other.m_audioTCFrequencyOverride;
    m_videoSlateFrame = other.m_videoSlateFrame;
    m_frameRate = other.m_frameRate;
    m_startAbsTimeCode = other.m_startAbsTimeCode;
    m_totalFrameCount = other.m_totalFrameCount;
    m_audioTimeCode = other.m_audioTimeCode;
    m_playbackAudioChannelMask = other.m_playbackAudioChannelMask;
}

// The base has nothing to compare a file with, so it reports 0 until a derived kind overrides it.
int ClipBaseAudio::checkAudioFileForMatch(boost::shared_ptr<AudioClipData> const&, int)
{
    return 0;
}

void ClipBaseAudio::setVideoSlateFrame(long frame)
{
    // Stored before either signal, so listeners read the new frame.
    m_videoSlateFrame = frame;
    videoSlateChanged();
    audioChanged();
}

int ClipBaseAudio::timeCodeFrequency(int frequency, unsigned long sampleRate) const
{
    if (frequency > 0)
        return frequency;
    float rate = static_cast<float>(sampleRate);
    if (m_frameRate.denominator == 1001)
        rate = rate + static_cast<float>(static_cast<double>(rate) * 0.001);
    // The fraction is cut off, not rounded: 44100 gives 44144.1 and so 44144.
    return static_cast<int>(rate);
}

long ClipBaseAudio::matchFps() const
{
    return AudioRounding::nearest(frame_rate());
}

QString ClipBaseAudio::timeCodeText(float rate, std::int32_t frameNumber)
{
    TimeCode timeCode;
    timeCode.setFromFrameNum(rate, frameNumber);
    return timeCode.toString();
}
