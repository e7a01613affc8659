/*
 * Supplies playback with stretches of audio taken from silence, raw clips, a timeline, audio files
 * or a clip's own sound. A source is first set up with a start, a count and a channel mask, then
 * decoded into an interleaved buffer, then read one sample or one whole channel at a time; bytes
 * are rearranged into the destination format only on that last step. The order matters, because
 * setup fixes the format and channel count that size and index the buffer. A resampled source
 * wraps a clip source and stores the converted result, while a sequence stores no samples and
 * forwards to the sources of its pieces. Channels that a source does not carry read as zeros
 * rather than as errors.
 */
#include "playback/AudioSource.h"

#include "audio/AudioClipData.h"
#include "audio/ClipBaseAudio.h"
#include "audio/ClipExternalAudio.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/ClipInternalAudio.h"
#include "clip/kinds/K7QClip.h"
#include "core/Logger.h"
#include "decode/sdk/Clip.h"
#include "playback/SampleRateConverter.h"
#include "time/FrameSampleRule.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using Format = AudioStreamBuilder::AudioBufferFormat;

// The stored sample as its three most significant bytes, most significant first.
bool topBytes(unsigned char const* s, Format stored, unsigned char (&hi)[3])
{
    switch (stored) {
    case AudioStreamBuilder::Format32LE:
        hi[0] = s[3];
        hi[1] = s[2];
        hi[2] = s[1];
        return true;
    // Both layouts start with the same three bytes; the fourth byte of the 32-bit slot is not
    // looked at, and the difference in stride comes from the format's byte size.
    case AudioStreamBuilder::Format24BEIn32:
    case AudioStreamBuilder::Format24BE:
        hi[0] = s[0];
        hi[1] = s[1];
        hi[2] = s[2];
        return true;
    case AudioStreamBuilder::Format24LE:
        hi[0] = s[2];
        hi[1] = s[1];
        hi[2] = s[0];
        return true;
    // A 16-bit sample fills the two upper bytes and gets a zero low byte, which scales it to 24
    // bits: stored 34 12 becomes 12 34 00.
    case AudioStreamBuilder::Format16LE:
        hi[0] = s[1];
        hi[1] = s[0];
        hi[2] = 0;
        return true;
    default:
        return false;
    }
}

} // namespace

AudioSource::~AudioSource()
{
    // The block is released through the pointer alloc_512 handed back in its second argument, not
    // through m_buffer, which is the address used for the samples.
    std::free(m_bufferMemory);
}

// Only records the request: nothing is allocated or read, and m_channelCount is not touched.
// Derived setups must set the channel count themselves before prepareBuffer uses it.
bool AudioSource::setup(AudioBufferFormat format, int64_t startSample, uint64_t sampleCount,
                        uint64_t sampleRate, uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset)
{
    m_format = format;
    m_startSample = startSample;
    m_sampleCount = sampleCount;
    m_sampleRate = sampleRate;
    m_channelMask = channelMask;
    m_frameOffset = frameOffset;
    m_sampleOffset = sampleOffset;
    return true;
}

uint64_t AudioSource::getFormatSampleByteSize() const
{
    return AudioStreamBuilder::getDestFormatSampleByteSize(m_format);
}

// Makes room for all channels of the requested stretch, keeping the present buffer if it is large
// enough. The result is true even when the allocation gives nothing, so callers test m_buffer
// instead. With 2 channels, 4000 samples and 4-byte samples, 32000 bytes are needed.
bool AudioSource::prepareBuffer()
{
    uint64_t needed = m_channelCount * m_sampleCount * getFormatSampleByteSize();
    if (m_buffer && m_bufferCapacity >= needed)
        return true;
    // Old samples are not carried over. The capacity drops to zero before the allocation, so that
    // a failed one cannot leave a size that belongs to the freed block.
    std::free(m_bufferMemory);
    m_bufferMemory = nullptr;
    m_bufferCapacity = 0;
    m_buffer = AudioStreamBuilder::alloc_512(needed, &m_bufferMemory);
    if (m_buffer)
        m_bufferCapacity = needed;
    return true;
}

bool AudioSource::decodeSamples(uint64_t startSample, uint64_t& count)
{
    // Moves the start and keeps the count, format and channels from setup.
    m_startSample = static_cast<int64_t>(startSample);
    return decodeSamples(count);
}

