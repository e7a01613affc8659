/*
 * Drives AudioStreamBuilder through its whole cycle and compares the delivered bytes with
 * hand-worked values. A run goes startSetup, addSource, finalizeSetup, LoadBufferFromSource and
 * then a copy, which puts the builder back to Idle so that the same object can be set up again; a
 * fresh builder refuses the later steps. The sample conversion underneath is tested separately, by
 * calling getSample on sources with chosen bytes. The fixture writes small WAV files whose sample
 * values tell their channel and position, so a misplaced byte can be read straight from a failed
 * comparison.
 */
#include "playback/AudioStreamBuilder.h"
#include "audio/AudioClipData.h"
#include "audio/AudioTestSupport.h"
#include "audio/ClipBaseAudio.h"
#include "audio/WavFileBuilder.h"
#include "core/Logger.h"
#include "playback/AudioSource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstring>
#include <string>
#include <vector>

using pellix::test::WavFileBuilder;
using Format = AudioStreamBuilder::AudioBufferFormat;

namespace {

// A source whose stored bytes the test chooses.
class StoredSource : public AudioSource
{
public:
    StoredSource(Format format, std::vector<unsigned char> const& bytes, uint64_t channels, uint64_t samples)
    {
        // prepareBuffer takes no arguments, so the format and both counts have to be in place
        // before it is called.
        m_format = format;
        m_channelCount = channels;
        m_sampleCount = samples;
        prepareBuffer();
        // The copy is sized by the test's bytes, not by the buffer, so callers must not pass more
        // than channels * samples * bytes per sample.
        std::memcpy(m_buffer, bytes.data(), bytes.size());
    }
};

// Expected output bytes: digits name stored bytes s0..s3, 'z' a zero byte, 'S' the sign byte.
std::vector<unsigned char> expected(std::string const& pattern, unsigned char const* s,
                                    unsigned char signSource)
{
    // All eight bytes of the 64-bit result are compared. Those the pattern does not name must be
    // zero, so sign extension has to stop at byte 3.
    std::vector<unsigned char> out(8, 0);
    size_t at = 0;
    for (char c : pattern) {
        if (c == ' ')
            continue;
        // Example: pattern "z 0 1 S" with stored bytes 91 A2 and sign source A2 gives 00 91 A2 FF,
        // because A2 has its top bit set.
        out[at++] = c == 'z' ? 0 : c == 'S' ? ((signSource & 0x80) ? 0xFF : 0) : s[c - '0'];
    }
    return out;
}

struct Row
{
    Format stored;
    unsigned bytes;
    int signIndex;       // the stored byte holding the top of the 24-bit value
    // Indexed by destination format minus 2. Each pattern lists output bytes from the lowest byte
    // of the result upwards.
    char const* dest[7]; // destinations 2..8
};

} // namespace

