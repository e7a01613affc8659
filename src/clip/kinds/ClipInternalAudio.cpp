/*
 * Presents the sound of a K7QClip as a ClipBaseAudio. setExternalAudioFile opens the clip, and the
 * stream getters then forward to m_rawClip, answering 0 or an empty name while there is none. Time
 * codes start from m_audioTimeCode, are read at the matchFps() rate and then moved by the distance
 * from the slate frame.
 */
#include "clip/kinds/ClipInternalAudio.h"

#include "clip/kinds/K7QClip.h"
#include "core/Logger.h"

#include <boost/make_shared.hpp>

boost::shared_ptr<ClipBaseAudio> ClipInternalAudio::copy() const
{
    auto result = boost::make_shared<ClipInternalAudio>();
    result->copyBaseFrom(*this);
    // The copy gets a clip of its own, whereas setFrom shares the other's.
    if (m_rawClip)
        result->m_rawClip = boost::dynamic_pointer_cast<TOVA::K7QClip>(m_rawClip->copy(true, false));
    return result;
}

void ClipInternalAudio::setFrom(boost::shared_ptr<ClipInternalAudio> const& other)
{
    if (!other || other.get() == this)
        return;
    ClipBaseAudio::setFrom(other);
    m_rawClip = other->m_rawClip;
}

unsigned long ClipInternalAudio::audio_channel_count() const
{
    return m_rawClip ? m_rawClip->audio_channel_count() : 0;
}

unsigned long ClipInternalAudio::audio_sample_rate() const
{
    return m_rawClip ? m_rawClip->audio_sample_rate() : 0;
}

unsigned long ClipInternalAudio::audio_channel_mask() const
{
    return m_rawClip ? m_rawClip->audio_channel_mask() : 0;
}

unsigned long long ClipInternalAudio::audio_num_samples() const
{
    return m_rawClip ? m_rawClip->audio_sample_count() : 0;
}

unsigned long ClipInternalAudio::audio_bits_per_sample() const
{
    return m_rawClip ? m_rawClip->audio_sample_size() : 0;
}

float ClipInternalAudio::getVideoFrameRate()
{
    return m_rawClip ? static_cast<float>(m_rawClip->frame_rate().fps) : 0.0f;
}

QString ClipInternalAudio::getFileName()
{
    return m_rawClip ? m_rawClip->name() : QString();
}

QString ClipInternalAudio::getMatchedAudioTimeCode() const
{
    float const fps = static_cast<float>(matchFps());
    TimeCode timeCode;
    timeCode.parse(fps, m_audioTimeCode, true);
    return timeCodeText(fps, timeCode.getFrameNum(fps));
}

QString ClipInternalAudio::getFrameAudioTimeCode(long frame) const
{
    float const rate = frame_rate();
    TimeCode timeCode;
    timeCode.parse(rate, getMatchedAudioTimeCode(), true);
    // At the slate frame the matched time code comes out unchanged. With the slate at frame 10,
    // frame 34 lies 24 frames later and frame 4 lies 6 earlier.
    return timeCodeText(rate,
                        timeCode.getFrameNum(rate) + static_cast<std::int32_t>(frame - m_videoSlateFrame));
}

void ClipInternalAudio::setAudioTCFrequencyOverride(unsigned long frequency)
{
    // Zero means that the frequency is derived from the sample rate of m_rawClip, which must
    // therefore be set first.
    m_audioTCFrequencyOverride =
        frequency > 0 ? static_cast<std::int32_t>(frequency) : timeCodeFrequency(0, audio_sample_rate());
    m_audioTimeCode = QStringLiteral("00:00:00:00");
    audioChanged();
}

void ClipInternalAudio::initAudioData()
{
    Logger::Instance().log(11, "ClipInternalAudio::initAudioData()");
    m_rawClip.reset();
}

void ClipInternalAudio::setExternalAudioFile(QString const& path, QString const& id, int slatePosition,
                                             int offset, int frequency)
{
    Logger::Instance().log(11, "Clip()::setInternalAudioFile(%s, %s, %d, %d, %d)",
                           path.toLocal8Bit().constData(), id.toLocal8Bit().constData(), slatePosition,
                           offset, frequency);
    // Given "left.mov|right.mov.clip3d", left.mov is opened, while path keeps the full name for
    // the log.
    QString clipPath = path;
    // A 3D clip names its eyes' files joined by "|": the first eye carries the sound.
    if (clipPath.endsWith(QLatin1String(".clip3d"), Qt::CaseInsensitive))
        clipPath = clipPath.section(QLatin1Char('|'), 0, 0);
    bool const autosave = true;
    auto rawClip = boost::make_shared<TOVA::K7QClip>(clipPath, autosave, 0, "", 0);
    // A failed load returns before m_rawClip is touched, so the previous sound stays in place.
    if (!rawClip->is_loaded()) {
        Logger::Instance().log(1, "Error loading external audio file %s", path.toLocal8Bit().constData());
        return;
    }
    m_rawClip = rawClip;
    // Negative values become 0 here, since a cast to unsigned would turn them into huge
    // frequencies.
    setAudioTCFrequencyOverride(static_cast<unsigned long>(frequency > 0 ? frequency : 0));
    audioChanged();
}