bool AudioSource::decodeSamples(uint64_t& count)
{
    // The base source has nothing to read, so it reports success with zero samples.
    count = 0;
    return true;
}

AudioSource::AudioBufferFormat AudioSource::fileFormat(uint64_t bitsPerSample)
{
    // Goes by the bytes per sample that the reader delivers, because the format chosen here sets
    // the stride used to find samples in the buffer.
    switch (AudioClipData::deliveredSampleBytes(bitsPerSample)) {
    case 2:
        return AudioStreamBuilder::Format16LE;
    case 3:
        return AudioStreamBuilder::Format24LE;
    case 4:
        return AudioStreamBuilder::Format32LE;
    default:
        return AudioStreamBuilder::FormatNone; // a source that stays silent
    }
}

// Gives the position of a channel among those stored, which are packed in the order of the mask's
// set bits, or -1 if the clip lacks it. With mask 1011 in binary, channel 3 is stored third and
// gives 2, while channel 2 gives -1.
int64_t AudioSource::channelUnderMask(uint64_t clipMask, uint64_t channel)
{
    if (channel >= 32 || !(clipMask & (uint64_t(1) << channel)))
        return -1;
    // Keeps the bits up to and including the channel, hence the minus one after counting. The
    // 64-bit shift matters for channel 31, where 2 << 31 no longer fits in 32 bits.
    uint64_t const upTo = clipMask & 0xFFFFFFFFu & ((uint64_t(2) << channel) - 1);
    return std::popcount(upTo) - 1;
}

namespace {

// One stored sample in the destination format, as the little-endian bytes of the result.
uint64_t convertStored(unsigned char const* s, Format stored, Format destination)
{
    unsigned char hi[3];
    // An unknown stored format, such as FormatNone, turns into zero, which is silence.
    if (!topBytes(s, stored, hi))
        return 0;
    unsigned char const sign = (hi[0] & 0x80) ? 0xFF : 0x00;
    unsigned char o[4] = {0, 0, 0, 0};
    switch (destination) {
    case AudioStreamBuilder::Format24BEIn32:
    case AudioStreamBuilder::Format24BE:
        o[0] = hi[0];
        o[1] = hi[1];
        o[2] = hi[2];
        break;
    case AudioStreamBuilder::Format24LEIn32:
        if (stored == AudioStreamBuilder::Format16LE) {
            // 16-bit samples stay unscaled in the two low bytes here.
            o[0] = s[0];
            o[1] = s[1];
            break;
        }
        // Other stored formats are laid out as packed 24-bit little-endian, and the fourth byte
        // stays zero whatever the sign.
        [[fallthrough]];
    case AudioStreamBuilder::Format24LE:
        o[0] = hi[2];
        o[1] = hi[1];
        o[2] = hi[0];
        break;
    // The fourth byte repeats the sign so that the result can be read directly as a 32-bit
    // integer: FF FF FE, most significant first, becomes 0xFFFFFFFE, which is -2.
    // AudioSourceResampled depends on this.
    case AudioStreamBuilder::Format24LESignExtended:
        o[0] = hi[2];
        o[1] = hi[1];
        o[2] = hi[0];
        o[3] = sign;
        break;
    // The lowest of the three bytes is dropped without rounding.
    case AudioStreamBuilder::Format16LE:
        o[0] = hi[1];
        o[1] = hi[0];
        break;
    case AudioStreamBuilder::Format16BE:
        o[0] = hi[0];
        o[1] = hi[1];
        break;
    default:
        break;
    }
    // The first output byte goes into the lowest bits. fillChannel shifts them out in the same
    // order, so the bytes in memory do not depend on the host's byte order.
    return uint64_t(o[0]) | (uint64_t(o[1]) << 8) | (uint64_t(o[2]) << 16) | (uint64_t(o[3]) << 24);
}

} // namespace

// Reads one sample by its stored channel index, not by its number in the clip's mask. False means
// an unsupported destination or no buffer, and leaves out unchanged; a sample or channel outside
// the stretch is a success with the value zero.
bool AudioSource::readStoredSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex,
                                   uint64_t channel) const
{
    if (destination < 2 || destination > 8 || !m_buffer)
        return false;
    out = 0;
    if (channel >= m_channelCount || sampleIndex < 0 || uint64_t(sampleIndex) >= m_sampleCount)
        return true;
    uint64_t const size = getFormatSampleByteSize();
    // Samples are interleaved by row: with 4-byte samples and 2 channels, sample 10 of channel 1
    // starts at byte 4 * (10 * 2 + 1) = 84.
    uint64_t const at = size * (uint64_t(sampleIndex) * m_channelCount + channel);
    if (size != 0 && at + size <= m_bufferCapacity)
        out = convertStored(m_buffer + at, m_format, destination);
    return true;
}