TEST(AudioSourceTest, GetSampleConvertsEveryStoredFormatToEveryDestination)
{
    // Stored 32-bit samples lose their lowest byte: 11 22 33 44 becomes 44 33 22 for destination 2
    // and 33 44 for destination 7. Stored 16-bit samples are widened with a zero byte at the
    // bottom.
    Row const rows[] = {
        {AudioStreamBuilder::Format32LE, 4, 3, {"3 2 1", "1 2 3", "1 2 3 S", "1 2 3", "3 2 1", "2 3", "3 2"}},
        {AudioStreamBuilder::Format24BEIn32,
         4,
         0,
         {"0 1 2", "2 1 0", "2 1 0 S", "2 1 0", "0 1 2", "1 0", "0 1"}},
        {AudioStreamBuilder::Format24BE, 3, 0, {"0 1 2", "2 1 0", "2 1 0 S", "2 1 0", "0 1 2", "1 0", "0 1"}},
        {AudioStreamBuilder::Format24LE, 3, 2, {"2 1 0", "0 1 2", "0 1 2 S", "0 1 2", "2 1 0", "1 2", "2 1"}},
        {AudioStreamBuilder::Format16LE, 2, 1, {"1 0", "0 1", "z 0 1 S", "z 0 1", "1 0", "0 1", "1 0"}},
    };
    // Every byte of the first sample has its top bit clear and every byte of the second has it
    // set, so both sign fills are tried whichever byte holds the sign.
    unsigned char const samples[2][4] = {{0x11, 0x22, 0x33, 0x44}, {0x91, 0xA2, 0xB3, 0xC4}};
    for (Row const& row : rows) {
        for (auto const& s : samples) {
            // Two samples of one channel; the second is the one read.
            std::vector<unsigned char> stored(2 * row.bytes, 0x5A);
            // The first sample keeps the 0x5A filler, so a wrong stride or sample index brings 5A
            // into the result.
            std::memcpy(stored.data() + row.bytes, s, row.bytes);
            StoredSource source(row.stored, stored, 1, 2);
            for (int d = 2; d <= 8; ++d) {
                // The stale value proves that getSample replaces the whole 64 bits and not just
                // the bytes of the sample.
                uint64_t out = 0xDEAD;
                ASSERT_TRUE(source.getSample(out, Format(d), 1, 0, 48000));
                std::vector<unsigned char> got(8);
                // Shifting takes the result apart from its low byte up, which does not depend on
                // the byte order of the host.
                for (int b = 0; b < 8; ++b)
                    got[b] = static_cast<unsigned char>(out >> (8 * b));
                EXPECT_EQ(got, expected(row.dest[d - 2], s, s[row.signIndex]))
                    << "stored " << row.stored << " dest " << d << " sample " << int(s[0]);
            }
        }
    }
}

TEST(AudioSourceTest, EdgeValuesAndRefusals)
{
    // 16-bit 0x8000: 80 00 in format 8, 00 00 80 in format 5, 00 00 80 FF in format 4.
    StoredSource sixteen(AudioStreamBuilder::Format16LE, {0x00, 0x80}, 1, 1);
    uint64_t out = 0;
    ASSERT_TRUE(sixteen.getSample(out, AudioStreamBuilder::Format16BE, 0, 0, 0));
    // Byte 0 of a result is its lowest, so the big-endian bytes 80 00 read as 0x0080.
    EXPECT_EQ(out, 0x0080u);
    ASSERT_TRUE(sixteen.getSample(out, AudioStreamBuilder::Format24LE, 0, 0, 0));
    EXPECT_EQ(out, 0x800000u);
    ASSERT_TRUE(sixteen.getSample(out, AudioStreamBuilder::Format24LESignExtended, 0, 0, 0));
    // The sign fills byte 3 alone; the upper 32 bits of out stay zero even for a negative sample.
    EXPECT_EQ(out, 0xFF800000u);

    // Two little-endian samples, the largest and the smallest 24-bit values: 0x7FFFFF and
    // 0x800000.
    StoredSource max24(AudioStreamBuilder::Format24LE, {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80}, 1, 2);
    ASSERT_TRUE(max24.getSample(out, AudioStreamBuilder::Format24LESignExtended, 0, 0, 0));
    EXPECT_EQ(out, 0x007FFFFFu);
    ASSERT_TRUE(max24.getSample(out, AudioStreamBuilder::Format24LESignExtended, 1, 0, 0));
    EXPECT_EQ(out, 0xFF800000u);

    // Out of range reads as 0; formats outside 2..8 are refused and leave out alone.
    out = 7;
    // The source has samples 0 and 1 and channel 0, so index 2 here and channel 1 below are each
    // one past the end.
    ASSERT_TRUE(max24.getSample(out, AudioStreamBuilder::Format16LE, 2, 0, 0));
    EXPECT_EQ(out, 0u);
    ASSERT_TRUE(max24.getSample(out, AudioStreamBuilder::Format16LE, 0, 1, 0));
    EXPECT_EQ(out, 0u);
    // The reads above left 0 in out; a fresh nonzero value is needed to show that a refusal does
    // not write to it.
    out = 7;
    // Format32LE is valid as a stored format, as the table test shows, but not as a destination.
    EXPECT_FALSE(max24.getSample(out, AudioStreamBuilder::Format32LE, 0, 0, 0));
    EXPECT_FALSE(max24.getSample(out, Format(9), 0, 0, 0));
    EXPECT_EQ(out, 7u);

    // Stored formats that are never stored by a source read as silence.
    StoredSource odd(AudioStreamBuilder::Format16BE, {0x12, 0x34}, 1, 1);
    out = 7;
    ASSERT_TRUE(odd.getSample(out, AudioStreamBuilder::Format16LE, 0, 0, 0));
    EXPECT_EQ(out, 0u);
}

