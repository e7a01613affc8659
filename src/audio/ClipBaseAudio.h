#pragma once

#include "core/LazySignal.h"
#include "frames/Mode.h"
#include "time/TimeCode.h"

#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>

class AudioClipData;

namespace bwf {
struct ixml;
}

// The audio of a clip, whatever its kind: the values that tie sound to picture, the result of the last
// time-code match, the channels chosen for playback, and the operations every user reads and changes it by.
class ClipBaseAudio
{
public:
    ClipBaseAudio() = default;
    ClipBaseAudio(const ClipBaseAudio&) = delete;
    ClipBaseAudio& operator=(const ClipBaseAudio&) = delete;

    virtual boost::shared_ptr<ClipBaseAudio> copy() const = 0;
    // Copies every base field (not the signals); emits nothing.
    virtual void setFrom(boost::shared_ptr<ClipBaseAudio> const& other);
    virtual unsigned long audio_channel_count() const = 0;
    virtual unsigned long audio_sample_rate() const = 0;
    virtual unsigned long audio_channel_mask() const = 0;
    virtual unsigned long long audio_num_samples() const = 0;
    virtual unsigned long audio_bits_per_sample() const = 0;
    virtual unsigned long getPlaybackAudioChannelMask() { return m_playbackAudioChannelMask; }
    virtual void setPlaybackAudioChannelMask(unsigned long mask) { m_playbackAudioChannelMask = mask; }
    // 0: no usable file or time code; -1: no overlap; 1: overlap.
    virtual int checkAudioFileForMatch(boost::shared_ptr<AudioClipData> const& file, int frequency);
    // The best overlap matching has adopted and the range it covers; a new match request starts from an
    // empty record, and undo puts the old one back.
    struct MatchRecord
    {
        std::int32_t overlappingFrames = 0;
        std::int32_t matchedStartTimeCode = 0;
        std::int32_t matchedEndTimeCode = 0;
    };
    MatchRecord matchRecord() const
    {
        return {m_overlappingFrames, m_matchedStartTimeCode, m_matchedEndTimeCode};
    }
    void setMatchRecord(MatchRecord const& record)
    {
        m_overlappingFrames = record.overlappingFrames;
        m_matchedStartTimeCode = record.matchedStartTimeCode;
        m_matchedEndTimeCode = record.matchedEndTimeCode;
    }
    virtual int getPrimaryAudioClipOverlappingFrames() { return m_overlappingFrames; }
    virtual int getMatchedStartTimeCode() { return m_matchedStartTimeCode; }
    virtual int getMatchedEndTimeCode() { return m_matchedEndTimeCode; }
    virtual int getMatchedTimeCodeOffset() { return m_matchedTimeCodeOffset; }
    virtual QString getAudioTimeCode() const { return m_audioTimeCode; }
    virtual QString getMatchedAudioTimeCode() const = 0;
    virtual QString getFrameAudioTimeCode(long frame) const = 0;
    virtual int getAudioTCFrequencyOverride() { return m_audioTCFrequencyOverride; }
    virtual void setAudioTCFrequencyOverride(unsigned long frequency) = 0;
    virtual long getVideoSlateFrame() const { return m_videoSlateFrame; }
    virtual void setVideoSlateFrame(long frame);
    virtual int getVideoSlatePosition() const { return 0; }
    virtual int getAudioSlatePosition() { return 0; }
    virtual void setAudioSlatePosition(int) {}
    virtual void initAudioData() = 0;
    virtual void setExternalAudioFile(QString const& path, QString const& id, int slatePosition, int offset,
                                      int frequency) = 0;
    virtual void setStartAbsTimeCode(TimeCode const& timeCode) { m_startAbsTimeCode = timeCode; }
    virtual void setTotalFrameCount(int count) { m_totalFrameCount = count; }
    virtual void setFrameRate(TOVA::framerate_t rate) { m_frameRate = rate; }
    virtual float getVideoFrameRate() { return 0.0f; }
    virtual bool audioDataExists() = 0;
    virtual bool isBWF() { return false; }
    virtual unsigned short getAudioEncoding() { return 0; }
    virtual bool isExternalAudio() = 0;
    virtual QString getFileName() = 0;
    virtual QString getId() { return QString(); }
    virtual boost::shared_ptr<bwf::ixml> getiXml() const { return {}; }
    virtual int getAudioSyncFrameOffset() { return 0; }
    virtual float frame_rate() const { return static_cast<float>(m_frameRate.fps); }

    TimeCode const& getStartAbsTimeCode() const { return m_startAbsTimeCode; }
    int getTotalFrameCount() const { return m_totalFrameCount; }
    TOVA::framerate_t const& getFrameRate() const { return m_frameRate; }

    // The rate audio time references are read at: the given frequency when above 0, else the sample rate,
    // scaled by 1.001 for 1001-denominator clips (48000 gives 48048).
    int timeCodeFrequency(int frequency, unsigned long sampleRate) const;
    // The integer frame rate matching counts in (23.976 gives 24).
    long matchFps() const;

    LazySignal<void()> audioChanged;
    LazySignal<void()> videoSlateChanged;
    LazySignal<void()> audioSlateChanged;

protected:
    // Destroyed through the shared reference of its own kind.
    ~ClipBaseAudio() = default;

    // Every base field of `other`.
    void copyBaseFrom(ClipBaseAudio const& other);
    // The time code of `frameNumber` at `rate`, as text.
    static QString timeCodeText(float rate, std::int32_t frameNumber);

    std::int32_t m_overlappingFrames = 0;
    std::int32_t m_matchedStartTimeCode = 0;
    std::int32_t m_matchedEndTimeCode = 0;
    std::int32_t m_matchedTimeCodeOffset = 0;
    std::int32_t m_audioTCFrequencyOverride = 0;
    std::int64_t m_videoSlateFrame = 0;
    TOVA::framerate_t m_frameRate;
    TimeCode m_startAbsTimeCode;
    std::int32_t m_totalFrameCount = 0;
    QString m_audioTimeCode;
    std::uint64_t m_playbackAudioChannelMask = 0;
};