int64_t AudioSource::bufferChannel(uint64_t channel)
{
    // By default a channel's number is its column in the buffer; sources whose clip has a channel
    // mask replace this mapping, and fillChannel picks it up from here.
    return int64_t(channel);
}

// Writes one channel as a column, advancing by stride so that other channels can fill the gaps.
// Every requested row is written, with zeros where the channel or the sample is missing. How many
// samples were really decoded is not checked here, so a caller that knows of a short read must
// limit rows. The shift below requires bytes to be at most 8.
void AudioSource::fillChannel(unsigned char* out, uint64_t stride, uint64_t bytes,
                              AudioBufferFormat destination, uint64_t rows, uint64_t channel)
{
    // The channel is resolved once for the whole column instead of once per sample; -1 makes all
    // of it silent.
    int64_t const stored = m_buffer ? bufferChannel(channel) : -1;
    uint64_t const size = getFormatSampleByteSize();
    bool const readable = stored >= 0 && uint64_t(stored) < m_channelCount && size != 0;
    for (uint64_t i = 0; i < rows; ++i, out += stride) {
        uint64_t value = 0;
        if (readable && i < m_sampleCount) {
            uint64_t const at = size * (i * m_channelCount + uint64_t(stored));
            if (at + size <= m_bufferCapacity)
                value = convertStored(m_buffer + at, m_format, destination);
        }
        for (uint64_t b = 0; b < bytes; ++b)
            out[b] = static_cast<unsigned char>(value >> (8 * b));
    }
}

bool AudioSource::getSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex,
                            uint64_t channel, uint64_t)
{
    return readStoredSample(out, destination, sampleIndex, channel);
}

// Reads from the clip at m_startSample, taking a negative start as 0. DecodeAudio receives the
// wanted count and replaces it with the number it decoded; that number is passed on even when the
// status is not 0, so callers must check the result before using count.
bool AudioSource::decodeFromClip(K7QSDK::Clip const* clip, uint64_t& count)
{
    prepareBuffer();
    count = m_sampleCount;
    if (!clip || !m_buffer)
        return false;
    unsigned long decoded = static_cast<unsigned long>(count);
    int const status =
        clip->DecodeAudio(static_cast<unsigned long long>(m_startSample < 0 ? 0 : m_startSample), &decoded,
                          m_buffer, static_cast<unsigned long>(m_bufferCapacity));
    count = decoded;
    return status == 0;
}

// ---- blank

bool AudioSourceBlank::setup(int64_t startSample, uint64_t sampleCount, uint64_t sampleRate,
                             uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset)
{
    AudioSource::setup(AudioStreamBuilder::Format24BEIn32, startSample, sampleCount, sampleRate, channelMask,
                       frameOffset, sampleOffset);
    // One column is kept for each channel counted in the mask, as there is no clip to ask.
    m_channelCount = AudioStreamBuilder::CountChannelsByMask(channelMask);
    return true;
}

// Succeeds even without a buffer, because this source's own reads never look at it. The full
// capacity is cleared, since a reused buffer can be larger than this request.
bool AudioSourceBlank::decodeSamples(uint64_t& count)
{
    prepareBuffer();
    if (m_buffer)
        std::memset(m_buffer, 0, m_bufferCapacity);
    count = m_sampleCount;
    return true;
}

int64_t AudioSourceBlank::bufferChannel(uint64_t)
{
    // No stored column exists, so fillChannel writes zeros for every row.
    return -1;
}

bool AudioSourceBlank::getSample(uint64_t& out, AudioBufferFormat, int64_t, uint64_t, uint64_t)
{
    // Silence is the same in each format, so neither the destination nor the indexes are checked.
    out = 0;
    return true;
}

// ---- raw clip

