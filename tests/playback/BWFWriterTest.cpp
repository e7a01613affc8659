/*
 * Exports small timelines with known audio to 24-bit WAV files and checks the result byte by byte
 * and through ffmpeg, ffprobe, soxi and libsndfile. The fixture writes mono clips whose samples
 * are computable from their index and places them on a timeline. A test then calls save_bwf_file
 * with a track mask and a frame range, and compares what it reads back with the same formula.
 * Expected positions come from TIMELINE::sampleOfFrame, so the tests and the export must share one
 * frame-to-sample rule. Other tests call BWFWriter directly for time references, dates, iXML text
 * and refused writes.
 */
#include "playback/BWFWriter.h"
#include "audio/ClipBaseAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/ClipMetadataStore.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/ClipBase.h"
#include "support/TempDir.h"
#include "time/FrameSampleRule.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <boost/make_shared.hpp>

#include <sndfile.h>

using pellix::test::WavFileBuilder;

namespace {

// Reads a little-endian 32-bit field at byte `at`. The caller must ensure that four bytes exist
// there. Going through uint8_t first stops a char of 0x80 or more from sign-extending into the
// higher bytes.
uint32_t le32(QByteArray const& bytes, int at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

QByteArray readAll(std::string const& path)
{
    // A file that can't be opened gives an empty array, so size checks belong before indexed
    // reads.
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs ffprobe and parses its JSON, waiting up to ten minutes. If the tool is absent or prints no
// JSON the object is empty, and the lookups in the tests then yield empty strings or 0 and fail
// their comparisons.
QJsonObject probe(std::string const& path)
{
    QProcess process;
    process.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json",
                              QString::fromStdString(path)});
    process.waitForFinished(600000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// A 24-bit mono file of `frames` samples, sample i = WavFileBuilder::value(i, channel).
std::string writeMono(pellix::test::TempDir const& dir, std::string const& name, int samples, int channel)
{
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        // The unsigned cast keeps the two's complement bits, and the low three bytes are stored
        // lowest first: -2 is 0xFFFFFFFE and becomes FE FF FF.
        uint32_t const v = uint32_t(WavFileBuilder::value(i, channel));
        data += char(v & 0xFF);
        data += char((v >> 8) & 0xFF);
        data += char((v >> 16) & 0xFF);
    }
    std::string const path = dir.file(name);
    WavFileBuilder().fmt(1, 1, 48000, 24).bext("", "2026-01-01", 0).data(data).write(path);
    return path;
}

// Each test gets its own temporary folder and must call buildTimeline before using the clips or
// the timeline, which are null until then. Bit 0 of the export mask selects clip A's track and bit
// 1 clip B's.
class BWFExport : public ::testing::Test
{
protected:
    // Two audio tracks at 30000/1001: track 1 holds clip A from frame 0, track 2 a gap of 5 frames and
    // then clip B; A and B are 24-bit mono files with known samples.
    void buildTimeline(long framesA, long framesB, uint64_t num = 30000, uint64_t den = 1001)
    {
        rate = TIMELINE::FrameRate{uint32_t(num), uint32_t(den)};
        // The files run 100 samples past the last used frame, so an export that ignores the out
        // point would pick up audible samples instead of silence. For 100 frames at 30000/1001
        // that is 160160 + 100.
        int const samplesA = int(TIMELINE::sampleOfFrame(framesA, 48000, rate)) + 100;
        int const samplesB = int(TIMELINE::sampleOfFrame(framesB, 48000, rate)) + 100;
        clipA = boost::make_shared<TOVA::AudioClip>(
            QString::fromStdString(writeMono(dir, "a.wav", samplesA, 0)), num, den);
        clipB = boost::make_shared<TOVA::AudioClip>(
            QString::fromStdString(writeMono(dir, "b.wav", samplesB, 1)), num, den);
        // The out point is inclusive: 0 to framesA - 1 plays framesA frames.
        clipA->setInAndOut(0, framesA - 1);
        clipA->set_audio_channel_mask(1);
        clipB->set_audio_channel_mask(1);
        clipB->setInAndOut(0, framesB - 1);
        timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
        timeline->AppendNewTrack(TIMELINE::TrackAudio, false)
            ->Insert(TIMELINE::SlugPtr(new TIMELINE::Slug(clipA, 0, 0, 0)));
        timeline->AppendNewTrack(TIMELINE::TrackAudio, false)
            ->Insert(TIMELINE::SlugPtr(new TIMELINE::Slug(clipB, 5, 0, 0)));
    }

    pellix::test::TempDir dir;
    TIMELINE::FrameRate rate;
    boost::shared_ptr<TOVA::AudioClip> clipA, clipB;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
};

} // namespace

// Checks timeReference against hand-counted frames, then its zero-rate case and the date
// formatting. For 01:00:00:15 at 60000/1001 the frame is 3600 x 60 + 15 x 2 + 1 = 216031, and with
// "." before the 15 it is 216030.
TEST(BWFWriterTest, TimeReferenceIsTheFirstSampleOfTheTimeCodesFrame)
{
    // Frames are counted by hand here; above 30 fps a code names a frame pair and, by its last separator,
    // the first (".") or second (":") frame of it. Samples are frame x rate x den / num, rounded down.
    struct Case
    {
        char const* text;
        uint64_t num, den, sampleRate;
        uint64_t frame;
    } const cases[] = {
        {"01:00:00:00", 24000, 1001, 48000, 86400},
        {"01:00:00:00", 24, 1, 48000, 86400},
        {"01:00:00:00", 25, 1, 48000, 90000},
        {"01:00:00:07", 30, 1, 48000, 108007},
        {"23:59:59:29", 30000, 1001, 96000, 2591999}, // past 2^32 samples: 64-bit
        {"01:00:00.12", 50, 1, 48000, 180024},
        {"01:00:00:12", 50, 1, 48000, 180025},
        {"01:00:00.15", 60000, 1001, 48000, 216030},
        {"01:00:00:15", 60000, 1001, 48000, 216031},
        {"10:20:30.29", 60000, 1001, 96000, (10 * 3600 + 20 * 60 + 30) * 60 + 58},
        {"01:00:00.15", 60, 1, 48000, 216030},
        {"01:00:00:15", 60, 1, 48000, 216031},
    };
    for (Case const& c : cases) {
        // The time code takes the rate as a float, while timeReference also gets the exact
        // fraction. The float serves to count frames; the fraction places them in samples without
        // its rounding error.
        TimeCode const start(QString::fromLatin1(c.text), float(double(c.num) / double(c.den)));
        // Multiplying before the one division means a single rounding at the end. Frame 2591999 at
        // 30000/1001 and 96 kHz gives 8302691196, which needs more than 32 bits.
        uint64_t const expected = c.frame * c.sampleRate * c.den / c.num;
        EXPECT_EQ(bwf::BWFWriter::timeReference(start, c.num, c.den, c.sampleRate), expected)
            << c.text << " at " << c.num << "/" << c.den;
    }
    // 24000/1001 at 48 kHz counts 48048 samples a nominal second.
    EXPECT_EQ(
        bwf::BWFWriter::timeReference(TimeCode(QStringLiteral("01:00:00:00"), 23.976f), 24000, 1001, 48000),
        3600ull * 48048);
    // A rate of 0/0 yields 0 instead of a division by zero.
    EXPECT_EQ(bwf::BWFWriter::timeReference(TimeCode(QStringLiteral("01:00:00:00"), 24.0f), 0, 0, 48000), 0u);

    // Eight digits become a dashed date; an empty or seven-digit text gives an empty result, not a
    // partial date.
    EXPECT_EQ(bwf::BWFWriter::originationDate(QStringLiteral("20261219")), QByteArray("2026-12-19"));
    EXPECT_EQ(bwf::BWFWriter::originationDate(QString()), QByteArray());
    EXPECT_EQ(bwf::BWFWriter::originationDate(QStringLiteral("2026121")), QByteArray());
}

TEST_F(BWFExport, TwoTrackTimelineHasTheChunkLayoutAndExactLength)
{
    // A runs for frames 0 to 99 and B for frames 5 to 44, so A alone sets the length of 100
    // frames.
    buildTimeline(100, 40);
    clipA->getMetadata()->items[ClipMetadata::LocalDate].value = QStringLiteral("20261219");
    std::string const path = dir.file("out.wav");
    int progressCalls = 0;
    // The range 0 to -1 means the whole timeline, and the progress callback runs once per exported
    // frame. The start code counts 30 frames a second, but the timeline's 30000/1001 places them:
    // 108000 x 1601.6 = 3600 x 48048 samples.
    ASSERT_TRUE(bwf::save_bwf_file(
        QString::fromStdString(path), timeline, TimeCode(QStringLiteral("01:00:00:00"), 30.0f), 0b11, false,
        [&] { ++progressCalls; }, 0, -1));
    EXPECT_EQ(progressCalls, 100);

    QByteArray const bytes = readAll(path);
    uint64_t const samples = uint64_t(TIMELINE::sampleOfFrame(100, 48000, rate));
    // Two channels of three bytes each: 160160 samples make 960960 bytes, an even size that needs
    // no pad byte.
    uint32_t const dataSize = uint32_t(samples * 2 * 3);
    // 654 bytes precede the samples: 12 for RIFF and WAVE, 24 for fmt, 610 for bext and 8 for the
    // data header. The RIFF size field leaves out its own first 8 bytes, hence the 646 below.
    ASSERT_EQ(bytes.size(), int(8 + 646 + dataSize));
    EXPECT_EQ(bytes.mid(0, 4), QByteArray("RIFF"));
    EXPECT_EQ(le32(bytes, 4), dataSize + 646);
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(bytes.mid(36, 4), QByteArray("bext"));
    EXPECT_EQ(le32(bytes, 40), 602u);
    // The bext payload starts at byte 44. Its date follows text fields of 256, 32 and 32 bytes, at
    // 320; after 10 bytes of date and 8 of time come the low and high words of the time reference,
    // at 338 and 342.
    EXPECT_EQ(bytes.mid(44 + 320, 10), QByteArray("2026-12-19"));
    EXPECT_EQ(le32(bytes, 44 + 338), 3600u * 48048u);
    EXPECT_EQ(le32(bytes, 44 + 342), 0u);
    EXPECT_EQ(bytes.mid(646, 4), QByteArray("data"));
    EXPECT_EQ(le32(bytes, 650), dataSize);

    // An outside decoder sees A on channel 0 and B from frame 5 on channel 1.
    QByteArray const pcm = pellix::test::decodeWithFfmpeg(path, "s24le");
    ASSERT_EQ(uint64_t(pcm.size()), samples * 6);
    // B is heard from sample 8008 (5 x 1601.6) up to but not including 72072 (45 x 1601.6);
    // outside that range channel 1 must be zero.
    uint64_t const bStart = uint64_t(TIMELINE::sampleOfFrame(5, 48000, rate));
    uint64_t const bEnd = uint64_t(TIMELINE::sampleOfFrame(45, 48000, rate));
    auto sampleAt = [&](uint64_t i, int c) {
        uint32_t const v = uint32_t(uint8_t(pcm[int(i * 6 + c * 3)])) |
                           uint32_t(uint8_t(pcm[int(i * 6 + c * 3 + 1)])) << 8 |
                           uint32_t(uint8_t(pcm[int(i * 6 + c * 3 + 2)])) << 16;
        // Moving the 24-bit value to the top of the word and shifting back as signed extends its
        // sign: 0xFFFFFE becomes 0xFFFFFE00, then -2.
        return int32_t(v << 8) >> 8;
    };
    // Mismatches are counted and checked once, so a shifted export gives one failure rather than
    // hundreds of thousands.
    int wrong = 0;
    for (uint64_t i = 0; i < samples; ++i) {
        int32_t const a = WavFileBuilder::value(int(i), 0);
        int32_t const b = (i >= bStart && i < bEnd) ? WavFileBuilder::value(int(i - bStart), 1) : 0;
        wrong += (sampleAt(i, 0) != a) + (sampleAt(i, 1) != b);
    }
    EXPECT_EQ(wrong, 0);

    QJsonObject const info = probe(path);
    QJsonObject const stream = info["streams"].toArray().at(0).toObject();
    EXPECT_EQ(stream["sample_rate"].toString(), QStringLiteral("48000"));
    EXPECT_EQ(stream["channels"].toInt(), 2);
    EXPECT_EQ(stream["bits_per_sample"].toInt(), 24);
    QJsonObject const tags = info["format"].toObject()["tags"].toObject();
    EXPECT_EQ(tags["time_reference"].toString(), QString::number(3600 * 48048));
    EXPECT_EQ(tags["date"].toString(), QStringLiteral("2026-12-19"));

    // libsndfile expects the format field to be zero when opening for reading, which the empty
    // braces ensure.
    SF_INFO sfInfo{};
    SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &sfInfo);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(sfInfo.samplerate, 48000);
    EXPECT_EQ(sfInfo.channels, 2);
    EXPECT_EQ(uint64_t(sfInfo.frames), samples);
    EXPECT_EQ(sfInfo.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
    SF_BROADCAST_INFO broadcast{};
    ASSERT_EQ(sf_command(file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast), SF_TRUE);
    EXPECT_EQ(broadcast.time_reference_low, 3600u * 48048u);
    EXPECT_EQ(broadcast.time_reference_high, 0u);
    // The date field holds exactly 10 characters with no terminator, so the length has to be
    // given.
    EXPECT_EQ(QByteArray(broadcast.origination_date, 10), QByteArray("2026-12-19"));
    sf_close(file);
}

// A track hidden in the timeline is silent in the file, as the viewer's player plays it; the other keeps
// its sound.
TEST_F(BWFExport, AHiddenTrackIsSilent)
{
    buildTimeline(30, 20);
    // The mask still selects both tracks, so the hidden one keeps its channel and the file stays
    // at 6 bytes per sample pair; only its samples become zero.
    timeline->getTracks().at(1)->setVisible(false);
    std::string const path = dir.file("hidden.wav");
    ASSERT_TRUE(bwf::save_bwf_file(QString::fromStdString(path), timeline,
                                   TimeCode(QStringLiteral("01:00:00:00"), 30.0f), 0b11, false, {}, 0, -1));
    QByteArray const pcm = pellix::test::decodeWithFfmpeg(path, "s24le");
    uint64_t const samples = uint64_t(TIMELINE::sampleOfFrame(30, 48000, rate));
    ASSERT_EQ(uint64_t(pcm.size()), samples * 6);
    int wrong = 0;
    for (uint64_t i = 0; i < samples; ++i) {
        auto const at = [&](int c) {
            uint32_t const v = uint32_t(uint8_t(pcm[int(i * 6 + c * 3)])) |
                               uint32_t(uint8_t(pcm[int(i * 6 + c * 3 + 1)])) << 8 |
                               uint32_t(uint8_t(pcm[int(i * 6 + c * 3 + 2)])) << 16;
            return int32_t(v << 8) >> 8;
        };
        wrong += (at(0) != WavFileBuilder::value(int(i), 0)) + (at(1) != 0);
    }
    EXPECT_EQ(wrong, 0);
}

// Carries the frame-pair rule through a whole export. 216031 x 800.8 is 172997624.8, and the file
// must state 172997624, rounded down.
TEST_F(BWFExport, At5994TheStartIsTheFrameOfThePair)
{
    buildTimeline(6, 6, 60000, 1001);
    std::string const path = dir.file("5994.wav");
    ASSERT_TRUE(bwf::save_bwf_file(QString::fromStdString(path), timeline,
                                   TimeCode(QStringLiteral("01:00:00:15"), 59.94f), 0b11, false, {}, 0, -1));
    // The second frame of pair 15 of the hour: frame 216031 of 60000/1001, 800.8 samples a frame.
    uint64_t const expected = 216031ull * 48000 * 1001 / 60000;
    QJsonObject const tags = probe(path)["format"].toObject()["tags"].toObject();
    EXPECT_EQ(tags["time_reference"].toString(), QString::number(expected));
}

TEST_F(BWFExport, AnOddDataSizeIsPaddedToEven)
{
    // One mono 24-bit frame at 29.97: 1601 samples, 4803 bytes.
    buildTimeline(3, 3);
    std::string const path = dir.file("odd.wav");
    // The mask picks one track, which gives a mono file, and first and last frame are both 0, so
    // exactly one frame is written.
    ASSERT_TRUE(
        bwf::save_bwf_file(QString::fromStdString(path), timeline, TimeCode(), 0b01, false, {}, 0, 0));
    QByteArray const bytes = readAll(path);
    uint32_t const samples = uint32_t(TIMELINE::samplesInFrame(0, 48000, rate));
    ASSERT_EQ(samples % 2, 1u);
    EXPECT_EQ(le32(bytes, 650), samples * 3) << "the data size leaves the pad out";
    EXPECT_EQ(le32(bytes, 4) % 2, 0u);
    // The RIFF size does count the pad: 646 + 4803 + 1 = 5450, in a file of 5458 bytes.
    EXPECT_EQ(uint64_t(le32(bytes, 4)) + 8, uint64_t(bytes.size()));
    EXPECT_EQ(bytes.at(bytes.size() - 1), '\0');

    // Three outside readers must each report 1601 samples, showing that the pad byte isn't taken
    // for audio and doesn't make the file look damaged.
    QProcess sox;
    sox.start("soxi", {"-s", QString::fromStdString(path)});
    ASSERT_TRUE(sox.waitForFinished(600000));
    EXPECT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    EXPECT_EQ(sox.readAllStandardOutput().trimmed(), QByteArray::number(samples));
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-count_packets", "-show_entries", "stream=duration_ts", "-of",
                              "default=nw=1:nk=1", QString::fromStdString(path)});
    ASSERT_TRUE(ffprobe.waitForFinished(600000));
    EXPECT_EQ(ffprobe.readAllStandardOutput().trimmed(), QByteArray::number(samples));
    EXPECT_EQ(pellix::test::decodeWithFfmpeg(path, "s24le").size(), int(samples * 3));
}

