/*
 * Collects audio sources, has them decoded, and interleaves their channels into one sample buffer
 * that is then copied out. The order is kept by m_state: startSetup opens a set-up, sources can be
 * added only while it is open, finalizeSetup closes it, LoadBufferFromSource decodes and muxes,
 * and a copy call hands out the bytes and returns to idle. The convenience setups run the steps up
 * to the closed set-up in one call. The output buffer is kept between loads and replaced only when
 * a load needs more room, so the byte count of a load is computed from its sample count and not
 * from the buffer.
 */
#include "playback/AudioStreamBuilder.h"

#include "core/Logger.h"
#include "playback/AudioSource.h"

#include <QBuffer>

#include <bit>
#include <cstdlib>
#include <cstring>

// Constructor and destructor are defined here, where AudioSource is a complete type; the header
// only declares it, which is not enough to destroy the list of unique_ptr.
AudioStreamBuilder::AudioStreamBuilder() = default;

AudioStreamBuilder::~AudioStreamBuilder()
{
    // Free the pointer malloc gave; m_buffer may lie up to 511 bytes further on.
    std::free(m_bufferMemory);
}

uint64_t AudioStreamBuilder::CountChannelsByMask(uint64_t mask)
{
    // Only the low 32 bits count as channels, matching the 32 bits that mux walks.
    return std::popcount(mask & 0xFFFFFFFFu);
}

// The lowest `count` bits set: 2 gives binary 11. From 32 upwards every one of the 64 bits is set,
// which also keeps the shift below the width of the type, and CountChannelsByMask turns such a
// mask back into 32.
uint64_t AudioStreamBuilder::MaskFromChannelCount(uint64_t count)
{
    if (count == 0)
        return 0;
    if (count >= 32)
        return ~uint64_t(0);
    return (uint64_t(1) << count) - 1;
}

// One-based position of the lowest set bit, so 0 is free to mean no channel: binary 100 gives 3.
uint64_t AudioStreamBuilder::ChannelIndexByMask(uint64_t mask)
{
    uint64_t const low = mask & 0xFFFFFFFFu;
    return low ? uint64_t(std::countr_zero(low)) + 1 : 0;
}

// Bytes one sample takes in the buffer. An unknown format gives 0, which makes mux compute a size
// of 0 and stop.
uint64_t AudioStreamBuilder::getDestFormatSampleByteSize(AudioBufferFormat format)
{
    switch (format) {
    case 1:
    case 2:
    case 3:
    case 4:
        return 4;
    case 5:
    case 6:
        return 3;
    case 7:
    case 8:
        return 2;
    default:
        return 0;
    }
}

// Bits that carry sound, unlike the packed count below, which includes padding: format 2 has 24
// here and 32 there.
uint64_t AudioStreamBuilder::getFormatSampleBitCount(AudioBufferFormat format)
{
    switch (format) {
    case 1:
        return 32;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return 24;
    case 7:
    case 8:
        return 16;
    default:
        return 0;
    }
}

uint64_t AudioStreamBuilder::getFormatSamplePackedBitCount(AudioBufferFormat format)
{
    return getDestFormatSampleByteSize(format) * 8;
}

bool AudioStreamBuilder::isFormatMSBAligned(AudioBufferFormat format)
{
    return format == 2 || format == 6 || format == 8;
}

unsigned char* AudioStreamBuilder::alloc_512(uint64_t& size, unsigned char** memory)
{
    size = (size + 511) / 512 * 512;
    *memory = static_cast<unsigned char*>(std::malloc(size + 511));
    if (!*memory)
        return nullptr;
    uintptr_t const address = reinterpret_cast<uintptr_t>(*memory);
    // The outer remainder keeps an already aligned address where it is. For a size of 1000, now
    // 1024, and an address with remainder 16, the step is 496; the largest step, 511, just fits
    // the spare bytes.
    return *memory + ((512 - address % 512) % 512);
}

bool AudioStreamBuilder::startSetup(AudioBufferFormat format, uint64_t sampleRate, uint64_t outputChannels)
{
    // An open set-up can't be started again; from any other state a new start is accepted and
    // drops the previous sources.
    if (m_state == SettingUp)
        return false;
    m_state = SettingUp;
    if (format < 2 || format > 8) {
        m_state = Idle;
        return false;
    }
    m_format = format;
    {
        QWriteLocker locker(&m_listLock);
        m_sources.clear();
    }
    m_sampleRate = sampleRate;
    m_outputChannels = outputChannels;
    return true;
}