bool AudioSourceK7Q::setup(K7QSDK::Clip const* clip, int64_t startSample, uint64_t sampleCount,
                           uint64_t channelMask, uint64_t frameOffset, int32_t sampleOffset)
{
    if (!clip)
        return false;
    // The rate is the clip's own, from its metadata; the caller does not supply one.
    uint64_t const rate = clip->MetadataItemAsInt("samplerate");
    (void)clip->MetadataItemAsInt("sample_size");
    m_clipChannelMask = clip->MetadataItemAsInt("channel_mask");
    AudioSource::setup(AudioStreamBuilder::Format24BEIn32, startSample, sampleCount, rate, channelMask,
                       frameOffset, sampleOffset);
    // The smaller of the two counts is used: 4 channels with a mask of 2 set bits give 2. It is
    // also the row width by which samples are located in the buffer.
    m_channelCount = std::min<uint64_t>(clip->AudioChannelCount(), std::popcount(m_clipChannelMask));
    // The clip is held by raw pointer and not owned, so it must stay alive until decoding is done.
    m_clip = clip;
    return true;
}

bool AudioSourceK7Q::decodeSamples(uint64_t& count)
{
    return decodeFromClip(m_clip, count);
}

int64_t AudioSourceK7Q::bufferChannel(uint64_t channel)
{
    return channelUnderMask(m_clipChannelMask, channel);
}

bool AudioSourceK7Q::getSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex,
                               uint64_t channel, uint64_t)
{
    // The destination is checked before the channel, so a bad format fails even for a channel the
    // clip does not have, while a missing channel alone reads as zero.
    if (destination < 2 || destination > 8 || !m_buffer)
        return false;
    int64_t const stored = channelUnderMask(m_clipChannelMask, channel);
    if (stored < 0) {
        out = 0;
        return true;
    }
    return readStoredSample(out, destination, sampleIndex, uint64_t(stored));
}

// ---- timeline

bool AudioSourceTimeLine::setup(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                                int64_t startSample, uint64_t sampleCount, uint64_t channelMask,
                                uint64_t frameOffset, int32_t sampleOffset, float videoFrameRate,
                                uint64_t sampleRate)
{
    // Finds the slug under the first sample and sets up its raw clip. The whole count is then read
    // from that one clip, so a request should not run across a cut.
    if (!timeline || sampleRate == 0)
        return false;
    TIMELINE::FrameRate const rate = TIMELINE::FrameRate::fromFloat(videoFrameRate);
    if (!rate.isValid())
        return false;
    // A negative frame is refused before the cast to unsigned below, which would turn it into a
    // huge frame number.
    int64_t const frame = TIMELINE::frameOfSample(startSample, sampleRate, rate);
    if (frame < 0)
        return false;
    TIMELINE::SlugPtr const slug = timeline->findSlug(static_cast<unsigned long>(frame));
    if (!slug || slug->isEmpty())
        return false;
    boost::shared_ptr<TOVA::Clip> clip = slug->getClip();
    if (!clip)
        return false;
    // A clip of this type is replaced by its active clip. If the cast fails the pointer becomes
    // null, and the next cast carries that on to the refusal below.
    if (clip->getClipType() == 3) {
        auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
        clip = stereo ? stereo->getActiveClip() : boost::shared_ptr<TOVA::Clip>();
    }
    auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(clip);
    if (!raw)
        return false;

    // Only the first n set bits of the requested mask, n being the timeline's channel count.
    int const allowed = timeline->getMaxAudioChannelCount();
    // With a requested mask of 1101 in binary and 2 channels allowed, bits 0 and 2 are kept and
    // bit 3 is dropped.
    uint64_t limited = 0;
    int kept = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(channelMask & (uint64_t(1) << bit)))
            continue;
        if (kept++ < allowed)
            limited |= uint64_t(1) << bit;
    }
    // Turns a timeline position into a clip position: the distance into the slug plus the place
    // where the slug begins in its clip. At 48000 Hz and 24 frames per second a frame has 2000
    // samples; for sample 205000 in a slug starting at frame 100 with clip start 10, this gives
    // 205000 - 200000 + 20000 = 25000.
    int64_t const position = startSample - TIMELINE::sampleOfFrame(long(slug->Start()), sampleRate, rate) +
                             TIMELINE::sampleOfFrame(long(slug->ClipStart()), sampleRate, rate);
    m_timeline = timeline;
    // The sampleRate argument served only to find the position; the base setup takes the source's
    // rate from the clip.
    return AudioSourceK7Q::setup(raw->getClip(), position, sampleCount, static_cast<uint32_t>(limited),
                                 frameOffset, sampleOffset);
}