TEST(AudioSourceTest, ABlankSourceHasOneChannelPerMaskBitAndIsSilent)
{
    AudioSourceBlank blank;
    // Mask 0b101 has a gap: the channel count is the number of set bits, 2, and not the highest
    // position, 3.
    ASSERT_TRUE(blank.setup(0, 16, 48000, 0b101, 0, 0));
    EXPECT_EQ(blank.getChannelCount(), 2);
    uint64_t count = 0;
    ASSERT_TRUE(blank.decodeSamples(count));
    EXPECT_EQ(count, 16u);
    // Both the start address and the capacity must be multiples of 512.
    EXPECT_EQ(blank.bufferCapacity() % 512, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blank.buffer()) % 512, 0u);
    for (int d = 2; d <= 8; ++d) {
        // Starts at 1 so that a call which wrote nothing could not pass for silence.
        uint64_t out = 1;
        EXPECT_TRUE(blank.getSample(out, Format(d), 3, 1, 48000));
        EXPECT_EQ(out, 0u);
    }
}

TEST(AudioStreamBuilderTest, MaskAndFormatFunctions)
{
    // Bits 0, 1, 3 and 32 are set, but the count stops at the low 32 bits and gives 3.
    EXPECT_EQ(AudioStreamBuilder::CountChannelsByMask(0x1'0000'000Bull), 3u);
    EXPECT_EQ(AudioStreamBuilder::MaskFromChannelCount(0), 0u);
    EXPECT_EQ(AudioStreamBuilder::MaskFromChannelCount(3), 7u);
    // At 32 channels the mask is all 64 bits, not just the low 32.
    EXPECT_EQ(AudioStreamBuilder::MaskFromChannelCount(32), ~0ull);
    // The index is one-based, so bit 0 gives 1 and bit 3 gives 4; 0 is left to mean no channel, as
    // for bit 32 below.
    EXPECT_EQ(AudioStreamBuilder::ChannelIndexByMask(1), 1u);
    EXPECT_EQ(AudioStreamBuilder::ChannelIndexByMask(0b1000), 4u);
    EXPECT_EQ(AudioStreamBuilder::ChannelIndexByMask(0x1'0000'0000ull), 0u);
    // The three tables are indexed by format number. Entries 0 and 9 lie just outside the valid
    // range and must give 0 or false.
    int const bytes[] = {0, 4, 4, 4, 4, 3, 3, 2, 2, 0};
    int const bits[] = {0, 32, 24, 24, 24, 24, 24, 16, 16, 0};
    bool const msb[] = {false, false, true, false, false, false, true, false, true, false};
    for (int f = 0; f <= 9; ++f) {
        EXPECT_EQ(AudioStreamBuilder::getDestFormatSampleByteSize(Format(f)), uint64_t(bytes[f])) << f;
        EXPECT_EQ(AudioStreamBuilder::getFormatSampleBitCount(Format(f)), uint64_t(bits[f])) << f;
        // The packed size counts padding: formats 2 to 4 carry 24 bits but take up 32.
        EXPECT_EQ(AudioStreamBuilder::getFormatSamplePackedBitCount(Format(f)), uint64_t(bytes[f] * 8)) << f;
        EXPECT_EQ(AudioStreamBuilder::isFormatMSBAligned(Format(f)), msb[f]) << f;
    }
    uint64_t size = 1000;
    unsigned char* memory = nullptr;
    // The size is passed in and out: 1000 is rounded up to 1024, the next multiple of 512. The
    // second argument receives the start of the allocation, which lies at most 511 bytes before
    // the aligned pointer.
    unsigned char* aligned = AudioStreamBuilder::alloc_512(size, &memory);
    EXPECT_EQ(size, 1024u);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 512, 0u);
    EXPECT_LE(aligned - memory, 511);
    // What must be freed is the raw pointer; the aligned one may point inside the block.
    std::free(memory);
}

