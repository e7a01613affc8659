/*
 * Drives the WAV reader with files on disk and checks what it reports, what samples it hands back
 * and what it logs. The files come either from ffmpeg, whose own decoding then serves as the
 * reference, or from a byte-level builder, whose input bytes are the reference and which can also
 * produce damaged headers. The fixture owns a temporary directory for them and holds the helpers
 * that read samples back. A log capture has to exist before the load whose messages it counts. The
 * last argument of get_samples goes in as the buffer size in bytes and comes back as frames for
 * PCM, but as bytes for MPEG, which is why the two read helpers check it differently.
 */
#include "audio/BWFReader.h"
#include "audio/WavFileBuilder.h"
#include "imaging/core/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

using pellix::test::WavFileBuilder;

namespace {

// Holds the files of one test. GoogleTest builds a new fixture for each test, so files are shared
// between the steps of a test but not between tests.
class BWFReaderTest : public ::testing::Test
{
protected:
    // With the default name a later call in the same test replaces the earlier file, so load the
    // returned path before writing again. Pass a name when two built files must exist together.
    std::string write(WavFileBuilder const& builder, std::string const& name = "test.wav")
    {
        const std::string path = dir.file(name);
        builder.write(path);
        return path;
    }

    // All sample frames of a loaded reader, read in one request.
    static QByteArray readAll(bwf::BWFReader& reader, unsigned long frameBytes)
    {
        // The caller supplies the frame size instead of the reader, so a reader that is wrong
        // about its own depth or channels cannot hide it. For 24-bit 6-channel sound that is 18
        // bytes a frame. The product must fit an int, which holds for the short files made here.
        QByteArray out(int(reader.get_number_of_samples() * frameBytes), '\0');
        // In: the room in bytes. Out: the frames delivered, which the check below compares with
        // the whole length, so a short read fails.
        unsigned long amount = out.size();
        EXPECT_TRUE(reader.get_samples(0, reader.get_number_of_samples(),
                                       reinterpret_cast<unsigned char*>(out.data()), &amount));
        EXPECT_EQ(amount, reader.get_number_of_samples());
        return out;
    }

    // The largest difference between `frames` stereo 16-bit frames decoded by the reader from `start`
    // and the same frames of an outside decoder's output (two decoders, not bit-exact).
    static int worstDifference(bwf::BWFReader& reader, unsigned long start, unsigned long frames,
                               QByteArray const& reference)
    {
        // Two interleaved values a frame, left and right.
        std::vector<int16_t> ours(frames * 2);
        unsigned long amount = ours.size() * 2;
        EXPECT_TRUE(
            reader.get_samples(start, frames, reinterpret_cast<unsigned char*>(ours.data()), &amount));
        // Four bytes are one stereo frame of 16 bits, so 4096 frames must come back as 16384 here,
        // where the PCM path would say 4096.
        EXPECT_EQ(amount, frames * 4) << "the MPEG path reports bytes decoded";
        // Too short a reference would be read past its end below. INT_MAX makes any upper-bound
        // check on the result fail instead. For start 20000 and 4096 frames the reference needs
        // 24096 * 4 = 96384 bytes.
        if (reference.size() < int((start + frames) * 4))
            return INT_MAX;
        // The pointer counts 16-bit values, not frames, hence the factor of two: frame 20000
        // begins at value 40000.
        const int16_t* theirs = reinterpret_cast<const int16_t*>(reference.constData()) + start * 2;
        int worst = 0;
        // Differences are taken as int, because two 16-bit values can lie as much as 65535 apart.
        for (size_t i = 0; i < ours.size(); ++i)
            worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
        return worst;
    }

    pellix::test::TempDir dir;
};

// Stereo PCM at 48 kHz with 4 bytes a frame, so 100 frames make a data chunk of 400 bytes. The
// builder is returned unfinished, so a test can append more chunks after the sound.
WavFileBuilder pcm16(int frames = 100)
{
    WavFileBuilder b;
    b.fmt(1, 2, 48000, 16).data(WavFileBuilder::samples(frames, 2, 2));
    return b;
}

} // namespace