// ---- audio file

bool AudioSourceAudioClipData::setup(boost::shared_ptr<AudioClipData> const& file, int64_t startSample,
                                     uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset,
                                     int32_t sampleOffset, float videoFrameRate)
{
    if (!file)
        return false;
    AudioSource::setup(fileFormat(file->GetBitsPerSample()), startSample, sampleCount, file->GetSampleRate(),
                       channelMask, frameOffset, sampleOffset);
    m_file = file;
    // All channels of the file are counted, whatever the mask asks for, since the rows in the
    // buffer hold them all.
    m_channelCount = file->GetChannels();
    m_videoFrameRate = videoFrameRate;
    return true;
}

namespace {

// Reads a stretch of an attached file into a source buffer; false when the reader failed.
bool readFile(AudioClipData& file, int32_t sampleOffset, uint64_t frameOffset, float frameRate, int64_t start,
              uint64_t count, unsigned char* buffer, uint64_t capacity)
{
    // The start is passed on as it is, together with both offsets and the frame rate, which are
    // left to the reader to apply. Any return value other than -1 counts as success.
    return file.GetSamples(sampleOffset, static_cast<long>(frameOffset), frameRate, static_cast<long>(start),
                           static_cast<unsigned long>(count), buffer,
                           static_cast<unsigned long>(capacity)) != -1;
}

} // namespace

// Needs a successful setup first, as the file is used without a check. On success count is the
// number requested, not a number reported by the reader.
bool AudioSourceAudioClipData::decodeSamples(uint64_t& count)
{
    prepareBuffer();
    if (!m_buffer) {
        Logger::Instance().log(Logger::LevelVerbose,
                               "AudioSourceAudioClipData::decodeSamples() - no buffer allocated");
        return false;
    }
    if (!readFile(*m_file, m_sampleOffset, m_frameOffset, m_videoFrameRate, m_startSample, m_sampleCount,
                  m_buffer, m_bufferCapacity)) {
        count = 0;
        return false;
    }
    count = m_sampleCount;
    return true;
}

// ---- clip audio

bool AudioSourceClipBaseAudio::setup(boost::shared_ptr<ClipBaseAudio> const& audio, int64_t startSample,
                                     uint64_t sampleCount, uint64_t channelMask, uint64_t frameOffset,
                                     int32_t sampleOffset, float videoFrameRate)
{
    if (!audio)
        return false;
    // Remembered because it decides three things that must agree: the stored format, the way the
    // samples are read, and whether channels go through the clip's mask.
    m_external = audio->isExternalAudio();
    AudioBufferFormat const format =
        m_external ? fileFormat(audio->audio_bits_per_sample()) : AudioStreamBuilder::Format24BEIn32;
    AudioSource::setup(format, startSample, sampleCount, audio->audio_sample_rate(), channelMask, frameOffset,
                       sampleOffset);
    m_audio = audio;
    m_channelCount = audio->audio_channel_count();
    m_clipChannelMask = audio->audio_channel_mask();
    m_videoFrameRate = videoFrameRate;
    return true;
}

bool AudioSourceClipBaseAudio::isExtAudio()
{
    return m_audio && m_audio->isExternalAudio();
}

bool AudioSourceClipBaseAudio::decodeSamples(uint64_t& count)
{
    prepareBuffer();
    if (!m_buffer) {
        Logger::Instance().log(Logger::LevelVerbose,
                               "AudioSourceAudioClip::decodeSamples() - no buffer allocated");
        return false;
    }
    if (m_external) {
        // An attached file needs both its data and an open reader; without either, count is 0 and
        // the call fails.
        auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(m_audio);
        boost::shared_ptr<AudioClipData> const file = external ? external->getAudioClip() : nullptr;
        if (m_audio->audioDataExists() && file &&
            readFile(*file, m_sampleOffset, m_frameOffset, m_videoFrameRate, m_startSample, m_sampleCount,
                     m_buffer, m_bufferCapacity)) {
            count = m_sampleCount;
            return true;
        }
        count = 0;
        return false;
    }
    auto const internal = boost::dynamic_pointer_cast<ClipInternalAudio>(m_audio);
    boost::shared_ptr<TOVA::K7QClip> const raw = internal ? internal->getAudioClip() : nullptr;
    // Fails with the full count still set, so the result and not the count tells whether there is
    // sound.
    if (!raw) {
        count = m_sampleCount;
        return false;
    }
    return decodeFromClip(raw->getClip(), count);
}