TEST_F(BWFExport, AnHourAt2997IsExactlyAsLongAsItsVideo)
{
    // A clip at the end of an hour-long timeline: its samples start where the rule puts frame 107880, so
    // the file is exactly as long as the video, with no drift from rounding per frame.
    buildTimeline(10, 12);
    // Moving B's slug to frame 107880 makes the timeline 107880 + 12 frames long without needing
    // an hour of source audio.
    timeline->getTrack(1)->getSlug(0)->SetOffset(107880);
    ASSERT_EQ(timeline->Total(), 107892u);
    std::string const path = dir.file("hour.wav");
    ASSERT_TRUE(
        bwf::save_bwf_file(QString::fromStdString(path), timeline, TimeCode(), 0b10, false, {}, 107870, -1));
    QByteArray const bytes = readAll(path);
    // Exporting from frame 107870 keeps the file short: 16016 samples of silence, then B, 35235
    // samples in all. Positions are differences of absolute sample numbers; summing rounded frame
    // lengths could drift.
    int64_t const first = TIMELINE::sampleOfFrame(107870, 48000, rate);
    int64_t const clipStart = TIMELINE::sampleOfFrame(107880, 48000, rate);
    int64_t const end = TIMELINE::sampleOfFrame(107892, 48000, rate);
    EXPECT_EQ(end, 172799827); // 3599.9964 s, not 107892 x 1602 or x 1601
    ASSERT_EQ(le32(bytes, 650), uint32_t((end - first) * 3));
    // The 105705 data bytes are odd in number, so this slice also ends with the pad byte; the loop
    // bound keeps it out of the comparison.
    QByteArray const pcm = bytes.mid(654);
    auto sampleAt = [&](int64_t i) {
        uint32_t const v = uint32_t(uint8_t(pcm[int(i * 3)])) | uint32_t(uint8_t(pcm[int(i * 3 + 1)])) << 8 |
                           uint32_t(uint8_t(pcm[int(i * 3 + 2)])) << 16;
        return int32_t(v << 8) >> 8;
    };
    int wrong = 0;
    for (int64_t i = 0; i < end - first; ++i) {
        int64_t const s = first + i;
        wrong += sampleAt(i) != (s < clipStart ? 0 : WavFileBuilder::value(int(s - clipStart), 1));
    }
    EXPECT_EQ(wrong, 0);
}

