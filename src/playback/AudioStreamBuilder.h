#pragma once

#include <QByteArray>
#include <QReadWriteLock>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class AudioClipData;
class AudioSource;
class ClipBaseAudio;
class QBuffer;

namespace K7QSDK {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
}

// Turns a set of audio sources into one interleaved buffer of samples in one format: set up for a
// stretch, add sources whose channel masks give the output channels in order, load, copy out.
class AudioStreamBuilder
{
public:
    // How samples are stored; 1 occurs only as a source's stored format, 2 to 8 are output formats.
    enum AudioBufferFormat : int
    {
        FormatNone = 0,
        Format32LE = 1,
        Format24BEIn32 = 2,
        Format24LEIn32 = 3,
        Format24LESignExtended = 4,
        Format24LE = 5,
        Format24BE = 6,
        Format16LE = 7,
        Format16BE = 8,
    };

    enum State : int
    {
        Idle = 0,
        SettingUp = 1,
        SetUp = 2,
        Loaded = 4,
    };

    AudioStreamBuilder();
    ~AudioStreamBuilder();
    AudioStreamBuilder(AudioStreamBuilder const&) = delete;
    AudioStreamBuilder& operator=(AudioStreamBuilder const&) = delete;

    static uint64_t CountChannelsByMask(uint64_t mask);
    static uint64_t MaskFromChannelCount(uint64_t count);
    static uint64_t ChannelIndexByMask(uint64_t mask);
    static uint64_t getDestFormatSampleByteSize(AudioBufferFormat format);
    static uint64_t getFormatSampleBitCount(AudioBufferFormat format);
    static uint64_t getFormatSamplePackedBitCount(AudioBufferFormat format);
    static bool isFormatMSBAligned(AudioBufferFormat format);
    // Rounds `size` up to a multiple of 512 and allocates it with 511 spare bytes into `memory` (freed
    // with free()); answers the first 512-byte boundary within, null when the allocation fails.
    static unsigned char* alloc_512(uint64_t& size, unsigned char** memory);

    bool startSetup(AudioBufferFormat format, uint64_t sampleRate, uint64_t outputChannels);
    bool addSource(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, int64_t startSample,
                   uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset,
                   float videoFrameRate, uint64_t sampleRate);
    bool addSource(K7QSDK::Clip const* clip, int64_t startSample, uint64_t sampleCount, uint64_t channelMask,
                   uint64_t frameOffset, int32_t sampleOffset);
    bool addSource(boost::shared_ptr<AudioClipData> const& file, int64_t startSample, uint64_t sampleCount,
                   uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset, float videoFrameRate);
    bool addSource(boost::shared_ptr<ClipBaseAudio> const& audio, int64_t startSample, uint64_t sampleCount,
                   uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset, float videoFrameRate);
    bool addBlankSource(int64_t startSample, uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset,
                        int32_t sampleOffset, uint64_t sampleRate);
    // One stretch of a sequence source: `rows` output rows of a clip's audio, or of silence without one.
    struct SequencePiece
    {
        uint64_t rows = 0;
        boost::shared_ptr<ClipBaseAudio> audio;
        int64_t startSample = 0;
        uint64_t sampleCount = 0;
        uint64_t channelMask = 0;
        uint64_t frameOffset = 0;
        int32_t sampleOffset = 0;
        float videoFrameRate = 0;
        // For audio at another rate than the stream's: the stream sample (at the stream's rate) of the
        // first row, and the audio's sample heard at stream sample 0 (at the audio's rate).
        int64_t streamStart = 0;
        int64_t audioOrigin = 0;
    };
    // Pieces that follow each other in time as one source, its channels those of the first piece with
    // audio: a track whose stretch crosses slug edges. A piece that fails to decode is silent, so the
    // pieces after it keep their place; audio at another rate than the stream's is resampled to it.
    bool addSequenceSource(std::vector<SequencePiece> const& pieces);
    // One piece with audio as a source of its own, resampled to the stream's rate when at another; its
    // rows are the stream's samples. A read that fails fails the load, as for the other sources.
    bool addPieceSource(SequencePiece const& piece);
    bool finalizeSetup();

    // The convenience set-ups: one source from sample 0, output channels = the mask's channels.
    bool setup(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, AudioBufferFormat format,
               uint64_t sampleRate, uint64_t sampleCount, uint64_t channelMask, float videoFrameRate);
    bool setup(K7QSDK::Clip const* clip, AudioBufferFormat format, uint64_t sampleRate, uint64_t sampleCount,
               uint64_t channelMask);
    bool setup(boost::shared_ptr<AudioClipData> const& file, AudioBufferFormat format, uint64_t sampleRate,
               uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset,
               float videoFrameRate);
    bool setup(boost::shared_ptr<ClipBaseAudio> const& audio, AudioBufferFormat format, uint64_t sampleRate,
               uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset,
               float videoFrameRate);

    bool LoadBufferFromSource();
    // Decodes every source from `startSample` whatever the state; the current load's bytes, or an empty
    // array (and the builder idle) on failure.
    QByteArray LoadBufferFromSource(uint64_t startSample);
    bool mux(uint64_t sampleCount);

    // Each delivers the current load's bytes (not an earlier, longer load's), needs the loaded state and
    // leaves the builder idle.
    bool copyToCharBuffer(unsigned char* destination, uint64_t length);
    bool copyToQBuffer(QBuffer& buffer);
    bool copyToQByteArray(QByteArray& array);

    uint64_t getNumActualAudioTracks() const;
    uint64_t getNumOutputAudioTracks() const;

    State getState() const { return m_state; }
    AudioBufferFormat getFormat() const { return m_format; }
    uint64_t getSampleRate() const { return m_sampleRate; }
    uint64_t getSampleCount() const { return m_sampleCount; }
    uint64_t getOutputChannels() const { return m_outputChannels; }
    // Bytes of the current load: sample count x output channels x bytes per sample.
    uint64_t getLoadedByteSize() const;
    // Bytes allocated for output; only ever grows.
    uint64_t getBufferCapacity() const { return m_bufferSize; }
    unsigned char const* getBuffer() const { return m_buffer; }

private:
    // Appends a set-up source under the list lock; false (nothing kept) when `setupSource` fails.
    template <typename Source, typename SetupFunction> bool append(SetupFunction&& setupSource);
    bool decodeAll(bool fromStart, uint64_t startSample);
    bool finishConvenienceSetup(bool added);

    State m_state = Idle;
    AudioBufferFormat m_format = FormatNone;
    uint64_t m_sampleRate = 0;
    uint64_t m_sampleCount = 0;
    uint64_t m_outputChannels = 0;
    unsigned char* m_bufferMemory = nullptr;
    unsigned char* m_buffer = nullptr;
    uint64_t m_bufferSize = 0;
    std::vector<std::unique_ptr<AudioSource>> m_sources;
    mutable QReadWriteLock m_listLock;
};
