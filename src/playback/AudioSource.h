#pragma once

#include "playback/AudioStreamBuilder.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class AudioClipData;
class ClipBaseAudio;

namespace K7QSDK {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
}

// One input of an audio stream: a stretch of samples from one place, decoded into a buffer of its own
// and read sample by sample, converted into the stream's format. Created only by AudioStreamBuilder.
class AudioSource
{
public:
    using AudioBufferFormat = AudioStreamBuilder::AudioBufferFormat;

    AudioSource() = default;
    AudioSource(AudioSource const&) = delete;
    AudioSource& operator=(AudioSource const&) = delete;
    virtual ~AudioSource();

    virtual bool setup(AudioBufferFormat format, int64_t startSample, uint64_t sampleCount,
                       uint64_t sampleRate, uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset);
    virtual bool prepareBuffer();
    virtual bool decodeSamples(uint64_t startSample, uint64_t& count);
    virtual bool decodeSamples(uint64_t& count);
    virtual bool getSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex,
                           uint64_t channel, uint64_t streamSampleRate);
    virtual bool isExtAudio() { return true; }
    virtual uint64_t getChannelMask() { return m_channelMask; }
    virtual int32_t getStartSample() { return static_cast<int32_t>(m_startSample); }
    virtual int32_t getSampleCount() { return static_cast<int32_t>(m_sampleCount); }
    virtual int32_t getSampleRate() { return static_cast<int32_t>(m_sampleRate); }
    virtual int32_t getChannelCount() { return static_cast<int32_t>(m_channelCount); }
    virtual uint64_t getFormatSampleByteSize() const;
    // The samples of stream channel `channel` for rows 0 to rows - 1, each as the low `bytes` bytes of
    // what getSample gives, written `stride` bytes apart: one call per channel instead of one per sample.
    virtual void fillChannel(unsigned char* out, uint64_t stride, uint64_t bytes,
                             AudioBufferFormat destination, uint64_t rows, uint64_t channel);

    // The stored format of an audio file's samples as AudioClipData delivers them, by the file's bits
    // per sample: 16-bit for 8-bit and 16-bit files, 24-bit for 24-bit files, 32-bit for 32-bit files.
    static AudioBufferFormat fileFormat(uint64_t bitsPerSample);

    unsigned char const* buffer() const { return m_buffer; }
    uint64_t bufferCapacity() const { return m_bufferCapacity; }
    AudioBufferFormat format() const { return m_format; }

protected:
    // The buffer channel that stream channel `channel` reads; -1 when it is silent.
    virtual int64_t bufferChannel(uint64_t channel);
    // Reads the stored sample of buffer channel `channel` (no clip-mask mapping) into `out`.
    bool readStoredSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex,
                          uint64_t channel) const;
    // The buffer channel of stream channel `channel` under a clip's channel mask; -1 when that channel is
    // not recorded (silent).
    static int64_t channelUnderMask(uint64_t clipMask, uint64_t channel);
    // Decodes from a raw clip handle into the buffer (count is lowered by the SDK when it has less).
    bool decodeFromClip(K7QSDK::Clip const* clip, uint64_t& count);

    uint64_t m_channelCount = 0;
    uint64_t m_channelMask = 0;
    uint64_t m_frameOffset = 0;
    int32_t m_sampleOffset = 0;
    int64_t m_startSample = 0;
    uint64_t m_sampleCount = 0;
    uint64_t m_sampleRate = 0;
    AudioBufferFormat m_format = AudioStreamBuilder::FormatNone;
    unsigned char* m_bufferMemory = nullptr;
    unsigned char* m_buffer = nullptr;
    uint64_t m_bufferCapacity = 0;
};

// Silence, in format 2; one channel per set bit of the mask.
class AudioSourceBlank : public AudioSource
{
public:
    virtual bool setup(int64_t startSample, uint64_t sampleCount, uint64_t sampleRate, uint64_t channelMask,
                       uint64_t frameOffset, int32_t sampleOffset);
    using AudioSource::decodeSamples;
    using AudioSource::setup;
    bool decodeSamples(uint64_t& count) override;
    bool getSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex, uint64_t channel,
                   uint64_t streamSampleRate) override;
    bool isExtAudio() override { return false; }

protected:
    int64_t bufferChannel(uint64_t channel) override;
};