int64_t AudioSourceClipBaseAudio::bufferChannel(uint64_t channel)
{
    // A file's channels are addressed by column, whereas a clip's internal sound is packed
    // according to its mask.
    return m_external ? int64_t(channel) : channelUnderMask(m_clipChannelMask, channel);
}

bool AudioSourceClipBaseAudio::getSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex,
                                         uint64_t channel, uint64_t)
{
    if (destination < 2 || destination > 8 || !m_buffer)
        return false;
    if (m_external)
        return readStoredSample(out, destination, sampleIndex, channel);
    int64_t const stored = channelUnderMask(m_clipChannelMask, channel);
    if (stored < 0) {
        out = 0;
        return true;
    }
    return readStoredSample(out, destination, sampleIndex, uint64_t(stored));
}

// ---- resampled clip audio

struct AudioSourceResampled::Conversion
{
    Conversion(uint64_t from, uint64_t to) : converter(from, to) {}

    SampleRateConverter converter;
    // The stretch of input samples, at the audio's own rate, that the converter needs for the
    // requested rows. It can begin before sample 0.
    SampleRateConverter::Span span;
    // Of the span: the samples before the camera's first, silent, then the ones read.
    uint64_t lead = 0;
    uint64_t readCount = 0;
    int64_t streamStart = 0;
    int64_t origin = 0;
    // Reads the span at its original rate; left without setup when the whole span lies before the
    // camera's first sample.
    AudioSourceClipBaseAudio source;
};

AudioSourceResampled::AudioSourceResampled() = default;
// Defined here, where Conversion is a complete type, because destroying the owned conversion
// requires it.
AudioSourceResampled::~AudioSourceResampled() = default;

bool AudioSourceResampled::setup(AudioStreamBuilder::SequencePiece const& piece, uint64_t streamRate)
{
    // Missing audio is treated as a rate of 0 and refused together with an unknown rate.
    uint64_t const rate = piece.audio ? piece.audio->audio_sample_rate() : 0;
    uint64_t const mask = piece.channelMask & 0xFFFFFFFFu;
    if (rate == 0 || streamRate == 0)
        return false;
    // Built on the side and moved into m_conversion only once everything has succeeded, so a
    // refused setup does not install a half-prepared conversion.
    auto conversion = std::make_unique<Conversion>(rate, streamRate);
    conversion->streamStart = piece.streamStart;
    conversion->origin = piece.audioOrigin;
    conversion->span = conversion->converter.inputSpan(piece.streamStart, piece.rows, piece.audioOrigin);
    int64_t first = conversion->span.first;
    uint64_t count = conversion->span.count;
    // A camera's sound has nothing before its first sample; a file's reader gives silence there itself.
    if (!piece.audio->isExternalAudio() && first < 0) {
        // For a span of 100 samples starting at -30, 30 are silent and 70 are read from sample 0.
        // If it starts at -200, all 100 are silent and nothing is read.
        conversion->lead = std::min<uint64_t>(count, uint64_t(-first));
        count -= conversion->lead;
        first = 0;
    }
    conversion->readCount = count;
    if (count > 0 && !conversion->source.setup(piece.audio, first, count, mask, piece.frameOffset,
                                               piece.sampleOffset, piece.videoFrameRate))
        return false;
    AudioSource::setup(AudioStreamBuilder::Format24BEIn32, piece.streamStart, piece.rows, streamRate, mask, 0,
                       0);
    // Columns run up to the highest requested channel, so a channel's number is its column and
    // needs no mapping. Mask 1010 in binary gives 4 columns, of which 0 and 2 stay silent; an
    // empty mask gives none.
    m_channelCount = uint64_t(32 - std::countl_zero(uint32_t(mask)));
    m_conversion = std::move(conversion);
    return true;
}

bool AudioSourceResampled::isExtAudio()
{
    return m_conversion && m_conversion->source.isExtAudio();
}