// The source is set up while the write lock is held, so `setupSource` must not call builder
// methods that take the list lock: the lock is not recursive. A source joins the list only after
// its set-up succeeds, and is destroyed otherwise.
template <typename Source, typename SetupFunction>
bool AudioStreamBuilder::append(SetupFunction&& setupSource)
{
    if (m_state != SettingUp)
        return false;
    QWriteLocker locker(&m_listLock);
    auto source = std::make_unique<Source>();
    if (!setupSource(*source))
        return false;
    m_sources.push_back(std::move(source));
    return true;
}

bool AudioStreamBuilder::addSource(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                                   int64_t startSample, uint64_t sampleCount, uint64_t channelMask,
                                   uint64_t frameOffset, int32_t sampleOffset, float videoFrameRate,
                                   uint64_t sampleRate)
{
    if (m_state != SettingUp)
        return false;
    // An empty mask or a timeline source that can't be set up becomes silence over the same
    // stretch, so the call fails only if the blank source does too.
    if (channelMask != 0 && append<AudioSourceTimeLine>([&](AudioSourceTimeLine& s) {
            return s.setup(timeline, startSample, sampleCount, channelMask, frameOffset, sampleOffset,
                           videoFrameRate, sampleRate);
        }))
        return true;
    return addBlankSource(startSample, sampleCount, channelMask, frameOffset, sampleOffset, sampleRate);
}

bool AudioStreamBuilder::addSource(K7QSDK::Clip const* clip, int64_t startSample, uint64_t sampleCount,
                                   uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset)
{
    // No fallback to silence here: a failed set-up is reported to the caller.
    return append<AudioSourceK7Q>([&](AudioSourceK7Q& s) {
        return s.setup(clip, startSample, sampleCount, channelMask, frameOffset, sampleOffset);
    });
}

bool AudioStreamBuilder::addSource(boost::shared_ptr<AudioClipData> const& file, int64_t startSample,
                                   uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset,
                                   int32_t sampleOffset, float videoFrameRate)
{
    // Only a missing file turns into silence; a file whose set-up fails makes the call fail.
    if (!file)
        return addBlankSource(startSample, sampleCount, channelMask, frameOffset, sampleOffset, 0);
    return append<AudioSourceAudioClipData>([&](AudioSourceAudioClipData& s) {
        return s.setup(file, startSample, sampleCount, channelMask, frameOffset, sampleOffset,
                       videoFrameRate);
    });
}

bool AudioStreamBuilder::addSource(boost::shared_ptr<ClipBaseAudio> const& audio, int64_t startSample,
                                   uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset,
                                   int32_t sampleOffset, float videoFrameRate)
{
    if (!audio)
        return addBlankSource(startSample, sampleCount, channelMask, frameOffset, sampleOffset, 0);
    return append<AudioSourceClipBaseAudio>([&](AudioSourceClipBaseAudio& s) {
        return s.setup(audio, startSample, sampleCount, channelMask, frameOffset, sampleOffset,
                       videoFrameRate);
    });
}

bool AudioStreamBuilder::addBlankSource(int64_t startSample, uint64_t sampleCount, uint64_t channelMask,
                                        uint64_t frameOffset, int32_t sampleOffset, uint64_t sampleRate)
{
    return append<AudioSourceBlank>([&](AudioSourceBlank& s) {
        return s.setup(startSample, sampleCount, sampleRate, channelMask, frameOffset, sampleOffset);
    });
}

bool AudioStreamBuilder::addSequenceSource(std::vector<SequencePiece> const& pieces)
{
    // Passes on the stream's rate, which startSetup has stored by the time append accepts a
    // source.
    return append<AudioSourceSequence>(
        [&](AudioSourceSequence& s) { return s.setup(pieces, m_sampleRate); });
}

bool AudioStreamBuilder::addPieceSource(SequencePiece const& piece)
{
    if (!piece.audio)
        return addBlankSource(piece.startSample, piece.rows, piece.channelMask, 0, 0, m_sampleRate);
    // Resampling needs two known and different rates; when either is 0 the audio is taken as it
    // is.
    uint64_t const rate = piece.audio->audio_sample_rate();
    if (rate != 0 && m_sampleRate != 0 && rate != m_sampleRate)
        return append<AudioSourceResampled>(
            [&](AudioSourceResampled& s) { return s.setup(piece, m_sampleRate); });
    return addSource(piece.audio, piece.startSample, piece.sampleCount, piece.channelMask, piece.frameOffset,
                     piece.sampleOffset, piece.videoFrameRate);
}