class AudioStreamBuilderFiles : public ::testing::Test
{
protected:
    // A one-channel 16-bit file whose sample i is `base + i`.
    boost::shared_ptr<AudioClipData> monoFile(std::string const& name, int16_t base, int frames = 8)
    {
        QByteArray data;
        for (int i = 0; i < frames; ++i) {
            // Going through uint16_t keeps the bit pattern of a negative value and makes the shift
            // below well defined. The low byte is added first, as WAV data requires.
            uint16_t const v = uint16_t(base + i);
            data += char(v & 0xFF);
            data += char(v >> 8);
        }
        std::string const path = dir.file(name);
        WavFileBuilder().fmt(1, 1, 48000, 16).data(data).write(path);
        return boost::make_shared<AudioClipData>(QString::fromStdString(path));
    }
    // A three-channel 24-bit file: sample i of channel c is 0x10000 * (c + 1) + i.
    boost::shared_ptr<AudioClipData> threeChannelFile(int frames = 8)
    {
        QByteArray data;
        // Frames are the outer loop, so the channels come out interleaved.
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 3; ++c) {
                // Example: sample 2 of channel 1 is 0x020002, stored as 02 00 02. The top byte
                // names the channel as long as there are at most 0x10000 frames.
                uint32_t const v = 0x10000u * uint32_t(c + 1) + uint32_t(i);
                data += char(v & 0xFF);
                data += char((v >> 8) & 0xFF);
                data += char((v >> 16) & 0xFF);
            }
        std::string const path = dir.file("three.wav");
        WavFileBuilder().fmt(1, 3, 48000, 24).data(data).write(path);
        return boost::make_shared<AudioClipData>(QString::fromStdString(path));
    }
    // Takes a builder whose sources have been added through the rest of its cycle and returns the
    // copied bytes. The copy leaves it Idle, which lets a test call startSetup on it again.
    QByteArray load(AudioStreamBuilder& builder)
    {
        EXPECT_TRUE(builder.finalizeSetup());
        EXPECT_TRUE(builder.LoadBufferFromSource());
        QByteArray out;
        EXPECT_TRUE(builder.copyToQByteArray(out));
        EXPECT_EQ(builder.getState(), AudioStreamBuilder::Idle);
        return out;
    }
    static QByteArray hex(char const* text) { return QByteArray::fromHex(text); }

    pellix::test::TempDir dir;
};

TEST_F(AudioStreamBuilderFiles, SourcesLieSideBySideInTheOrderAdded)
{
    // The high byte tells the two files apart in the output: 01 for a and 02 for b.
    auto const a = monoFile("a.wav", 0x0100);
    auto const b = monoFile("b.wav", 0x0200);
    AudioStreamBuilder builder;

    // Format 8, two outputs, two one-channel sources: a then b, big-endian.
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format16BE, 48000, 2));
    ASSERT_TRUE(builder.addSource(a, 0, 3, 1, 0, 0, 24.0f));
    ASSERT_TRUE(builder.addSource(b, 0, 3, 1, 0, 0, 24.0f));
    EXPECT_FALSE(builder.startSetup(AudioStreamBuilder::Format16BE, 48000, 2)); // still setting up
    EXPECT_EQ(builder.getNumActualAudioTracks(), 2u);
    // Each row is one sample across both outputs: sample 1 is 0101 from a, then 0201 from b.
    EXPECT_EQ(load(builder), hex("01000200"
                                 "01010201"
                                 "01020202"));

    // One source for two outputs: the second position is silent.
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format16BE, 48000, 2));
    ASSERT_TRUE(builder.addSource(a, 0, 2, 1, 0, 0, 24.0f));
    EXPECT_EQ(load(builder), hex("01000000"
                                 "01010000"));

    // Format 5 with four outputs and one source: three sample bytes, nine zero bytes.
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format24LE, 48000, 4));
    ASSERT_TRUE(builder.addSource(a, 0, 2, 1, 0, 0, 24.0f));
    // The 16-bit value goes to the top of the 24 bits: 0x0101 becomes 0x010100, written low byte
    // first as 00 01 01.
    EXPECT_EQ(load(builder), hex("000001"
                                 "000000000000000000"
                                 "000101"
                                 "000000000000000000"));
}