bool AudioSourceResampled::decodeSamples(uint64_t& count)
{
    count = 0;
    if (!m_conversion)
        return false;
    // No channel or no row asked for: nothing to read.
    if (m_channelCount == 0 || m_sampleCount == 0) {
        count = m_sampleCount;
        return true;
    }
    prepareBuffer();
    if (!m_buffer)
        return false;
    // Clears the columns of channels not asked for, and also the fourth byte of each slot, which
    // the loop below does not write.
    std::memset(m_buffer, 0, m_bufferCapacity);
    Conversion& c = *m_conversion;
    uint64_t decoded = 0;
    if (c.readCount > 0) {
        if (!c.source.decodeSamples(decoded))
            return false;
        // The input holds lead plus readCount samples, so a larger decoded count would write past
        // its end.
        decoded = std::min(decoded, c.readCount);
    }
    std::vector<float> input(c.span.count, 0.0f);
    std::vector<float> output(m_sampleCount, 0.0f);
    for (uint64_t k = 0; k < m_channelCount; ++k) {
        if (!(m_channelMask & (uint64_t(1) << k)))
            continue;
        // Whatever is not overwritten stays silent: the lead, and the tail when fewer samples were
        // decoded than asked for.
        std::fill(input.begin(), input.end(), 0.0f);
        for (uint64_t i = 0; i < decoded; ++i) {
            uint64_t value = 0;
            // The sign-extended format lets the low 32 bits be read as a signed value on the
            // 24-bit scale. A file's 16-bit samples arrive on the same scale, 0x1234 as 0x123400.
            c.source.getSample(value, AudioStreamBuilder::Format24LESignExtended, int64_t(i), k, 0);
            input[c.lead + i] = float(int32_t(uint32_t(value)));
        }
        c.converter.convert(input.data(), c.span, c.streamStart, m_sampleCount, c.origin, output.data());
        for (uint64_t r = 0; r < m_sampleCount; ++r) {
            // Interpolation can overshoot the 24-bit range. Without the clamp, a value such as
            // 8388610 would lose its upper bits below and come out with the wrong sign.
            auto const sample = int32_t(std::clamp(std::lround(output[r]), -8388608l, 8388607l));
            unsigned char* const at = m_buffer + 4 * (r * m_channelCount + k);
            // Most significant byte first, to match the Format24BEIn32 declared in setup.
            at[0] = static_cast<unsigned char>((sample >> 16) & 0xFF);
            at[1] = static_cast<unsigned char>((sample >> 8) & 0xFF);
            at[2] = static_cast<unsigned char>(sample & 0xFF);
        }
    }
    count = m_sampleCount;
    return true;
}

// ---- sequence

namespace {

// The source of a piece's audio, resampled when it is not at the stream's rate; null without audio or
// when it cannot be set up.
std::unique_ptr<AudioSource> pieceAudio(AudioStreamBuilder::SequencePiece const& p, uint64_t streamRate)
{
    if (!p.audio)
        return nullptr;
    uint64_t const ownRate = p.audio->audio_sample_rate();
    // Conversion is chosen only when both rates are known and differ; an unknown rate takes the
    // direct path. The resampled source works from streamStart and rows, the direct one from
    // startSample and sampleCount.
    if (streamRate != 0 && ownRate != 0 && ownRate != streamRate) {
        auto source = std::make_unique<AudioSourceResampled>();
        return source->setup(p, streamRate) ? std::move(source) : nullptr;
    }
    auto source = std::make_unique<AudioSourceClipBaseAudio>();
    return source->setup(p.audio, p.startSample, p.sampleCount, p.channelMask, p.frameOffset, p.sampleOffset,
                         p.videoFrameRate)
               ? std::move(source)
               : nullptr;
}

} // namespace

bool AudioSourceSequence::setup(std::vector<AudioStreamBuilder::SequencePiece> const& pieces,
                                uint64_t streamRate)
{
    // Lays the pieces end to end: pieces of 1200 and 800 rows start at rows 0 and 1200 and make
    // 2000 in total. An empty list is refused.
    m_pieces.clear();
    uint64_t row = 0;
    uint64_t mask = 1;
    bool withAudio = false;
    for (AudioStreamBuilder::SequencePiece const& p : pieces) {
        Piece piece;
        piece.firstRow = row;
        piece.rows = p.rows;
        piece.source = pieceAudio(p, streamRate);
        // The first piece with sound sets the channel mask for the whole sequence; later pieces
        // are matched to it by order in pieceChannel. Without any sound the mask stays at one
        // channel.
        if (piece.source && !withAudio) {
            mask = p.channelMask;
            withAudio = true;
        }
        // A blank source takes the place of missing sound, so every piece has a source and the
        // following pieces keep their rows.
        if (!piece.source) {
            auto blank = std::make_unique<AudioSourceBlank>();
            blank->setup(p.startSample, p.rows, 0, 1, 0, 0);
            piece.source = std::move(blank);
        }
        row += p.rows;
        m_pieces.push_back(std::move(piece));
    }
    AudioSource::setup(AudioStreamBuilder::Format24BEIn32, pieces.empty() ? 0 : pieces.front().startSample,
                       row, 0, mask, 0, 0);
    m_channelCount = AudioStreamBuilder::CountChannelsByMask(mask);
    return !m_pieces.empty();
}