bool AudioStreamBuilder::finalizeSetup()
{
    if (m_state != SettingUp)
        return false;
    m_sampleCount = 0;
    m_state = SetUp;
    return true;
}

bool AudioStreamBuilder::finishConvenienceSetup(bool added)
{
    if (!added)
        return false;
    m_sampleCount = 0;
    m_state = SetUp;
    return true;
}

bool AudioStreamBuilder::setup(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                               AudioBufferFormat format, uint64_t sampleRate, uint64_t sampleCount,
                               uint64_t channelMask, float videoFrameRate)
{
    // startSetup must succeed before addSource runs, which the short-circuit guarantees; the
    // output channel count is taken from the same mask the source gets.
    return startSetup(format, sampleRate, CountChannelsByMask(channelMask)) &&
           finishConvenienceSetup(
               addSource(timeline, 0, sampleCount, channelMask, 0, 0, videoFrameRate, sampleRate));
}

bool AudioStreamBuilder::setup(K7QSDK::Clip const* clip, AudioBufferFormat format, uint64_t sampleRate,
                               uint64_t sampleCount, uint64_t channelMask)
{
    return startSetup(format, sampleRate, CountChannelsByMask(channelMask)) &&
           finishConvenienceSetup(addSource(clip, 0, sampleCount, channelMask, 0, 0));
}

bool AudioStreamBuilder::setup(boost::shared_ptr<AudioClipData> const& file, AudioBufferFormat format,
                               uint64_t sampleRate, uint64_t sampleCount, uint64_t channelMask,
                               uint64_t frameOffset, int32_t sampleOffset, float videoFrameRate)
{
    return startSetup(format, sampleRate, CountChannelsByMask(channelMask)) &&
           finishConvenienceSetup(
               addSource(file, 0, sampleCount, channelMask, frameOffset, sampleOffset, videoFrameRate));
}

bool AudioStreamBuilder::setup(boost::shared_ptr<ClipBaseAudio> const& audio, AudioBufferFormat format,
                               uint64_t sampleRate, uint64_t sampleCount, uint64_t channelMask,
                               uint64_t frameOffset, int32_t sampleOffset, float videoFrameRate)
{
    return startSetup(format, sampleRate, CountChannelsByMask(channelMask)) &&
           finishConvenienceSetup(
               addSource(audio, 0, sampleCount, channelMask, frameOffset, sampleOffset, videoFrameRate));
}

bool AudioStreamBuilder::decodeAll(bool fromStart, uint64_t startSample)
{
    m_sampleCount = 0;
    QReadLocker locker(&m_listLock);
    uint64_t reference = 0;
    for (std::unique_ptr<AudioSource> const& source : m_sources) {
        if (!source)
            continue;
        // The count goes in as the previous source's result, 0 for the first, and comes back as
        // what this source decoded.
        uint64_t count = m_sampleCount;
        bool const ok = fromStart ? source->decodeSamples(startSample, count) : source->decodeSamples(count);
        if (!ok)
            return false;
        // The first non-zero count becomes the reference for the sources after it, because all
        // columns of the interleaved buffer need the same number of rows: 1600 followed by 1601
        // fails the load.
        if (reference == 0) {
            reference = count;
        } else if (count != reference) {
            Logger::Instance().log(Logger::LevelError,
                                   "Sample count mismatch.  Number of audio samples decoded this "
                                   "frame does not match previous frames");
            return false;
        }
        m_sampleCount = count;
    }
    return true;
}

bool AudioStreamBuilder::LoadBufferFromSource()
{
    if (m_state != SetUp)
        return false;
    if (!decodeAll(false, 0)) {
        m_state = Idle;
        return false;
    }
    // decodeAll has released the list lock by now, so mux can take it again. A load of no samples
    // still ends as loaded, with 0 bytes to copy.
    mux(m_sampleCount);
    m_state = Loaded;
    return true;
}

QByteArray AudioStreamBuilder::LoadBufferFromSource(uint64_t startSample)
{
    // The state is neither checked nor advanced on success, so the same sources can be read
    // repeatedly at different positions.
    if (!decodeAll(true, startSample)) {
        m_state = Idle;
        return QByteArray();
    }
    mux(m_sampleCount);
    // QByteArray copies the bytes, so the result stays valid when the next load overwrites the
    // buffer.
    return QByteArray(reinterpret_cast<char const*>(m_buffer),
                      static_cast<int>(m_buffer ? getLoadedByteSize() : 0));
}