TEST_F(AudioStreamBuilderFiles, AWideFirstSourceFillsTheOutputsAndTheNextIsNotRead)
{
    auto const three = threeChannelFile();
    auto const a = monoFile("a.wav", 0x0100);
    AudioStreamBuilder builder;
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format16BE, 48000, 2));
    // Three channels are asked of two outputs: the third channel is dropped and the file added
    // next gets no position.
    ASSERT_TRUE(builder.addSource(three, 0, 2, 0b111, 0, 0, 24.0f));
    ASSERT_TRUE(builder.addSource(a, 0, 2, 1, 0, 0, 24.0f));
    EXPECT_EQ(builder.getNumOutputAudioTracks(), 2u);
    // Both rows are equal because 16-bit output keeps the top two bytes: 0x010000 and 0x010001
    // both give 0100.
    EXPECT_EQ(load(builder), hex("01000200"
                                 "01000200"));

    // A mask picks channels in ascending order; a 2-bit mask over channels 0 and 2.
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format24BE, 48000, 2));
    ASSERT_TRUE(builder.addSource(three, 0, 1, 0b101, 0, 0, 24.0f));
    EXPECT_EQ(load(builder), hex("010000"
                                 "030000"));
}

TEST_F(AudioStreamBuilderFiles, ACopyDeliversOnlyTheCurrentLoad)
{
    auto const a = monoFile("a.wav", 0x0100);
    AudioStreamBuilder builder;
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format16LE, 48000, 1));
    ASSERT_TRUE(builder.addSource(a, 0, 6, 1, 0, 0, 24.0f));
    // Six 2-byte samples. This longer load comes first so that the shorter one below would show
    // any bytes left over from it.
    EXPECT_EQ(load(builder).size(), 12);
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format16LE, 48000, 1));
    ASSERT_TRUE(builder.addSource(a, 4, 2, 1, 0, 0, 24.0f));
    EXPECT_EQ(load(builder), hex("0401"
                                 "0501"));
    // The buffer still has room for the first load, so the size of a copy has to come from the
    // current load and not from the capacity.
    EXPECT_GE(builder.getBufferCapacity(), 12u);

    // The form with a start sample decodes from there whatever the state.
    QByteArray const again = builder.LoadBufferFromSource(1);
    EXPECT_EQ(again, hex("0101"
                         "0201"));
}

TEST_F(AudioStreamBuilderFiles, EveryBitDepthReachesTheStreamInItsOwnFormat)
{
    // The same full-scale signal at each depth, read from four samples before the file's start (silence)
    // and delivered as 24-bit: each row holds the top bits the file kept, 8-bit ones made signed.
    int const frames = 200;
    for (int bits : {8, 16, 24, 32}) {
        std::string const path =
            pellix::test::writeBitDepth(dir, "depth" + std::to_string(bits) + ".wav", bits, frames);
        auto const file = boost::make_shared<AudioClipData>(QString::fromStdString(path));
        auto const clip = pellix::test::makeAudioClip(path, 1, 24, 1);
        ASSERT_TRUE(clip->getBaseAudio());
        // The output has 24 bits, so a 32-bit file loses its lowest 8 here.
        int const kept = std::min(bits, 24);
        QByteArray expected;
        for (int i = -4; i < frames; ++i) {
            // Example with 0x12345678: an 8-bit file gives 0x120000, a 16-bit one 0x123400, and 24
            // and 32 bits both give 0x123456. The unsigned cast keeps the right shift from copying
            // the sign.
            uint32_t const v =
                i < 0 ? 0 : (uint32_t(pellix::test::fullScaleValue(i)) >> (32 - kept)) << (24 - kept);
            expected += char(v & 0xFF);
            expected += char((v >> 8) & 0xFF);
            expected += char((v >> 16) & 0xFF);
        }
        AudioStreamBuilder builder;
        ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format24LE, 48000, 1));
        // A start of -4 is valid: four silent samples come first, then the file from its sample 0,
        // which makes frames + 4 in all.
        ASSERT_TRUE(builder.addSource(file, -4, frames + 4, 1, 0, 0, 24.0f));
        EXPECT_EQ(load(builder), expected) << bits << "-bit file";
        ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format24LE, 48000, 1));
        // The same file read through a clip's audio object must give identical bytes.
        ASSERT_TRUE(builder.addSource(clip->getBaseAudio(), -4, frames + 4, 1, 0, 0, 24.0f));
        EXPECT_EQ(load(builder), expected) << bits << "-bit clip audio";
    }
}