// A raw clip's own audio through the SDK handle (not owned).
class AudioSourceK7Q : public AudioSource
{
public:
    virtual bool setup(K7QSDK::Clip const* clip, int64_t startSample, uint64_t sampleCount,
                       uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset);
    using AudioSource::decodeSamples;
    using AudioSource::setup;
    bool decodeSamples(uint64_t& count) override;
    bool getSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex, uint64_t channel,
                   uint64_t streamSampleRate) override;
    bool isExtAudio() override { return false; }
    uint64_t clipChannelMask() const { return m_clipChannelMask; }

protected:
    int64_t bufferChannel(uint64_t channel) override;

    K7QSDK::Clip const* m_clip = nullptr;
    uint32_t m_clipChannelMask = 0;
};

// The raw clip a timeline shows at the source's start sample.
class AudioSourceTimeLine : public AudioSourceK7Q
{
public:
    using AudioSourceK7Q::setup;
    virtual bool setup(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, int64_t startSample,
                       uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset,
                       float videoFrameRate, uint64_t sampleRate);

private:
    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
};

// A loaded audio file, stored in its own sample size (fileFormat).
class AudioSourceAudioClipData : public AudioSource
{
public:
    using AudioSource::setup;
    virtual bool setup(boost::shared_ptr<AudioClipData> const& file, int64_t startSample,
                       uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset,
                       float videoFrameRate);
    using AudioSource::decodeSamples;
    bool decodeSamples(uint64_t& count) override;

private:
    boost::shared_ptr<AudioClipData> m_file;
    float m_videoFrameRate = 0.0f;
};

// A clip's audio object: its external files (by bit depth) or its in-camera audio (format 2).
class AudioSourceClipBaseAudio : public AudioSource
{
public:
    using AudioSource::setup;
    virtual bool setup(boost::shared_ptr<ClipBaseAudio> const& audio, int64_t startSample,
                       uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset,
                       float videoFrameRate);
    using AudioSource::decodeSamples;
    bool decodeSamples(uint64_t& count) override;
    bool getSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex, uint64_t channel,
                   uint64_t streamSampleRate) override;
    bool isExtAudio() override;

protected:
    int64_t bufferChannel(uint64_t channel) override;

private:
    boost::shared_ptr<ClipBaseAudio> m_audio;
    float m_videoFrameRate = 0.0f;
    bool m_external = false;
    uint64_t m_clipChannelMask = 0;
};

// A clip's audio at another rate than the stream's, resampled into the stream's rows: the piece's rows
// are stream samples from its stream start, each the audio heard there (SampleRateConverter).
class AudioSourceResampled : public AudioSource
{
public:
    using AudioSource::decodeSamples;
    using AudioSource::setup;
    AudioSourceResampled();
    ~AudioSourceResampled() override;
    bool setup(AudioStreamBuilder::SequencePiece const& piece, uint64_t streamRate);
    bool decodeSamples(uint64_t& count) override;
    bool isExtAudio() override;

private:
    struct Conversion;
    std::unique_ptr<Conversion> m_conversion;
};

// Pieces of clip audio and silence one after another in time, each filling its own rows of the stream.
// Stream channel n of the sequence is the n-th channel of each piece's own mask.
class AudioSourceSequence : public AudioSource
{
public:
    using AudioSource::decodeSamples;
    using AudioSource::setup;
    // `streamRate` is the rate of the rows; 0 takes every piece's audio as it is.
    bool setup(std::vector<AudioStreamBuilder::SequencePiece> const& pieces, uint64_t streamRate = 0);
    bool decodeSamples(uint64_t& count) override;
    bool getSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex, uint64_t channel,
                   uint64_t streamSampleRate) override;
    void fillChannel(unsigned char* out, uint64_t stride, uint64_t bytes, AudioBufferFormat destination,
                     uint64_t rows, uint64_t channel) override;
    bool isExtAudio() override { return false; }

private:
    struct Piece
    {
        uint64_t firstRow = 0;
        uint64_t rows = 0;
        uint64_t decoded = 0;
        std::unique_ptr<AudioSource> source;
    };
    // The piece's own channel that plays as stream channel `channel`; -1 when it has none.
    int64_t pieceChannel(Piece const& piece, uint64_t channel) const;

    std::vector<Piece> m_pieces;
};