bool AudioStreamBuilder::mux(uint64_t sampleCount)
{
    uint64_t const b = getDestFormatSampleByteSize(m_format);
    uint64_t const c = m_outputChannels;
    uint64_t const needed = sampleCount * b * c;
    if (needed == 0)
        return false;
    // The old contents aren't needed, so the buffer is freed before the larger one is allocated.
    // m_bufferSize is 0 in between, so a failed allocation leaves getLoadedByteSize at 0 and the
    // copies never read the null buffer.
    if (m_bufferSize < needed) {
        std::free(m_bufferMemory);
        m_bufferMemory = nullptr;
        m_buffer = nullptr;
        m_bufferSize = 0;
        uint64_t rounded = needed;
        m_buffer = alloc_512(rounded, &m_bufferMemory);
        if (!m_buffer)
            return false;
        std::memset(m_buffer, 0, rounded);
        m_bufferSize = needed;
    }
    if (m_sampleCount == 0)
        return true;
    // Column by column: each source converts a whole channel in one call; the layout is that of reading
    // every row source by source in ascending channel order.
    uint64_t const rows = std::min(m_sampleCount, sampleCount);
    // Distance between two samples of one channel: with 2 channels of 3 bytes it is 6, and the
    // second channel starts at byte 3.
    uint64_t const stride = c * b;
    QReadLocker locker(&m_listLock);
    // `p` is the first output column of the current source and `j` the column within it. A mask of
    // binary 101 reads stream channels 0 and 2 but fills the adjacent columns p and p + 1; columns
    // past the output channel count are dropped.
    uint64_t p = 0;
    for (std::unique_ptr<AudioSource> const& source : m_sources) {
        if (p >= c)
            break;
        if (!source)
            continue;
        uint64_t const mask = source->getChannelMask();
        if (mask == 0)
            continue;
        uint64_t j = 0;
        for (uint64_t k = 0; k < 32 && p + j < c; ++k) {
            if (!(mask & (uint64_t(1) << k)))
                continue;
            source->fillChannel(m_buffer + (p + j) * b, stride, b, m_format, rows, k);
            ++j;
        }
        p += CountChannelsByMask(mask);
    }
    // Output channels without a source are zeroed on each load, since a reused buffer still holds
    // samples of an earlier one.
    for (uint64_t position = p; position < c; ++position)
        for (uint64_t i = 0; i < rows; ++i)
            std::memset(m_buffer + i * stride + position * b, 0, b);
    return true;
}

uint64_t AudioStreamBuilder::getLoadedByteSize() const
{
    uint64_t const bytes = m_sampleCount * m_outputChannels * getDestFormatSampleByteSize(m_format);
    // The cap covers a load whose buffer could not be allocated: it then counts as 0 bytes.
    return bytes < m_bufferSize ? bytes : m_bufferSize;
}

bool AudioStreamBuilder::copyToCharBuffer(unsigned char* destination, uint64_t length)
{
    if (m_state != Loaded)
        return false;
    // A shorter destination gets only the beginning, and the rest can't be fetched afterwards
    // because the builder goes idle. A null destination just discards the load.
    uint64_t const bytes = std::min(length, getLoadedByteSize());
    if (destination && bytes)
        std::memcpy(destination, m_buffer, bytes);
    m_state = Idle;
    return true;
}

bool AudioStreamBuilder::copyToQBuffer(QBuffer& buffer)
{
    if (m_state != Loaded)
        return false;
    uint64_t const bytes = getLoadedByteSize();
    // Writes at the buffer's current position; the caller must have opened it for writing.
    if (bytes)
        buffer.write(reinterpret_cast<char const*>(m_buffer), static_cast<qint64>(bytes));
    m_state = Idle;
    return true;
}

bool AudioStreamBuilder::copyToQByteArray(QByteArray& array)
{
    if (m_state != Loaded)
        return false;
    array = QByteArray(reinterpret_cast<char const*>(m_buffer), static_cast<int>(getLoadedByteSize()));
    m_state = Idle;
    return true;
}

// Adds up what the sources themselves report as channels, which can differ from the number of
// output channels.
uint64_t AudioStreamBuilder::getNumActualAudioTracks() const
{
    QReadLocker locker(&m_listLock);
    uint64_t sum = 0;
    for (std::unique_ptr<AudioSource> const& source : m_sources)
        if (source)
            sum += uint64_t(source->getChannelCount());
    return sum;
}

uint64_t AudioStreamBuilder::getNumOutputAudioTracks() const
{
    return std::min(getNumActualAudioTracks(), m_outputChannels);
}