// Reads back four PCM layouts byte for byte. The raw format named in the table must match the
// codec in width and byte order, or the comparison with ffmpeg's output means nothing.
TEST_F(BWFReaderTest, FilesWrittenByFfmpegMatchWhatFfmpegDecodes)
{
    struct Case
    {
        const char* codec;
        int channels;
        int rate;
        int bits;
        const char* rawFormat;
    };
    // Stereo 16-bit is a plain PCM format chunk; more channels and 24 bits make ffmpeg write the
    // extensible one.
    const Case cases[] = {{"pcm_s16le", 2, 48000, 16, "s16le"},
                          {"pcm_s24le", 6, 96000, 24, "s24le"},
                          {"pcm_u8", 1, 22050, 8, "u8"},
                          {"pcm_s32le", 8, 44100, 32, "s32le"}};
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.codec) + ".wav");
        // A failure here ends the test, since the rest of the loop body and the reload after it
        // depend on the file.
        ASSERT_TRUE(pellix::test::runFfmpeg(
            {"-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=" + std::to_string(c.rate) + ":duration=0.25", "-ac",
             std::to_string(c.channels), "-c:a", c.codec, path}));
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(path))) << c.codec;
        EXPECT_TRUE(reader.is_valid());
        EXPECT_FALSE(reader.isBWF());
        EXPECT_EQ(reader.get_sample_rate(), unsigned(c.rate));
        EXPECT_EQ(reader.get_number_of_channels(), unsigned(c.channels));
        EXPECT_EQ(reader.get_bits_per_sample(), unsigned(c.bits));
        // The PCM files here report 8 whatever their depth, while the MPEG tests expect the layer
        // number from the same call.
        EXPECT_EQ(reader.getAudioEncoding(), 8);
        const QByteArray reference = pellix::test::decodeWithFfmpeg(path, c.rawFormat);
        // The reference is raw sound without a header, so its size divided by the frame size is
        // the frame count: 8 channels of 32 bits make 32 bytes a frame.
        EXPECT_EQ(reader.get_number_of_samples(), unsigned(reference.size() / (c.channels * c.bits / 8)));
        // An independent check on the length, so that two empty decodings cannot agree and pass. A
        // quarter of a second at 96000 Hz is 24000 frames, give or take 64.
        EXPECT_NEAR(double(reader.get_number_of_samples()), c.rate / 4.0, 64.0);
        EXPECT_EQ(readAll(reader, c.channels * c.bits / 8), reference) << c.codec;
    }

    // The 6-channel file's extension: every bit valid, the speakers of 5.1, PCM.
    bwf::BWFReader reader;
    // Uses the file the loop left in the fixture's directory, so it has to come after the loop.
    ASSERT_TRUE(reader.load(QString::fromStdString(dir.file("pcm_s24le.wav"))));
    // The outer tag is reported as it stands in the file. The encoding that really applies is
    // found through the extension's sub-format, checked below as 1.
    EXPECT_EQ(reader.format().format_tag, 0xFFFE);
    EXPECT_EQ(reader.formatExtension().valid_bits_per_sample, 24);
    // 0x3F has its six lowest bits set, one speaker for each of the six channels.
    EXPECT_EQ(reader.formatExtension().channel_mask, 0x3Fu);
    EXPECT_EQ(reader.formatExtension().subFormatTag(), 1);
}

// Covers mono, stereo and 6 channels, because the reader has to look into the sub-format to tell
// float from PCM. The outer tag is the same for both.
TEST_F(BWFReaderTest, FloatSamplesAreRefusedPlainOrExtensible)
{
    // ffmpeg writes float WAVs with the extensible tag and the float sub-format; taken for integers they
    // would play as loud noise.
    for (int channels : {1, 2, 6}) {
        const std::string path = dir.file("float" + std::to_string(channels) + ".wav");
        ASSERT_TRUE(pellix::test::runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=0.1",
                                             "-ac", std::to_string(channels), "-c:a", "pcm_f32le", path}));
        // Proves the premise before testing the reader. The RIFF header takes 12 bytes and the
        // chunk header 8, so the format tag sits at byte 20, low byte first. Should ffmpeg write
        // the plain float tag, the test stops here instead of passing for the wrong reason.
        ASSERT_EQ(pellix::test::readFileBytes(path).mid(20, 2), QByteArray("\xFE\xFF", 2)) << "extensible";
        LogCapture log;
        bwf::BWFReader reader;
        EXPECT_FALSE(reader.load(QString::fromStdString(path))) << channels;
        EXPECT_FALSE(reader.is_valid());
        // Exactly one message: a refusal must neither be silent nor be reported twice.
        EXPECT_EQ(log.count("This audio file does not contain a valid BWF format, aborting read."), 1);
    }
}

// The format chunk here says little of use, with 0 bits a sample and a block alignment of 1. What
// the reader reports about the sound therefore has to come from the MPEG stream.
TEST_F(BWFReaderTest, ExtensibleMpegGoesToTheDecoder)
{
    // A raw MPEG stream wrapped in an extensible format chunk whose sub-format is MPEG.
    const std::string stream = dir.file("tone.mp2");
    ASSERT_TRUE(
        pellix::test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=500:sample_rate=48000:duration=1",
                                 "-ac", "2", "-c:a", "mp2", "-b:a", "192k", "-f", "mp2", stream}));
    WavFileBuilder b;
    b.fmt(0xFFFE, 2, 48000, 0, 1, WavFileBuilder::extension(0, 3, 0x50)).data(pellix::test::readFileBytes(stream));
    bwf::BWFReader reader;
    ASSERT_TRUE(reader.load(QString::fromStdString(write(b))));
    EXPECT_TRUE(reader.isMpeg());
    EXPECT_EQ(reader.getAudioEncoding(), 2) << "layer II, as the stream says";
    // The depth of the decoded samples, not the 0 in the format chunk.
    EXPECT_EQ(reader.get_bits_per_sample(), 16u);
    const QByteArray reference = pellix::test::decodeWithFfmpeg(stream, "s16le");
    // One second at 48 kHz is at least 48000 frames. This also makes sure that the span compared
    // next, frames 20000 to 24095, lies inside the sound.
    ASSERT_GE(reader.get_number_of_samples(), 48000u);
    // The limit is 64 steps of the 16-bit range: room for rounding between decoders, but not for a
    // shift in time or swapped channels of different content.
    EXPECT_LE(worstDifference(reader, 20000, 4096, reference), 64);
}