// Separates "nothing to export", which succeeds without creating a file, from real failures, which
// return false.
TEST_F(BWFExport, TrivialCasesWriteNothingAndErrorsLeaveNoFile)
{
    buildTimeline(10, 10);
    std::string const path = dir.file("none.wav");
    QString const out = QString::fromStdString(path);
    // No timeline, a mask bit with no track behind it, and a timeline without tracks all count as
    // success. The existence check must come before the next export, which writes to the same
    // path.
    EXPECT_TRUE(bwf::save_bwf_file(out, nullptr, TimeCode(), 1, false, {}, 0, -1));
    EXPECT_TRUE(bwf::save_bwf_file(out, timeline, TimeCode(), 0b100, false, {}, 0, -1));
    EXPECT_TRUE(bwf::save_bwf_file(out, boost::make_shared<TIMELINE::TimeLine_Core>(false), TimeCode(), 1,
                                   false, {}, 0, -1));
    EXPECT_FALSE(QFile::exists(out));

    // A first frame beyond the last exports just the last frame.
    ASSERT_TRUE(bwf::save_bwf_file(out, timeline, TimeCode(), 0b10, false, {}, 50, 3));
    // Frame 3 spans samples 4804 to 6405, so it has 1602 samples where frame 0 has 1601.
    EXPECT_EQ(le32(readAll(path), 650), uint32_t(TIMELINE::samplesInFrame(3, 48000, rate) * 3));

    // A frame rate of 0 fails with nothing written.
    auto const zero = boost::make_shared<TOVA::AudioClip>(clipA->path(), 0, 0);
    auto const still = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    still->AppendNewTrack(TIMELINE::TrackAudio, false)
        ->Insert(TIMELINE::SlugPtr(new TIMELINE::Slug(zero, 0, 0, 0)));
    zero->setInAndOut(0, 3);
    QString const bad = QString::fromStdString(dir.file("bad.wav"));
    EXPECT_FALSE(bwf::save_bwf_file(bad, still, TimeCode(), 1, false, {}, 0, -1));
    EXPECT_FALSE(QFile::exists(bad));

    // An output folder that does not exist fails the start.
    EXPECT_FALSE(bwf::save_bwf_file(QString::fromStdString(dir.file("no/such.wav")), timeline, TimeCode(), 1,
                                    false, {}, 0, -1));
}

