/*
 * Drives the movie writer through runs of initialize, addVideoFrame, addAudioSamples and close,
 * then reads the finished file back as raw bytes and through ffprobe. Frames come from frameBuffer
 * and settings from recordFor, so the tests can work out offsets and sizes from what they passed
 * in. find gives the start of an atom, and be reads big-endian fields at fixed distances from it.
 * The last tests cover refused settings, a writer dropped before close and a failing disk, where
 * no new movie may appear.
 */
#include "export/writers/quicktime/QuickTimeWriter.h"

#include "export/writers/WritersTestSupport.h"
#include "support/FailingDisk.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

using writertest::readAll;
using writertest::runTool;

namespace {

// Reads n bytes from offset `at` as one big-endian number. The range must lie inside the array,
// and n may be at most 8, or the first bytes are shifted out of the 64 bits.
std::uint64_t be(QByteArray const& b, int at, int n)
{
    std::uint64_t v = 0;
    // The cast keeps each byte in 0 to 255. Where char is signed, a byte such as 0x80 would
    // otherwise widen to a negative number and set the higher bits of v.
    for (int i = 0; i < n; ++i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}

// The offset of the first atom of `type` at or after `from` (a plain byte search, enough for our files).
int find(QByteArray const& file, char const* type, int from = 0)
{
    int const at = file.indexOf(QByteArray(type, 4), from);
    // The type follows a 32-bit size, so the match is moved back by 4 to the atom's start. Field
    // distances in the tests count from there. For "vide", a handler code, the result just serves
    // as a place to search on from.
    return at < 0 ? -1 : at - 4;
}

// A frame buffer as the encoder hands it over: a 32-bit length, then `size` bytes of `fill`.
std::shared_ptr<void const> frameBuffer(std::uint32_t size, char fill)
{
    auto buffer = std::shared_ptr<char[]>(new char[size + 4]);
    // The length is in the host's byte order and is not part of the picture: the tests expect a
    // fill byte, not the length, at the start of the media data.
    std::memcpy(buffer.get(), &size, 4);
    std::memset(buffer.get() + 4, fill, size);
    // The aliasing constructor shares ownership with the array, so its delete[] still runs when
    // the last untyped pointer goes.
    return std::shared_ptr<void const>(buffer, buffer.get());
}

// Settings for 24000/1001 frames a second with a start time code of one hour. Zero channels gives
// a movie without a sound track, so the two-frame test finds just video and time code.
proxy_rec_info_t recordFor(std::string const& path, std::uint32_t channels = 0)
{
    proxy_rec_info_t info;
    info.outputPath = path;
    info.timeScale = 24000;
    info.frameDuration = 1001;
    info.width = 1920;
    info.height = 1080;
    info.videoFormat = 4;
    info.soundChannels = channels;
    info.sampleRate = 48000;
    info.startTimecode[0] = 1;
    return info;
}

QJsonObject probe(QString const& path)
{
    return QJsonDocument::fromJson(runTool("ffprobe", {"-v", "quiet", "-show_streams", "-of", "json", path}))
        .object();
}

} // namespace

// The file is a 20-byte ftyp, a 16-byte mdat header, both frames, the 4-byte timecode sample and
// then moov. The sample is therefore at 36 + 1000 + 1200 = 2236 and moov at 2240.
TEST(QuickTimeWriter, TwoFramesLayOutMediaDataChunkAndTimecodeSample)
{
    pellix::test::TempDir dir;
    std::string const path = dir.file("two.mov");
    QuickTimeWriter writer;
    ASSERT_EQ(writer.initialize(recordFor(path)), 0);
    ASSERT_EQ(writer.addVideoFrame(frameBuffer(1000, 'a'), 1000), 0);
    ASSERT_EQ(writer.addVideoFrame(frameBuffer(1200, 'b'), 1200), 0);
    ASSERT_EQ(writer.close(), 0);

    QByteArray const file = readAll(QString::fromStdString(path));
    // The literal is split after \x14 because the f of ftyp is a hex digit and would be read into
    // the escape. The length of 20 is given since the text holds zero bytes.
    EXPECT_EQ(file.left(20), QByteArray("\0\0\0\x14" "ftypqt  \x20\x07\x09\0qt  ", 20));
    // A 32-bit size of 1 says that the real size follows the type as 64 bits. That size counts its
    // own header: 16 + 1000 + 1200 + 4 = 2220.
    EXPECT_EQ(be(file, 20, 4), 1u);
    EXPECT_EQ(file.mid(24, 4), "mdat");
    EXPECT_EQ(be(file, 28, 8), 2220u);
    EXPECT_EQ(file.mid(36, 1000), QByteArray(1000, 'a'));
    EXPECT_EQ(file.mid(1036, 1200), QByteArray(1200, 'b'));
    // The timecode sample is a frame count: one hour at a nominal 24 frames a second is 3600 * 24
    // = 86400.
    EXPECT_EQ(be(file, 2236, 4), 86400u);
    EXPECT_EQ(file.mid(2244, 4), "moov");
    EXPECT_EQ(be(file, 2240, 4), std::uint64_t(file.size() - 2240));

    int const mvhd = find(file, "mvhd");
    EXPECT_EQ(be(file, mvhd, 4), 108u);
    EXPECT_EQ(be(file, mvhd + 24, 4), 2002u);
    // Both frames in one chunk at 36.
    int const video = find(file, "vide");
    // The search starts at the video handler because the timecode track has tables of the same
    // names. The entry count is at 12, and the first entry, from 16 on, has its frames per chunk
    // at 20.
    int const stsc = find(file, "stsc", video);
    EXPECT_EQ(be(file, stsc + 12, 4), 1u);
    EXPECT_EQ(be(file, stsc + 20, 4), 2u);
    int const co64 = find(file, "co64", video);
    EXPECT_EQ(be(file, co64 + 12, 4), 1u);
    EXPECT_EQ(be(file, co64 + 16, 8), 36u);
    int const stsd = find(file, "stsd", video);
    EXPECT_EQ(be(file, stsd, 4), 150u);

    QJsonArray const streams = probe(QString::fromStdString(path))["streams"].toArray();
    ASSERT_EQ(streams.size(), 2);
    // The order of the streams is not relied on. With exactly two, the one that is not video must
    // be the timecode track.
    QJsonObject const v = streams[0].toObject()["codec_type"] == "video" ? streams[0].toObject()
                                                                          : streams[1].toObject();
    EXPECT_EQ(v["codec_tag_string"].toString(), "apch");
    EXPECT_EQ(v["width"].toInt(), 1920);
    EXPECT_EQ(v["nb_frames"].toString(), "2");
    EXPECT_EQ(v["color_primaries"].toString(), "bt709");
    EXPECT_EQ(v["color_transfer"].toString(), "bt709");
    EXPECT_EQ(v["tags"].toObject()["timecode"].toString(), "01:00:00:00");
    QJsonObject const t = streams[0].toObject()["codec_type"] == "video" ? streams[1].toObject()
                                                                          : streams[0].toObject();
    EXPECT_EQ(t["codec_tag_string"].toString(), "tmcd");
    EXPECT_EQ(t["duration_ts"].toInt(), 2002) << "one sample as long as the two frames";
}

// Two frames of 3 MiB would make 6, so each gets its own chunk. Of six 1 MiB frames, four fill a
// chunk exactly and two go into the next. A 5 MiB frame is over the limit by itself and still goes
// out whole, alone in its chunk.
TEST(QuickTimeWriter, ChunksHoldAtMostFourMebibytes)
{
    struct Case
    {
        std::uint32_t frameSize;
        int frames;
        std::vector<std::uint32_t> framesPerChunk;
    };
    std::uint32_t const MiB = 1 << 20;
    for (Case const& c : {Case{3 * MiB, 3, {1, 1, 1}}, Case{MiB, 6, {4, 2}}, Case{5 * MiB, 1, {1}}}) {
        pellix::test::TempDir dir;
        std::string const path = dir.file("chunks.mov");
        QuickTimeWriter writer;
        ASSERT_EQ(writer.initialize(recordFor(path)), 0);
        for (int i = 0; i < c.frames; ++i)
            ASSERT_EQ(writer.addVideoFrame(frameBuffer(c.frameSize, char('a' + i)), c.frameSize), 0);
        ASSERT_EQ(writer.close(), 0);

        QByteArray const file = readAll(QString::fromStdString(path));
        // Searching just the last 4000 bytes reaches the movie atom without going through
        // megabytes of frame data.
        int const video = find(file, "vide", int(file.size() - 4000));
        int const co64 = find(file, "co64", video);
        ASSERT_EQ(be(file, co64 + 12, 4), c.framesPerChunk.size()) << c.frameSize;
        // Chunks lie end to end from 36, so with 1 MiB frames the second one starts at 36 + 4 *
        // 1048576 = 4194340.
        std::uint64_t expected = 36;
        for (std::size_t k = 0; k < c.framesPerChunk.size(); ++k) {
            EXPECT_EQ(be(file, co64 + 16 + 8 * int(k), 8), expected);
            expected += std::uint64_t(c.framesPerChunk[k]) * c.frameSize;
        }
        EXPECT_EQ(be(file, 28, 8), 16u + std::uint64_t(c.frames) * c.frameSize + 4);
    }
}

TEST(QuickTimeWriter, SoundChunksInterleaveAndProbeAsBigEndianPcm)
{
    pellix::test::TempDir dir;
    std::string const path = dir.file("sound.mov");
    QuickTimeWriter writer;
    ASSERT_EQ(writer.initialize(recordFor(path, 2)), 0);
    // One sample is two channels of 4 bytes, so 24024 of them are 192192 bytes. The fill byte 0x11
    // is no letter, so a search for an atom name cannot match inside the sound.
    QByteArray const sound(24024 * 8, '\x11');
    ASSERT_EQ(writer.addAudioSamples(sound.constData(), std::uint32_t(sound.size()), 24024), 0);
    ASSERT_EQ(writer.addAudioSamples(sound.constData(), 0, 0), 0);
    ASSERT_EQ(writer.addVideoFrame(frameBuffer(1000, 'a'), 1000), 0);
    ASSERT_EQ(writer.addAudioSamples(sound.constData(), std::uint32_t(sound.size()), 24024), 0);
    ASSERT_EQ(writer.close(), 0);

    QByteArray const file = readAll(QString::fromStdString(path));
    int const soun = find(file, "soun", 192192 * 2);
    int const stsd = find(file, "stsd", soun);
    EXPECT_EQ(be(file, stsd + 16, 4), 116u);
    int const stsc = find(file, "stsc", soun);
    EXPECT_EQ(be(file, stsc + 12, 4), 1u) << "one run while the chunk length stays";
    int const co64 = find(file, "co64", soun);
    ASSERT_EQ(be(file, co64 + 12, 4), 2u) << "the empty call adds no chunk";
    EXPECT_EQ(be(file, co64 + 16, 8), 36u);
    // The video frame added between the two sound calls also lies between their chunks in the
    // file.
    EXPECT_EQ(be(file, co64 + 24, 8), 36u + 192192 + 1000);
    int const stsz = find(file, "stsz", soun);
    // Sound has one fixed sample size, so the table needs no list of sizes, just the count: 2 *
    // 24024 = 48048.
    EXPECT_EQ(be(file, stsz + 12, 4), 8u);
    EXPECT_EQ(be(file, stsz + 16, 4), 48048u);

    QJsonArray const streams = probe(QString::fromStdString(path))["streams"].toArray();
    bool sawSound = false;
    for (auto const& s : streams) {
        QJsonObject const o = s.toObject();
        if (o["codec_type"] != "audio")
            continue;
        sawSound = true;
        EXPECT_EQ(o["codec_name"].toString(), "pcm_s32be");
        EXPECT_EQ(o["sample_rate"].toString(), "48000");
        EXPECT_EQ(o["channels"].toInt(), 2);
        EXPECT_EQ(o["channel_layout"].toString(), "stereo");
    }
    EXPECT_TRUE(sawSound);
}

// 136 and 216 are 96 bytes plus 20 for each of 2 and 6 channels, while stereo and four channels
// stay at 96 plus a single 20. Forcing mono makes the two-channel entry grow.
TEST(QuickTimeWriter, SoundEntrySizeFollowsTheChannelLayout)
{
    struct Case
    {
        std::uint32_t channels;
        bool forceMono;
        std::uint64_t entrySize;
    };
    for (Case const& c : {Case{2, false, 116}, Case{4, false, 116}, Case{2, true, 136}, Case{6, false, 216}}) {
        pellix::test::TempDir dir;
        std::string const path = dir.file("layout.mov");
        proxy_rec_info_t info = recordFor(path, c.channels);
        info.forceMono = c.forceMono;
        QuickTimeWriter writer;
        ASSERT_EQ(writer.initialize(info), 0);
        ASSERT_EQ(writer.close(), 0);
        QByteArray const file = readAll(QString::fromStdString(path));
        int const lpcm = find(file, "lpcm");
        ASSERT_GE(lpcm, 0);
        EXPECT_EQ(be(file, lpcm, 4), c.entrySize) << c.channels << c.forceMono;
        EXPECT_EQ(be(file, lpcm + 64, 4), 4u * c.channels);
    }
}

// Primaries and matrix are checked against the colour space and transfer against the gamma. In
// these cases the matrix is 1 except for space 106, where it is 9.
TEST(QuickTimeWriter, ColourAtomFollowsOutputColourSpaceAndGamma)
{
    struct Case
    {
        int space;
        int gamma;
        std::uint64_t primaries, transfer, matrix;
    };
    for (Case const& c : {Case{1, 1005, 1, 1, 1}, Case{1005, 1004, 12, 16, 1}, Case{2, 1, 2, 2, 1},
                          Case{106, 1008, 9, 18, 9}, Case{1001, 1006, 11, 2, 1}}) {
        auto const tags = QuickTimeSampleDescription::colorTags(c.space, c.gamma);
        EXPECT_EQ(tags.primaries, c.primaries) << c.space;
        EXPECT_EQ(tags.transfer, c.transfer) << c.gamma;
        EXPECT_EQ(tags.matrix, c.matrix) << c.space;
    }
}

TEST(QuickTimeWriter, EmptyMovieStillHoldsTheTimecodeSample)
{
    pellix::test::TempDir dir;
    std::string const path = dir.file("empty.mov");
    QuickTimeWriter writer;
    ASSERT_EQ(writer.initialize(recordFor(path)), 0);
    ASSERT_EQ(writer.close(), 0);
    QByteArray const file = readAll(QString::fromStdString(path));
    // Just the 16-byte header and the 4-byte timecode sample are left.
    EXPECT_EQ(be(file, 28, 8), 20u);
    EXPECT_EQ(find(file, "elst"), -1);
}

TEST(QuickTimeWriter, RefusesAnUnknownFormatIndexAndLeavesNoFile)
{
    pellix::test::TempDir dir;
    for (int format : {8, 42, -1}) {
        std::string const path = dir.file("bad.mov");
        proxy_rec_info_t info = recordFor(path);
        info.videoFormat = format;
        QuickTimeWriter writer;
        EXPECT_EQ(writer.initialize(info), -1) << format;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
}

TEST(QuickTimeWriter, NoMovieUnderTheFinalNameUntilCloseSucceeds)
{
    pellix::test::TempDir dir;
    std::string const path = dir.file("sub/dir/movie.mov");
    {
        // The inner scope destroys the writer without a close, so the checks after it show what
        // its destructor leaves behind.
        QuickTimeWriter writer;
        ASSERT_EQ(writer.initialize(recordFor(path)), 0);
        ASSERT_EQ(writer.addVideoFrame(frameBuffer(1000, 'a'), 1000), 0);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(writertest::filesIn(QString::fromStdString(dir.file("sub/dir"))).isEmpty());
}

TEST(QuickTimeWriter, FullDiskFailsTheExportAndLeavesNoMovie)
{
    pellix::test::TempDir dir;
    std::string const folder = dir.path();
    for (auto kind : {pellix::test::FailingDisk::FullTmpfs, pellix::test::FailingDisk::FileSizeLimit}) {
        int const rc = pellix::test::runOnFailingDisk(kind, folder, [&] {
            return pellix::test::failedSaveKeepsOld(kind, folder, QByteArray("old movie"), [](QString const& path) {
                QuickTimeWriter writer;
                if (writer.initialize(recordFor(path.toStdString())) != 0)
                    return false;
                // The results of the single frames are not looked at, so a write that failed here
                // still has to make close return an error.
                for (int i = 0; i < 4; ++i)
                    writer.addVideoFrame(frameBuffer(1 << 20, 'x'), 1 << 20);
                return writer.close() == 0;
            });
        });
        // A result of 77 skips the whole test at once, including a kind of disk not yet tried.
        if (rc == 77)
            GTEST_SKIP() << "no private tmpfs here";
        EXPECT_EQ(rc, 0) << int(kind);
    }
}