// Guards the end of the chunk walk. A final data chunk of 2 bytes takes only 10 bytes with its
// header, so a walk that stops too early would miss the sound altogether.
TEST_F(BWFReaderTest, ALastChunkOfAFewBytesIsRead)
{
    struct Case
    {
        const char* name;
        WavFileBuilder file;
        unsigned long samples;
    };
    // One mono frame of 2 bytes, the smallest sound used here. The next array is one stereo frame
    // of 4 bytes.
    const QByteArray two = WavFileBuilder::samples(1, 1, 2);
    const QByteArray four = WavFileBuilder::samples(1, 2, 2);
    std::vector<Case> cases;
    cases.push_back({"mono data of 2 bytes", WavFileBuilder().fmt(1, 1, 48000, 16).data(two), 1});
    cases.push_back({"stereo data of 4 bytes", WavFileBuilder().fmt(1, 2, 48000, 16).data(four), 1});
    cases.push_back({"data of 4 bytes after a bext",
                     WavFileBuilder().fmt(1, 2, 48000, 16).bext("", "2026-12-19", 0).data(four), 1});
    // The sound is 3 frames here and the tiny chunk comes last, so the count must stay 3 and the
    // two junk bytes must not be taken for a fourth frame.
    cases.push_back(
        {"2-byte chunk after the data",
         WavFileBuilder().fmt(1, 1, 48000, 16).data(WavFileBuilder::samples(3, 1, 2)).chunk("junk", "ab"),
         3});
    for (Case& c : cases) {
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(write(c.file)))) << c.name;
        EXPECT_EQ(reader.get_number_of_samples(), c.samples) << c.name;
        // The files in this table are all 16-bit, so a frame is 2 bytes for mono and 4 for stereo.
        const unsigned long frameBytes = reader.get_number_of_channels() * 2;
        // The builder's sample pattern depends only on its arguments, so the expected bytes can be
        // made again instead of being kept in the table.
        EXPECT_EQ(readAll(reader, frameBytes),
                  WavFileBuilder::samples(int(c.samples), int(reader.get_number_of_channels()), 2))
            << c.name;
    }
}

// Checks the broadcast fields, including a time reference that needs both of its 32-bit words, in
// a file that ffmpeg wrote.
TEST_F(BWFReaderTest, BroadcastFieldsOfAnFfmpegBwf)
{
    // 13:00:00 at 96 kHz lies past 2^32 samples: the high word is 1.
    const uint64_t reference = 13ull * 3600 * 96000;
    const std::string path = dir.file("bext.wav");
    // The RF64 option is set to never because the reader refuses a header that does not start with
    // RIFF.
    ASSERT_TRUE(pellix::test::runFfmpeg({"-f",          "lavfi",
                                         "-i",          "sine=sample_rate=96000:duration=0.1",
                                         "-ac",         "2",
                                         "-c:a",        "pcm_s24le",
                                         "-write_bext", "1",
                                         "-rf64",       "never",
                                         "-metadata",   "description=sSCENE=12A\nsTAKE=3",
                                         "-metadata",   "originator=Pellix",
                                         "-metadata",   "origination_date=2026-12-19",
                                         "-metadata",   "origination_time=10:11:12",
                                         "-metadata",   "time_reference=" + std::to_string(reference),
                                         path}));
    bwf::BWFReader reader;
    ASSERT_TRUE(reader.load(QString::fromStdString(path)));
    EXPECT_TRUE(reader.isBWF());
    // The cast keeps the low word. The reference is 46800 s * 96000 = 4492800000, and taking off
    // 2^32 leaves 197832704 here and 1 in the high word.
    EXPECT_EQ(reader.get_time_reference_low(), uint32_t(reference));
    EXPECT_EQ(reader.get_time_reference_high(), 1u);
    EXPECT_EQ(reader.get_origination_date().toStdString(), "2026-12-19");
    EXPECT_EQ(std::string(reader.broadcast().originator), "Pellix");
    EXPECT_EQ(reader.get_number_of_samples(), 9600u);
    EXPECT_EQ(reader.get_bits_per_sample(), 24u);
    // The record is filled from the sSCENE= and sTAKE= lines of the description. Fields that the
    // description does not name stay empty, as tape and note show.
    ASSERT_TRUE(reader.get_ixml());
    EXPECT_EQ(reader.get_ixml()->scene.toStdString(), "12A");
    EXPECT_EQ(reader.get_ixml()->take.toStdString(), "3");
    EXPECT_TRUE(reader.get_ixml()->tape.isEmpty());
    EXPECT_TRUE(reader.get_ixml()->note.isEmpty());
}

// Here ffmpeg wraps the stream itself with the plain MPEG tag, unlike the extensible file built by
// hand above. Both routes must end in the same decoder.
TEST_F(BWFReaderTest, MpegAudioInsideWavGoesToTheDecoder)
{
    const std::string path = dir.file("mpeg.wav");
    ASSERT_TRUE(
        pellix::test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=1",
                                 "-ac", "2", "-c:a", "mp2", "-b:a", "256k", path}));
    bwf::BWFReader reader;
    ASSERT_TRUE(reader.load(QString::fromStdString(path)));
    EXPECT_TRUE(reader.isMpeg());
    EXPECT_EQ(reader.format().format_tag, 0x50);
    EXPECT_EQ(reader.getAudioEncoding(), 2) << "the MPEG layer";
    EXPECT_EQ(reader.get_sample_rate(), 48000u);
    EXPECT_EQ(reader.get_number_of_channels(), 2u);
    EXPECT_EQ(reader.get_bits_per_sample(), 16u);
    const QByteArray reference = pellix::test::decodeWithFfmpeg(path, "s16le");
    ASSERT_GE(reader.get_number_of_samples(), 48000u);
    // Promising more frames than ffmpeg can decode would let a caller ask for sound that is not
    // there. The reference has 4 bytes a frame.
    EXPECT_LE(reader.get_number_of_samples(), unsigned(reference.size() / 4));

    // Decoded samples follow ffmpeg's own decoding closely.
    EXPECT_LE(worstDifference(reader, 10000, 4096, reference), 64);
}

