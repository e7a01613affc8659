#pragma once

#include "audio/BaseAudioReader.h"

#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>

// One audio file attached to a clip: the numbers that describe the file, the values that attach it to
// the clip, and its samples. Every AudioClipData of one path shares one reader, so a file is opened and
// parsed once however many clips use it.
class AudioClipData
{
public:
    AudioClipData(QString const& fileName, QString const& id = QString());
    AudioClipData(const AudioClipData&) = delete;
    AudioClipData& operator=(const AudioClipData&) = delete;
    ~AudioClipData();

    bool isValid() const;
    // Why the reader refused the file, in words; empty when it did not or cannot tell.
    QString refusal() const;
    // Why a file that reads holds less than its header says (copied or written in part), in words: what
    // a render cannot read of it; empty when it is whole.
    QString cutShort() const;
    bool isBWF() const;
    unsigned short getAudioEncoding() const;

    // A new object on the same reader, with this one's id, slate position, offset and video frame rate.
    boost::shared_ptr<AudioClipData> copy() const;

    boost::shared_ptr<bwf::ixml> GetiXml() const;
    QString GetOriginationDate() const;
    QString GetFileName() const { return m_fileName; }
    QString GetId() const { return m_id; }

    uint64_t GetChannels() const { return m_channels; }
    void SetChannels(uint64_t value) { m_channels = value; }
    uint64_t GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(uint64_t value) { m_sampleRate = value; }
    uint64_t GetDataRate() const { return m_dataRate; }
    void SetDataRate(uint64_t value) { m_dataRate = value; }
    uint64_t GetBitsPerSample() const { return m_bitsPerSample; }
    void SetBitsPerSample(uint64_t value) { m_bitsPerSample = value; }
    uint64_t GetTimeCodeLow() const { return m_timeCodeLow; }
    void SetTimeCodeLow(uint64_t value) { m_timeCodeLow = value; }
    uint64_t GetTimeCodeHigh() const { return m_timeCodeHigh; }
    void SetTimeCodeHigh(uint64_t value) { m_timeCodeHigh = value; }
    int64_t GetSlatePosition() const { return m_slatePosition; }
    void SetSlatePosition(int64_t value) { m_slatePosition = value; }
    uint64_t GetNumberOfSamples() const { return m_numberOfSamples; }
    void SetNumberOfSamples(uint64_t value) { m_numberOfSamples = value; }
    int64_t GetOffset() const { return m_offset; }
    void SetOffset(int64_t value) { m_offset = value; }
    float GetVideoFrameRate() const { return m_videoFrameRate; }
    void SetVideoFrameRate(float value) { m_videoFrameRate = value; }

    // The time of day of the time reference (samples since midnight, both words) at a frame rate,
    // counted at `sampleRateOverride` when above 0 (the clip's time-code frequency) or the file's rate.
    bool GetTimeCode(long& hours, long& minutes, long& seconds, long& frames, int sampleRateOverride,
                     float frameRate) const;

    // Reads `count` sample frames at `position + sampleOffset` less the first sample of video frame
    // `frameOffset` into `buffer` (`bufferSize` bytes), each sample `deliveredSampleBytes` wide: as the
    // file stores them, except 8-bit (unsigned) samples, which come as signed 16-bit. What lies before the
    // file's start or after its end is silence. Returns the reader's amount, 0 when nothing overlaps the
    // file, -1 when the read failed.
    long GetSamples(long sampleOffset, long frameOffset, float frameRate, long position, unsigned long count,
                    unsigned char* buffer, unsigned long bufferSize);

    // The bytes of one sample as GetSamples delivers it, for a file of `bitsPerSample`: the whole bytes
    // that hold the bits, 2 for 8-bit files; 0 when there are no bits.
    static uint64_t deliveredSampleBytes(uint64_t bitsPerSample);

    // How many readers the shared table holds (for tests and diagnostics).
    static int loadedFileCount();

private:
    QString m_id;
    QString m_fileName;
    int64_t m_slatePosition = 0;
    uint64_t m_numberOfSamples = 0;
    int64_t m_offset = 0;
    float m_videoFrameRate = 24.0f;
    uint64_t m_timeCodeLow = 0;
    uint64_t m_timeCodeHigh = 0;
    uint64_t m_channels = 0;
    uint64_t m_sampleRate = 0;
    uint64_t m_dataRate = 0;
    uint64_t m_bitsPerSample = 0;
    boost::shared_ptr<BaseAudioReader> m_reader;
};