TEST(AudioStreamBuilderTest, StatesAndFailures)
{
    AudioStreamBuilder builder;
    // Nothing has been started, so each later step has to fail on its own check.
    EXPECT_FALSE(builder.finalizeSetup());
    EXPECT_FALSE(builder.LoadBufferFromSource());
    EXPECT_FALSE(builder.addBlankSource(0, 10, 1, 0, 0, 48000));
    QByteArray out;
    EXPECT_FALSE(builder.copyToQByteArray(out));

    // Format 1 can be stored but not delivered; 0 and 9 lie outside the range. A refused start
    // leaves the builder Idle.
    for (int bad : {1, 9, 0}) {
        EXPECT_FALSE(builder.startSetup(Format(bad), 48000, 2));
        EXPECT_EQ(builder.getState(), AudioStreamBuilder::Idle);
    }

    // No sources: the load succeeds and leaves the buffer untouched.
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format16BE, 48000, 2));
    ASSERT_TRUE(builder.finalizeSetup());
    EXPECT_TRUE(builder.LoadBufferFromSource());
    EXPECT_EQ(builder.getState(), AudioStreamBuilder::Loaded);
    EXPECT_EQ(builder.getBuffer(), nullptr);

    // Sources that decode different counts fail the load.
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format16BE, 48000, 2));
    // A blank source decodes exactly the count it is given, so one sample of difference is enough
    // to break the load.
    ASSERT_TRUE(builder.addBlankSource(0, 1601, 1, 0, 0, 48000));
    ASSERT_TRUE(builder.addBlankSource(0, 1602, 1, 0, 0, 48000));
    ASSERT_TRUE(builder.finalizeSetup());
    EXPECT_FALSE(builder.LoadBufferFromSource());
    EXPECT_EQ(builder.getState(), AudioStreamBuilder::Idle);

    // Null files and audio objects become blank sources; a null raw clip adds nothing.
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format16BE, 48000, 2));
    // The typed null pointers choose the overload; a plain nullptr would not say which one is
    // meant.
    EXPECT_TRUE(builder.addSource(boost::shared_ptr<AudioClipData>(), 0, 4, 1, 0, 0, 24.0f));
    EXPECT_TRUE(builder.addSource(boost::shared_ptr<ClipBaseAudio>(), 0, 4, 1, 0, 0, 24.0f));
    EXPECT_FALSE(builder.addSource(static_cast<K7QSDK::Clip const*>(nullptr), 0, 4, 1, 0, 0));
    EXPECT_EQ(builder.getNumActualAudioTracks(), 2u);
    ASSERT_TRUE(builder.finalizeSetup());
    ASSERT_TRUE(builder.LoadBufferFromSource());
    // The buffer is twice the size of the load and prefilled, so byte 16 shows whether the copy
    // ran past the data.
    unsigned char bytes[32];
    std::memset(bytes, 0x77, sizeof bytes);
    ASSERT_TRUE(builder.copyToCharBuffer(bytes, sizeof bytes));
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 0x77); // 4 samples x 2 channels x 2 bytes, no more
}