// Each row is a small file with one oddity, whether it loads and the message it leaves. The order
// of chunks matters in this table: the same flaw can be harmless after the sound and fatal before
// it.
TEST_F(BWFReaderTest, ChunkWalkEdgeCases)
{
    struct Case
    {
        const char* name;
        WavFileBuilder file;
        bool loads;
        const char* logged;
    };
    // 100 stereo frames of 16 bits, 400 bytes. Rows that load must give back exactly these bytes.
    const QByteArray data = WavFileBuilder::samples(100, 2, 2);
    // Takes the builder by value and returns it, so a row can go on chaining chunks after the
    // usual format chunk.
    auto fmt = [](WavFileBuilder b) { return b.fmt(1, 2, 48000, 16); };
    std::vector<Case> cases;
    cases.push_back({"RF64 header", WavFileBuilder("RF64").fmt(1, 2, 48000, 16).data(data), false,
                     "BWFReader - Failed to read wav header."});
    // Chunk ids are matched without regard to case.
    cases.push_back({"upper-case ids",
                     WavFileBuilder().fmt(1, 2, 48000, 16, 0, {}, "FMT ").data(data, "DATA"), true, nullptr});
    // Three bytes are followed by one pad byte, because RIFF chunks start on even offsets. A walk
    // that forgot the pad would look for the data chunk one byte too early.
    cases.push_back(
        {"odd chunk with pad", fmt(WavFileBuilder()).chunk("junk", "abc").data(data), true, nullptr});
    // An empty chunk ends the walk. Before the data that costs the sound, so the load fails; in
    // the next row the sound has been found already and the same message comes with a successful
    // load.
    cases.push_back({"empty chunk before data", fmt(WavFileBuilder()).chunk("junk", {}).data(data), false,
                     "BWFReader - Empty chunk detected. Aborting read."});
    // The walk stops 12 bytes before the end, so something must follow the empty chunk.
    cases.push_back({"empty chunk after data",
                     fmt(WavFileBuilder()).data(data).chunk("junk", {}).chunk("more", "12345678"), true,
                     "BWFReader - Empty chunk detected. Aborting read."});
    // 16 bytes of fixed fields plus a 2-byte extension size of zero. The two extra bytes have to
    // be stepped over, or the next chunk header would be read from the wrong place.
    cases.push_back({"fmt of 18 bytes",
                     WavFileBuilder().fmt(1, 2, 48000, 16, 0, WavFileBuilder::u16(0)).data(data), true,
                     "BWFReader - mismatched fmt chunk size. Expected 16 but got 18. Compensating."});
    cases.push_back({"float samples", WavFileBuilder().fmt(3, 2, 48000, 32).data(data), false,
                     "This audio file does not contain a valid BWF format, aborting read."});
    // The frame size is given as 4, so the row is refused for its channel count and not for a
    // frame of no bytes.
    cases.push_back({"no channels", WavFileBuilder().fmt(1, 0, 48000, 16, 4).data(data), false,
                     "This audio file does not contain a valid BWF format, aborting read."});
    // Two channels of 4 bits fill exactly the 1-byte frame declared here, so only the depth is at
    // odds with what is read.
    cases.push_back({"4-bit samples", WavFileBuilder().fmt(1, 2, 48000, 4, 1).data(data), false,
                     "This audio file does not contain a valid BWF format, aborting read."});
    cases.push_back({"fmt shorter than its fixed part", WavFileBuilder().chunk("fmt ", "\1\0\2\0").data(data),
                     false, "This audio file does not contain a valid BWF format, aborting read."});
    cases.push_back({"no fmt", WavFileBuilder().data(data), false,
                     "BWFReader - failed to find format chunk in file. Aborting."});
    const char* refused = "This audio file does not contain a valid BWF format, aborting read.";
    auto extensible = [&](QByteArray const& extension) {
        return WavFileBuilder().fmt(0xFFFE, 2, 48000, 16, 0, extension).data(data);
    };
    // Valid bits, speaker mask and sub-format tag, preceded by the extension's size field. The
    // rows below alter or cut this one array.
    const QByteArray pcm = WavFileBuilder::extension(16, 3, 1);
    cases.push_back({"extensible PCM", extensible(pcm), true, nullptr});
    // Four bytes beyond the standard extension are skipped and logged, and the file still loads.
    cases.push_back({"extensible PCM with more extension bytes",
                     extensible(WavFileBuilder::extension(16, 3, 1, "abcd")), true,
                     "BWFReader - Skipping 4 bytes of extended header data."});
    cases.push_back({"extensible float", extensible(WavFileBuilder::extension(32, 3, 3)), false, refused});
    QByteArray foreign = pcm;
    // The GUID starts at byte 8, after the size, valid bits and mask, and its first two bytes hold
    // the tag. Byte 15 lies in the fixed part, so the tag still says PCM and only a check of the
    // whole GUID refuses the file.
    foreign[15] = 'x';
    cases.push_back({"extensible GUID of another family", extensible(foreign), false, refused});
    cases.push_back({"extensible without its extension", extensible({}), false, refused});
    // The size field and the bytes after it agree on 2, but that is too little to hold a mask and
    // a GUID.
    cases.push_back({"extensible with a short extension size", extensible(WavFileBuilder::u16(2) + "ab"),
                     false, refused});
    // The opposite case: 12 bytes are left, the size field and 10 of the 22 bytes that the
    // extension needs.
    cases.push_back(
        {"extensible chunk shorter than its extension", extensible(pcm.left(12)), false, refused});
    // A RIFF size of 2 leaves no room for even one chunk header, so the load ends as if there were
    // no format chunk, although both chunks are in the file.
    cases.push_back({"RIFF size too small for a chunk", fmt(WavFileBuilder()).data(data).riffSize(2), false,
                     "BWFReader - failed to find format chunk in file. Aborting."});
    for (Case& c : cases) {
        LogCapture log;
        bwf::BWFReader reader;
        EXPECT_EQ(reader.load(QString::fromStdString(write(c.file))), c.loads) << c.name;
        EXPECT_EQ(reader.is_valid(), c.loads) << c.name;
        // A null entry means that the row makes no claim about the log, not that the log must be
        // empty.
        if (c.logged) {
            EXPECT_EQ(log.count(c.logged), 1) << c.name;
        }
        // Only a loaded reader has sound to compare. The 4 is one stereo frame of 16 bits.
        if (c.loads) {
            EXPECT_EQ(reader.get_number_of_samples(), 100u) << c.name;
            EXPECT_EQ(readAll(reader, 4), data) << c.name;
        }
    }
}