bool AudioSourceSequence::decodeSamples(uint64_t& count)
{
    for (Piece& piece : m_pieces) {
        uint64_t decoded = 0;
        // A piece that fails is played as silence instead of failing the whole sequence, so the
        // sound of the others stays in place.
        if (!piece.source->decodeSamples(decoded)) {
            Logger::Instance().log(Logger::LevelVerbose,
                                   "AudioSourceSequence: a piece of %llu samples is silent",
                                   static_cast<unsigned long long>(piece.rows));
            decoded = 0;
        }
        // Limits later reads to the samples that really arrived, and never beyond the piece's own
        // rows.
        piece.decoded = std::min(decoded, piece.rows);
    }
    count = m_sampleCount;
    return true;
}

// Matches channels by order, not by number, since pieces can come from clips with different masks.
// With a sequence mask of 0011 and a piece mask of 1100 in binary, channel 1 is the second one and
// maps to the piece's channel 3. A piece with too few channels gives -1, which is silence.
int64_t AudioSourceSequence::pieceChannel(Piece const& piece, uint64_t channel) const
{
    if (channel >= 32 || !(m_channelMask & (uint64_t(1) << channel)))
        return -1;
    // Counts the set bits below the channel, leaving out its own, so the rank starts at 0.
    int rank = std::popcount(m_channelMask & 0xFFFFFFFFu & ((uint64_t(1) << channel) - 1));
    uint64_t const own = piece.source->getChannelMask();
    for (uint64_t k = 0; k < 32; ++k) {
        if (own & (uint64_t(1) << k)) {
            if (rank == 0)
                return int64_t(k);
            --rank;
        }
    }
    return -1;
}

bool AudioSourceSequence::getSample(uint64_t& out, AudioBufferFormat destination, int64_t sampleIndex,
                                    uint64_t channel, uint64_t streamSampleRate)
{
    // Zero is set in advance for every early exit: a negative index, a missing channel, a row not
    // decoded or a row after the last piece.
    out = 0;
    if (sampleIndex < 0)
        return true;
    for (Piece const& piece : m_pieces) {
        uint64_t const row = uint64_t(sampleIndex);
        if (row < piece.firstRow || row >= piece.firstRow + piece.rows)
            continue;
        int64_t const own = pieceChannel(piece, channel);
        if (own < 0 || row - piece.firstRow >= piece.decoded)
            return true;
        return piece.source->getSample(out, destination, int64_t(row - piece.firstRow), uint64_t(own),
                                       streamSampleRate);
    }
    return true;
}

void AudioSourceSequence::fillChannel(unsigned char* out, uint64_t stride, uint64_t bytes,
                                      AudioBufferFormat destination, uint64_t rows, uint64_t channel)
{
    for (Piece const& piece : m_pieces) {
        // Pieces are stored in row order, so all later ones start beyond the request as well.
        if (piece.firstRow >= rows)
            break;
        // The last piece may be cut short: with pieces of 1200 and 800 rows and 1500 rows
        // requested, the second one fills 300, starting at row 1200.
        uint64_t const count = std::min(piece.rows, rows - piece.firstRow);
        unsigned char* const at = out + piece.firstRow * stride;
        int64_t const own = pieceChannel(piece, channel);
        // The piece's source is asked only for decoded rows, because its own fillChannel would
        // read undecoded parts of the buffer as sound.
        uint64_t const filled = own >= 0 ? std::min(piece.decoded, count) : 0;
        if (filled > 0)
            piece.source->fillChannel(at, stride, bytes, destination, filled, uint64_t(own));
        // Clears the rest of the piece row by row, as the bytes between the strides belong to
        // other channels. Rows after the last piece are not written at all.
        for (uint64_t i = filled; i < count; ++i)
            std::memset(at + i * stride, 0, bytes);
    }
}