// Covers the optional iXML chunk first, then drives a BWFWriter by hand through begin, add_samples
// and end, including the calls it refuses.
TEST_F(BWFExport, IxmlChunkAndWriterRefusals)
{
    buildTimeline(4, 4, 24000, 1001);
    clipA->getZarnInfo()->setValue("project", "Night", "string");
    clipA->getZarnInfo()->setValue("scene", "12A", "string");
    clipA->getZarnInfo()->setValue("circle", "1", "string");
    std::string const path = dir.file("ixml.wav");
    ASSERT_TRUE(bwf::save_bwf_file(QString::fromStdString(path), timeline, TimeCode(), 1, true, {}, 0, -1));
    QByteArray const bytes = readAll(path);
    // With iXML switched on, its chunk sits where the data chunk otherwise starts, so the data
    // header moves to 654 + length.
    ASSERT_EQ(bytes.mid(646, 4), QByteArray("iXML"));
    uint32_t const length = le32(bytes, 650);
    // Chunks start on even offsets; an even text length lets the data header follow directly.
    EXPECT_EQ(length % 2, 0u);
    QByteArray const text = bytes.mid(654, int(length));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML>"));
    EXPECT_TRUE(text.contains("<PROJECT>Night</PROJECT>"));
    EXPECT_TRUE(text.contains("<CIRCLE>TRUE</CIRCLE>"));
    EXPECT_TRUE(text.contains("<TIMECODE_RATE>24000/1001</TIMECODE_RATE>"));
    EXPECT_TRUE(text.contains("<TAKE></TAKE>") || text.contains("<TAKE/>"));
    uint32_t const data = le32(bytes, 654 + int(length) + 4);
    // The fixed 654 is 4 for WAVE, 24 for fmt, 610 for bext and 8 for each of the iXML and data
    // headers.
    EXPECT_EQ(le32(bytes, 4), data + length + 654);

    // "1" gave TRUE above; neither "0" nor a word such as "yes" does.
    for (char const* circle : {"0", "yes"}) {
        clipA->getZarnInfo()->setValue("circle", circle, "string");
        EXPECT_TRUE(bwf::BWFWriter::ixmlText(*clipA).contains("<CIRCLE>FALSE</CIRCLE>")) << circle;
    }

    bwf::BWFWriter writer;
    QString const partial = QString::fromStdString(dir.file("partial.wav"));
    // A null clip is refused, yet the same writer can begin again afterwards.
    EXPECT_FALSE(writer.begin(nullptr, partial, TimeCode(), 2, 24, 48000));
    ASSERT_TRUE(writer.begin(clipA, partial, TimeCode(), 2, 24, 48000));
    // Six bytes are one sample for two 24-bit channels. The huge size below is far larger than
    // this array, so the writer must reject it from the number alone: 0xFFFFFF00 plus the 6 bytes
    // already added and 646 of header exceeds 32 bits.
    unsigned char const six[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(writer.add_samples(six, 0));
    EXPECT_TRUE(writer.add_samples(six, 6));
    // Sizes are 32-bit: a write that would pass 4 GiB is refused before anything is read.
    EXPECT_FALSE(writer.add_samples(six, 0xFFFFFF00ul));
    EXPECT_FALSE(QFile::exists(partial)); // not there until end
    ASSERT_TRUE(writer.end());
    // Only the accepted six bytes are in the file; the refused calls left no trace and did not
    // prevent end from succeeding.
    EXPECT_EQ(readAll(dir.file("partial.wav")).size(), 654 + 6);
}

namespace {

// A picture clip of its own rate whose metadata names its tape.
class TapeClip : public TOVA::ClipBase
{
public:
    TapeClip(QString const& tape, TOVA::framerate_t rate)
        : ClipBase(QStringLiteral("/media/clip.K7Q")), m_rate(rate)
    {
        getMetadata()->items[ClipMetadata::ReelIdFull] = MetadataStoreItem{QString(), tape};
    }
    // The in and out points below span 10 frames, and both rate getters return the same rate, so
    // the picture's rate is unambiguous.
    int getClipType() const override { return 2; }
    long frame_count() const override { return 100; }
    long getIn() const override { return 0; }
    long getOut() const override { return 9; }
    TOVA::framerate_t frame_rate() const override { return m_rate; }
    TOVA::framerate_t frame_rate_ex() const override { return m_rate; }

private:
    TOVA::framerate_t m_rate;
};

} // namespace

// A timeline's sound counts the timeline's frames from its start time code: the file's time reference and
// its iXML speed are at the timeline's rate, and it names its first clip's tape only where that clip runs at
// that rate, since the tape's time code would count other frames.
TEST_F(BWFExport, ATimelinesFileStatesTheTimelinesRateAndNamesATapeOnlyAtIt)
{
    struct Case
    {
        TOVA::framerate_t clip;
        char const* tape;
    };
    // The timeline runs at 25/1 in each case. 25000/1000 is the same rate written differently and
    // must keep the tape, so rates have to match by value, not by numerator; 24 and 50 must leave
    // it empty.
    Case const cases[] = {
        {{24, 1, 24.0}, ""},
        {{25, 1, 25.0}, "A001_C001_0101AB"},
        {{25000, 1000, 25.0}, "A001_C001_0101AB"},
        {{50, 1, 50.0}, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.clip.numerator);
        // Rebuilding per case replaces the timeline, so no video track is left over from the
        // previous round.
        buildTimeline(30, 30, 25, 1);
        auto const picture = boost::make_shared<TapeClip>(QStringLiteral("A001_C001_0101AB"), c.clip);
        TIMELINE::TrackPtr const video = timeline->AppendNewTrack(TIMELINE::TrackVideo, false);
        // The video track lands at index 0 although it is appended last, which makes the picture
        // the first clip, the one whose tape is considered.
        ASSERT_EQ(timeline->indexOfTrack(video), 0);
        video->Insert(TIMELINE::SlugPtr(new TIMELINE::Slug(picture, 0, 0, 9)));
        timeline->setOwnFrameRate(TOVA::framerate_t{25, 1, 25.0});
        std::string const path = dir.file("timeline.wav");
        TimeCode start;
        ASSERT_TRUE(start.parse(25.0f, QStringLiteral("01:00:00:10")));
        ASSERT_TRUE(bwf::save_bwf_file(QString::fromStdString(path), timeline, start, 0b11, true, {}, 0, -1));
        QByteArray const bytes = readAll(path);
        ASSERT_EQ(bytes.mid(646, 4), QByteArray("iXML"));
        QByteArray const text = bytes.mid(654, int(le32(bytes, 650)));
        EXPECT_TRUE(text.contains("<TIMECODE_RATE>25/1</TIMECODE_RATE>")) << text.constData();
        // An empty element may be written in long or short form, and both are accepted.
        EXPECT_TRUE(text.contains(QByteArray("<TAPE>") + c.tape + "</TAPE>") ||
                    (*c.tape == 0 && text.contains("<TAPE/>")))
            << text.constData();
        // bext: the time reference, 90010 frames of 25 of 1920 samples each.
        std::uint64_t const reference =
            std::uint64_t(le32(bytes, 12 + 8 + 16 + 8 + 256 + 32 + 32 + 10 + 8)) |
            std::uint64_t(le32(bytes, 12 + 8 + 16 + 8 + 256 + 32 + 32 + 10 + 8 + 4)) << 32;
        // 01:00:00:10 at 25 is frame 3600 x 25 + 10 = 90010, giving 172819200 samples whatever
        // rate the picture has.
        EXPECT_EQ(reference, 90010ull * 1920ull);
    }
}