// Checks the sentence that refusal() returns for a user, as distinct from the fixed log lines
// tested above. The texts are compared whole, so a change of wording in the reader has to be made
// here too.
TEST_F(BWFReaderTest, ARefusedFileSaysWhyInWordsAndInTheLog)
{
    const QByteArray data = WavFileBuilder::samples(100, 2, 2);
    auto extensible = [&](QByteArray const& extension) {
        return WavFileBuilder().fmt(0xFFFE, 2, 48000, 16, 0, extension).data(data);
    };
    QByteArray foreign = WavFileBuilder::extension(16, 3, 1);
    foreign[15] = 'x';
    struct Case
    {
        const char* name;
        WavFileBuilder file;
        const char* why;
    };
    // The offsets in the messages follow from the layout: 12 bytes of RIFF header and 24 of format
    // chunk put the next chunk at byte 36. A bext of 8 + 602 bytes and sound of 8 + 400 then end
    // the file at 1054. The unpadded JUNK chunk ends at 47, but the walk looks at the even offset
    // 48 and finds no chunk id. The 65535-bit row declares 7 * 8192 = 57344 bytes a frame, which
    // is consistent, so its depth alone is refused. An empty reason marks the one file that loads.
    std::vector<Case> cases = {
        {"float", WavFileBuilder().fmt(3, 2, 48000, 32).data(data),
         "32-bit floating-point sound is not read; PCM sound is."},
        {"64-bit float", WavFileBuilder().fmt(3, 1, 48000, 64).data(data),
         "64-bit floating-point sound is not read; PCM sound is."},
        {"extensible float",
         WavFileBuilder().fmt(0xFFFE, 2, 48000, 32, 0, WavFileBuilder::extension(32, 3, 3)).data(data),
         "32-bit floating-point sound is not read; PCM sound is."},
        {"A-law", WavFileBuilder().fmt(6, 1, 8000, 8).data(data),
         "Its sound encoding (format 0x0006) is not read; PCM and MPEG sound are."},
        {"extensible GUID of another family", extensible(foreign),
         "Its sound encoding is not one that is read; PCM and MPEG sound are."},
        {"4-bit samples", WavFileBuilder().fmt(1, 2, 48000, 4, 1).data(data),
         "4-bit sound is not read; PCM samples of 8 to 32 bits are."},
        {"40-bit samples", WavFileBuilder().fmt(1, 2, 48000, 40).data(data + data.left(200)),
         "40-bit sound is not read; PCM samples of 8 to 32 bits are."},
        {"65535-bit samples", WavFileBuilder().fmt(1, 7, 48000, 65535, 57344).data(QByteArray(57344 * 4, 1)),
         "65535-bit sound is not read; PCM samples of 8 to 32 bits are."},
        {"a rate of 0 Hz", WavFileBuilder().fmt(1, 2, 0, 16).data(data),
         "Its sample rate of 0 Hz is not one sound is recorded at; rates of 8000 to 768000 Hz are read."},
        {"a rate of 1 Hz", WavFileBuilder().fmt(1, 2, 1, 16).data(data),
         "Its sample rate of 1 Hz is not one sound is recorded at; rates of 8000 to 768000 Hz are read."},
        {"a rate of 4294967295 Hz", WavFileBuilder().fmt(1, 2, 0xFFFFFFFF, 16).data(data),
         "Its sample rate of 4294967295 Hz is not one sound is recorded at; rates of 8000 to 768000 Hz are "
         "read."},
        {"no channels", WavFileBuilder().fmt(1, 0, 48000, 16, 4).data(data), "It declares no sound channels."},
        {"a channel count its frames do not hold", WavFileBuilder().fmt(1, 65535, 48000, 16, 4).data(data),
         "Its format chunk is damaged: 65535 channels of 16-bit samples make frames of 131070 bytes, but it "
         "says its frames are 4 bytes."},
        {"a frame size of another channel count", WavFileBuilder().fmt(1, 2, 48000, 24, 3).data(data),
         "Its format chunk is damaged: 2 channels of 24-bit samples make frames of 6 bytes, but it says its "
         "frames are 3 bytes."},
        {"short fmt", WavFileBuilder().chunk("fmt ", "\1\0\2\0").data(data), "Its format chunk is incomplete."},
        {"extensible without its extension", extensible({}), "Its format chunk is incomplete."},
        {"not RIFF", WavFileBuilder("RF64").fmt(1, 2, 48000, 16).data(data),
         "It is not a WAV file: it does not start with a RIFF WAVE header."},
        {"no fmt", WavFileBuilder().data(data), "It holds no format chunk, so its sound cannot be read."},
        // Chunks before the sound that lose it: read as valid they would play as silence.
        {"a bext chunk that runs past the end",
         WavFileBuilder().fmt(1, 2, 48000, 16).chunk("bext", QByteArray(602, 0), 0x7FFFFFFF).data(data),
         "It is damaged: its \"bext\" chunk at byte 36 says it holds 2147483647 bytes, past the end of the file "
         "at byte 1054, so its sound cannot be read."},
        {"a format chunk that runs past the end",
         WavFileBuilder().chunk("fmt ", WavFileBuilder().fmt(1, 2, 48000, 16).bytes().mid(20, 16), 0xFFFFFFF0)
             .data(data),
         "It is damaged: its \"fmt \" chunk at byte 12 says it holds 4294967280 bytes, past the end of the "
         "file at byte 444, so its sound cannot be read."},
        {"a chunk without its pad byte",
         WavFileBuilder().fmt(1, 2, 48000, 16).raw("JUNK" + WavFileBuilder::u32(3) + "abc").data(data),
         "It is damaged: the bytes at byte 48 after its \"JUNK\" chunk of 3 bytes are no chunk, so its sound "
         "cannot be read."},
        {"an iXML chunk that runs past the end, and no data",
         WavFileBuilder().fmt(1, 2, 48000, 16).chunk("iXML", "<BWFXML></BWFXML>", 0x7FFFFFF0),
         "It is damaged: its \"iXML\" chunk at byte 36 says it holds 2147483632 bytes, past the end of the "
         "file at byte 62, so its sound cannot be read."},
        {"no data", WavFileBuilder().fmt(1, 2, 48000, 16).chunk("LIST", "INFO"), "It holds no sound data chunk."},
        {"an empty data chunk", WavFileBuilder().fmt(1, 2, 48000, 16).data(QByteArray()).chunk("LIST", "INFOabcd"),
         "Its sound data chunk is empty."},
        {"PCM", WavFileBuilder().fmt(1, 2, 48000, 16).data(data), ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        bwf::BWFReader reader;
        // Kept in a variable because the log line checked below contains the path.
        const std::string path = write(c.file);
        // An empty reason means that the load must succeed, and the refusal text must then be
        // empty as well.
        EXPECT_EQ(reader.load(QString::fromStdString(path)), !*c.why);
        EXPECT_EQ(reader.refusal().toStdString(), c.why);
        // The format's refusals name the file and the reason in the log; the rest keep their own lines.
        bool const formatRefusal = *c.why && std::string(c.name) != "not RIFF" && std::string(c.name) != "no fmt";
        // Zero is checked too: a file that loads, or one refused with its own log line, must not
        // also leave this message.
        EXPECT_EQ(log.count(path + " refused: " + c.why), formatRefusal ? 1 : 0);
    }
    // A reader loaded again forgets the last refusal.
    bwf::BWFReader reader;
    // Both loads use one reader and the same path, the second file replacing the first. Without a
    // reset at the start of a load, the old reason would still stand beside valid sound.
    EXPECT_FALSE(reader.load(QString::fromStdString(write(WavFileBuilder().fmt(3, 2, 48000, 32).data(data)))));
    EXPECT_TRUE(reader.load(QString::fromStdString(write(WavFileBuilder().fmt(1, 2, 48000, 16).data(data)))));
    EXPECT_TRUE(reader.refusal().isEmpty());
}

// Four files whose sizes disagree with their contents or with each other, but whose sound can
// still be reached. Each must yield the 50 frames it really holds.
TEST_F(BWFReaderTest, ShortAndOversizedChunksDoNotDerailTheWalk)
{
    const QByteArray data = WavFileBuilder::samples(50, 2, 2);
    {
        // A bext chunk too short to read: still a broadcast file, zero time reference, and the chunk
        // after it is found.
        LogCapture log;
        WavFileBuilder b;
        // 100 bytes are fewer than the 602 fixed bytes of a bext chunk. The walk has to move on by
        // the chunk's declared size, not by what could be parsed, to arrive at the data.
        b.fmt(1, 2, 48000, 16).chunk("bext", QByteArray(100, 'd')).data(data);
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(write(b))));
        EXPECT_TRUE(reader.isBWF());
        EXPECT_EQ(reader.get_time_reference_low(), 0u);
        EXPECT_EQ(reader.get_number_of_samples(), 50u);
        EXPECT_EQ(log.count("BWFReader - Failed to read chunk bext."), 1);
    }
    {
        // An iXML chunk that claims 4 GB: capped at the file, the walk ends without a huge allocation.
        WavFileBuilder b;
        // The order matters: the sound comes before the damaged chunk and is kept, whereas an
        // oversized chunk ahead of the sound makes the file refused.
        b.fmt(1, 2, 48000, 16).data(data).chunk("iXML", "<BWFXML></BWFXML>", 0xFFFFFFF0);
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(write(b))));
        EXPECT_EQ(reader.get_number_of_samples(), 50u);
    }
    {
        // A truncated recording: the data chunk claims more than the file holds.
        WavFileBuilder b;
        // 4000000 bytes would be 1000000 frames, but only 200 bytes follow, which is 50 frames.
        b.fmt(1, 2, 48000, 16).chunk("data", data, 4000000);
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(write(b))));
        EXPECT_EQ(reader.get_number_of_samples(), 50u);
    }
    {
        // Frame sizes come from the block alignment (12-bit samples in 2-byte containers).
        WavFileBuilder b;
        // Counting from the bit depth would give 3 bytes a frame and 66 frames out of the 200
        // bytes. The declared alignment of 4 gives the right 50.
        b.fmt(1, 2, 48000, 12, 4).data(data);
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(write(b))));
        EXPECT_EQ(reader.get_number_of_samples(), 50u);
        EXPECT_EQ(readAll(reader, 4), data);
    }
}

// Shows which source wins when bext, its description and the iXML chunk overlap, and what is left
// when one of them is broken or absent.
TEST_F(BWFReaderTest, IxmlAndDescriptionMetadata)
{
    const QByteArray data = WavFileBuilder::samples(10, 1, 2);
    // The %1 is filled in for each case below with the low word of the iXML time reference.
    const QByteArray ixml =
        "<?xml version=\"1.0\"?><BWFXML><SCENE>7B</SCENE><TAKE>2</TAKE><TAPE>T1</TAPE>"
        "<NOTE>wind</NOTE><TRACK_LIST><TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX>"
        "<INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>Boom</NAME><FUNCTION>MONO</FUNCTION></TRACK>"
        "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><NAME>Lav</NAME></TRACK></TRACK_LIST>"
        "<SPEED><TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>%1</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>"
        "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>0</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI></SPEED>"
        "</BWFXML>";
    struct Case
    {
        const char* ixmlLow;
        uint32_t expectedLow;
        int mismatchLogs;
    };
    // A zero iXML time reference leaves the bext one in force; a non-zero one replaces it.
    for (const Case c : {Case{"0", 1000, 0}, Case{"5000", 5000, 1}}) {
        LogCapture log;
        WavFileBuilder b;
        // The bext says 1000 and a different scene, so both kinds of conflict are in one file. The
        // seven zero bytes after the XML stand for padding inside the chunk, which must not count
        // as a parse error.
        b.fmt(1, 1, 48000, 16)
            .bext("sSCENE=ignored", "2026-01-02", 1000)
            .chunk("iXML", QString::fromLatin1(ixml).arg(c.ixmlLow).toLatin1() + QByteArray(7, '\0'))
            .data(data);
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(write(b))));
        EXPECT_EQ(reader.get_time_reference_low(), c.expectedLow);
        // Replacing 1000 by 5000 is logged once. A zero counts as not given, so it is no mismatch.
        EXPECT_EQ(log.count("mismatch between bext and ixml bext time reference low"), c.mismatchLogs);
        const auto record = reader.get_ixml();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->scene.toStdString(), "7B") << "the iXML wins over the description";
        EXPECT_EQ(record->take.toStdString(), "2");
        EXPECT_EQ(record->tape.toStdString(), "T1");
        EXPECT_EQ(record->note.toStdString(), "wind");
        ASSERT_EQ(record->tracks.size(), 2u);
        // Tracks are looked up by their CHANNEL_INDEX, which starts at 1, not by position.
        EXPECT_EQ(record->tracks.at(1).name.toStdString(), "Boom");
        EXPECT_EQ(record->tracks.at(1).function.toStdString(), "MONO");
        // The second track has no INTERLEAVE_INDEX element, and the missing number reads as 0.
        EXPECT_EQ(record->tracks.at(2).interleave_index, 0);
        EXPECT_EQ(reader.get_origination_date().toStdString(), "2026-01-02");
    }
    {
        LogCapture log;
        WavFileBuilder b;
        // The XML breaks off with its elements open. The sound after it must still load, so a
        // parse error is confined to the metadata.
        b.fmt(1, 1, 48000, 16).chunk("iXML", "<BWFXML><SCENE>").data(data);
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(write(b))));
        EXPECT_EQ(log.count("BWFReader - iXML parse error. Invalid XML."), 1);
        ASSERT_TRUE(reader.get_ixml()) << "a broken iXML chunk still leaves an empty record";
        EXPECT_TRUE(reader.get_ixml()->scene.isEmpty());
    }
    {
        WavFileBuilder b;
        // With no iXML chunk the description alone supplies the record. Its last line ends in a
        // newline here, which must not become part of the take.
        b.fmt(1, 1, 48000, 16).bext("sSCENE=12A\nsTAKE=3\n", "", 0).data(data);
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(write(b))));
        ASSERT_TRUE(reader.get_ixml());
        EXPECT_EQ(reader.get_ixml()->scene.toStdString(), "12A");
        EXPECT_EQ(reader.get_ixml()->take.toStdString(), "3");
        EXPECT_TRUE(reader.get_ixml()->tape.isEmpty());
    }
}

// A take as a field recorder writes it whose iXML would overflow the parser's stack, expand without bound
// or cost the memory of many takes: the file is read whole without its iXML (the description's scene and
// take and the broadcast time reference stand), and the log names the file and why.
TEST_F(BWFReaderTest, HostileIxmlIsLeftOutAndTheTakeStillReads)
{
    // 24-bit stereo, 6 bytes a frame and 12000 bytes in all.
    const QByteArray samples = WavFileBuilder::samples(2000, 2, 3);
    // A document type declaration has to stand after the XML declaration and before the root
    // element, so it is inserted just behind the first "?>". The recorder's XML must therefore
    // begin with such a declaration.
    auto withEntity = [](QByteArray const& declarations, QByteArray const& user) {
        QByteArray ixml = WavFileBuilder::recorderIxml(user);
        return ixml.insert(ixml.indexOf("?>") + 2, "<!DOCTYPE BWFXML [" + declarations + "]>");
    };
    // Each entity holds ten references to the one before, so the ninth expands to 10^9 times
    // "lol", about 3 GB from a few hundred bytes.
    QByteArray laughs = "<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"" +
                  QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    auto levels = [](int depth) { return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth); };
    struct Case
    {
        const char* name;
        QByteArray ixml;
        const char* why; // empty: the iXML is read
    };
    // The sizes are chosen so that the intended limit is the one that acts. 100,000 nested
    // elements take about 700,000 bytes, below the 1048576 limit, so depth refuses them. The
    // 160,000 siblings take 7 bytes each, 1120000 in all, and go over it without nesting. The
    // 4000-byte entity used 200,000 times would grow to 800 MB. The UTF-7 row without hostile
    // markup shows that the encoding itself is accepted.
    const Case cases[] = {
        {"as the recorder wrote it", WavFileBuilder::recorderIxml(), ""},
        {"100,000 elements nested in USER",
         WavFileBuilder::recorderIxml(QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)),
         "elements nest deeper than 256 levels"},
        {"a large entity used 200,000 times",
         withEntity("<!ENTITY e \"" + QByteArray(4000, 'x') + "\">", QByteArray("&e;").repeated(200000)),
         "entity declarations are not read"},
        {"nine levels of entities", withEntity(laughs, "&l9;"), "entity declarations are not read"},
        {"as the recorder wrote it, in UTF-7", WavFileBuilder::recorderIxmlInUtf7("UTF-7 "), ""},
        // Markup hidden in UTF-7 behind what stops a stream reader early: a repeated attribute, an
        // encoding name it refuses.
        {"30,000 levels in UTF-7 behind a repeated attribute",
         WavFileBuilder::recorderIxmlInUtf7("UTF-7", " x=\"1\" x=\"2\"", levels(30000)),
         "elements nest deeper than 256 levels"},
        {"30,000 levels in UTF-7 under a name the stream reader refuses",
         WavFileBuilder::recorderIxmlInUtf7("UTF-7 ", "", levels(30000)), "elements nest deeper than 256 levels"},
        {"a large entity used 100,000 times, in UTF-7",
         WavFileBuilder::recorderIxmlInUtf7("UTF-7 ", "", QByteArray("&e;").repeated(100000),
                                            "<!DOCTYPE BWFXML [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>"),
         "entity declarations are not read"},
        {"a megabyte of sibling elements",
         WavFileBuilder::recorderIxml(QByteArray("<MARK/>").repeated(160000)), "bytes, more than the 1048576 read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        WavFileBuilder b;
        // 1728000000 samples are 36000 s at 48 kHz, or 10:00:00. That still fits in 32 bits, so
        // checking the low word is enough.
        b.fmt(1, 2, 48000, 24)
            .bext(WavFileBuilder::recorderDescription(), "2027-03-04", 1728000000ull)
            .chunk("iXML", c.ixml)
            .data(samples);
        const std::string path = write(b);
        bwf::BWFReader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(path)));
        EXPECT_EQ(reader.get_number_of_samples(), 2000u);
        // Whatever happens to the iXML, the sound after it must come back complete and in place.
        EXPECT_EQ(readAll(reader, 6), samples);
        EXPECT_EQ(reader.get_time_reference_low(), 1728000000u);
        const auto record = reader.get_ixml();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->scene.toStdString(), "24B");
        EXPECT_EQ(record->take.toStdString(), "3");
        const bool refused = *c.why != 0;
        EXPECT_EQ(record->tracks.size(), refused ? 0u : 2u) << "track names come from the iXML alone";
        // Exactly one such line for a refused chunk, and none when the iXML was read.
        EXPECT_EQ(log.count(path + " is read without its iXML chunk"), refused ? 1 : 0);
        if (refused) {
            // The reason is only a piece of a message and may turn up more than once, so one or
            // more is enough.
            EXPECT_GE(log.count(c.why), 1);
        }
    }
}

// Checks both limits on a request, the frames left in the data chunk and the room in the caller's
// buffer, and that nothing is written beyond the smaller of them.
TEST_F(BWFReaderTest, RequestsAreBoundedByTheDataAndTheBuffer)
{
    // The data chunk is followed by another chunk whose bytes must never come back as samples.
    WavFileBuilder b = pcm16(100);
    b.chunk("junk", QByteArray(400, 'J'));
    bwf::BWFReader reader;
    ASSERT_TRUE(reader.load(QString::fromStdString(write(b))));
    // 0xEE marks untouched bytes. It differs from the 'J' of the following chunk, so a read
    // running past the sound would show.
    std::vector<unsigned char> buffer(1000, 0xEE);
    unsigned long amount = buffer.size();
    // Frames are counted from 0, so frame 100 is the first one after the 100 frames of sound.
    EXPECT_FALSE(reader.get_samples(100, 10, buffer.data(), &amount)) << "starts beyond the data";
    EXPECT_FALSE(reader.get_samples(0, 0, buffer.data(), &amount)) << "no frames";
    // A missing buffer or a missing amount makes the call fail; neither may be dereferenced.
    EXPECT_FALSE(reader.get_samples(0, 10, nullptr, &amount));
    EXPECT_FALSE(reader.get_samples(0, 10, buffer.data(), nullptr));

    // The amount is both input and output, so it is set again before each successful read instead
    // of relying on what earlier calls left in it.
    amount = buffer.size();
    ASSERT_TRUE(reader.get_samples(90, 200, buffer.data(), &amount));
    EXPECT_EQ(amount, 10u) << "only the ten frames left in the data chunk";
    // Ten frames fill bytes 0 to 39, so byte 40 must still hold its mark.
    EXPECT_EQ(buffer[40], 0xEE);

    std::fill(buffer.begin(), buffer.end(), 0xEE);
    // Room for six frames of 4 bytes, although the vector is larger and 50 frames are asked for.
    // The reader must go by this number.
    amount = 6 * 4;
    ASSERT_TRUE(reader.get_samples(0, 50, buffer.data(), &amount));
    EXPECT_EQ(amount, 6u) << "no more than the buffer holds";
    EXPECT_EQ(buffer[24], 0xEE);
    // Frames 0 to 5 must be the builder's first six, so the shortened read also has to start at
    // the right place.
    EXPECT_EQ(0, std::memcmp(buffer.data(), WavFileBuilder::samples(6, 2, 2).constData(), 24));
}
