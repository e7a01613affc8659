#include "audio/AudioClipData.h"
#include "audio/WavFileBuilder.h"
#include "imaging/core/LogCapture.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using pellix::test::WavFileBuilder;

namespace {

class AudioClipDataTest : public ::testing::Test
{
protected:
    QString writeWav(std::string const& name, int frames, int channels = 2, uint64_t timeReference = 0,
                     uint32_t rate = 48000)
    {
        WavFileBuilder b;
        b.fmt(1, uint16_t(channels), rate, 16).bext("", "2026-12-19", timeReference);
        b.data(WavFileBuilder::samples(frames, channels, 2));
        const std::string path = dir.file(name);
        b.write(path);
        return QString::fromStdString(path);
    }

    pellix::test::TempDir dir;
};

} // namespace

TEST_F(AudioClipDataTest, ObjectsOfOnePathShareOneReader)
{
    const QString path = writeWav("shared.wav", 100);
    const int before = AudioClipData::loadedFileCount();
    LogCapture log;
    auto first = std::make_unique<AudioClipData>(path, "A");
    auto second = std::make_unique<AudioClipData>(path);
    EXPECT_EQ(log.count("Loading BWF file"), 1);
    EXPECT_EQ(log.count("Attaching to previously loaded BWF file " + path.toStdString() + " (count 2)"), 1);
    EXPECT_EQ(AudioClipData::loadedFileCount(), before + 1);
    EXPECT_EQ(second->GetId().size(), 36) << "a new UUID when none is given";
    EXPECT_EQ(first->GetChannels(), 2u);
    EXPECT_EQ(first->GetSampleRate(), 48000u);
    EXPECT_EQ(first->GetBitsPerSample(), 16u);
    EXPECT_EQ(first->GetNumberOfSamples(), 100u);
    EXPECT_TRUE(first->isBWF());
    EXPECT_EQ(first->GetOriginationDate().toStdString(), "2026-12-19");

    first->SetSlatePosition(-5);
    first->SetOffset(12);
    first->SetVideoFrameRate(25.0f);
    auto copy = first->copy();
    EXPECT_EQ(copy->GetId().toStdString(), "A");
    EXPECT_EQ(copy->GetSlatePosition(), -5);
    EXPECT_EQ(copy->GetOffset(), 12);
    EXPECT_EQ(copy->GetVideoFrameRate(), 25.0f);
    EXPECT_EQ(log.count("(count 3)"), 1);

    first.reset();
    second.reset();
    EXPECT_EQ(AudioClipData::loadedFileCount(), before + 1);
    copy.reset();
    EXPECT_EQ(log.count("Destroying BWF file " + path.toStdString()), 1);
    EXPECT_EQ(AudioClipData::loadedFileCount(), before);

    // The table is keyed by the exact text: another spelling of the same file is another reader.
    AudioClipData plain(path);
    AudioClipData dotted(QString::fromStdString(dir.path() + "/./shared.wav"));
    EXPECT_TRUE(dotted.isValid());
    EXPECT_EQ(AudioClipData::loadedFileCount(), before + 2);
}

TEST_F(AudioClipDataTest, ReadersAreChosenByNameAndFailedLoadsAreShared)
{
    const QString wav = writeWav("real.wav", 10);
    const QString upper = QString::fromStdString(dir.file("named.MP3"));
    const QString lower = QString::fromStdString(dir.file("named.mp3"));
    QFile::copy(wav, upper);
    QFile::copy(wav, lower);
    // A WAV file named .mp3 goes to the MP3 reader: choice by name only.
    AudioClipData a(upper);
    AudioClipData b(lower);
    EXPECT_EQ(a.getAudioEncoding(), 4);
    EXPECT_EQ(b.getAudioEncoding(), 4);

    LogCapture log;
    const QString missing = QString::fromStdString(dir.file("missing.wav"));
    AudioClipData first(missing);
    EXPECT_FALSE(first.isValid());
    EXPECT_EQ(first.GetChannels(), 0u);
    EXPECT_EQ(first.GetSampleRate(), 0u);
    writeWav("missing.wav", 10); // appears now, but the table keeps the failed reader
    AudioClipData second(missing);
    EXPECT_FALSE(second.isValid());
    EXPECT_EQ(log.count("Attaching to previously loaded BWF file"), 1);
    EXPECT_EQ(log.count("BWFReader - Failed to open file"), 1) << "not retried";
}

TEST_F(AudioClipDataTest, TimeCodeOfTheTimeReference)
{
    struct Case
    {
        uint64_t reference;
        uint32_t rate;
        int overrideRate;
        float frameRate;
        long h, m, s, f;
    };
    const Case cases[] = {
        {3600ull * 48000, 48000, 0, 24.0f, 1, 0, 0, 0},
        {3600ull * 48000 + 24000, 48000, 0, 24.0f, 1, 0, 0, 12},
        // The last samples of a second round up to the next second, not to frame 24.
        {47999, 48000, 0, 24.0f, 0, 0, 1, 0},
        // Both words of the reference: 13:00:00 at 96 kHz is past 2^32 samples.
        {13ull * 3600 * 96000, 96000, 0, 25.0f, 13, 0, 0, 0},
        // Counted at the time-code frequency of a 1000/1001 clip.
        {3600ull * 48048 + 48048 / 2, 48000, 48048, 29.97f, 1, 0, 0, 15},
    };
    for (const Case& c : cases) {
        AudioClipData audio(
            writeWav("tc" + std::to_string(c.reference) + ".wav", 10, 1, c.reference, c.rate));
        ASSERT_TRUE(audio.isValid());
        EXPECT_EQ(audio.GetTimeCodeHigh(), c.reference >> 32);
        long h = -1, m = -1, s = -1, f = -1;
        ASSERT_TRUE(audio.GetTimeCode(h, m, s, f, c.overrideRate, c.frameRate));
        EXPECT_EQ(std::vector<long>({h, m, s, f}), std::vector<long>({c.h, c.m, c.s, c.f})) << c.reference;
    }
    AudioClipData audio(writeWav("tc-zero.wav", 10));
    long h, m, s, f;
    LogCapture log;
    EXPECT_FALSE(audio.GetTimeCode(h, m, s, f, 0, 0.0f));
    EXPECT_EQ(log.count("Frame rate is zero in AudioClipData::GetTimeCode()"), 1);
    audio.SetSampleRate(0);
    EXPECT_FALSE(audio.GetTimeCode(h, m, s, f, 0, 24.0f));
    EXPECT_EQ(log.count("Sample rate is zero in AudioClipData::GetTimeCode()"), 1);
}

TEST_F(AudioClipDataTest, GetSamplesFillsSilenceOutsideTheFile)
{
    AudioClipData audio(writeWav("samples.wav", 1000));
    const QByteArray all = WavFileBuilder::samples(1000, 2, 2);
    std::vector<unsigned char> buffer(100 * 4 + 64, 0xEE);

    // Start -10, 100 frames: 10 silent frames, then the first 90 of the file.
    EXPECT_EQ(audio.GetSamples(0, 0, 24.0f, -10, 100, buffer.data(), 400), 90);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 40, [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(0, std::memcmp(buffer.data() + 40, all.constData(), 360));
    EXPECT_EQ(buffer[400], 0xEE);

    // After the skip only the rest of the buffer is offered: 50 frames of room, 10 of them silence.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_EQ(audio.GetSamples(0, 0, 24.0f, -10, 100, buffer.data(), 200), 40);
    EXPECT_EQ(buffer[200], 0xEE);

    LogCapture log;
    EXPECT_EQ(audio.GetSamples(0, 0, 24.0f, -200, 100, buffer.data(), 400), 0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 400, [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(log.count("Samples out of range (< )"), 1);
    EXPECT_EQ(audio.GetSamples(0, 0, 24.0f, 1000, 100, buffer.data(), 400), 0);
    EXPECT_EQ(log.count("Samples out of range (> )"), 1);

    // The end of the file: the last 30 frames, then silence.
    EXPECT_EQ(audio.GetSamples(0, 0, 24.0f, 970, 100, buffer.data(), 400), 30);
    EXPECT_EQ(0, std::memcmp(buffer.data(), all.constData() + 970 * 4, 120));
    EXPECT_EQ(buffer[120], 0);
}

TEST_F(AudioClipDataTest, FrameOffsetsFollowTheFrameSampleRule)
{
    // An hour of 29.97 frames is 172799827 samples at 48 kHz; rounding 1601.6 to 1602 samples a frame
    // would land 43157 samples (0.9 s) later.
    AudioClipData audio(writeWav("drift.wav", 1000));
    std::vector<unsigned char> buffer(40);
    ASSERT_EQ(audio.GetSamples(172799827 + 5, 107892, 29.97f, 0, 10, buffer.data(), 40), 10);
    EXPECT_EQ(0, std::memcmp(buffer.data(), WavFileBuilder::samples(15, 2, 2).constData() + 20, 40));
}

TEST_F(AudioClipDataTest, AFailedReadAnswersMinusOne)
{
    const QString path = writeWav("gone.wav", 100);
    AudioClipData audio(path);
    ASSERT_TRUE(audio.isValid());
    // PCM files are reopened for every request; once gone, the read fails.
    ASSERT_TRUE(QFile::remove(path));
    std::vector<unsigned char> buffer(400);
    EXPECT_EQ(audio.GetSamples(0, 0, 24.0f, 0, 100, buffer.data(), 400), -1);
}

// A file that holds less than its header says (a copy stopped half-way) says by how much; a whole file, one
// with a pad byte or chunks after its sound, and a stream's header that leaves its sizes unset say nothing.
TEST_F(AudioClipDataTest, AFileCutShortSaysHowMuchItsHeaderHoldsAndTheFile)
{
    std::string const whole = dir.file("sox.wav");
    QProcess sox;
    sox.start("sox", {"-n", "-r", "48000", "-c", "2", "-b", "24", QString::fromStdString(whole), "synth", "2",
                      "sine", "500"});
    ASSERT_TRUE(sox.waitForFinished(600000));
    ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    QByteArray const bytes = pellix::test::readFileBytes(whole);
    auto const written = [this](std::string const& name, QByteArray const& content) {
        std::string const path = dir.file(name);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return QString::fromStdString(path);
    };
    QByteArray const samples = WavFileBuilder::samples(4800, 2, 2);
    struct Case
    {
        char const* name;
        QString path;
        QString said;
    } const cases[] = {
        {"whole", QString::fromStdString(whole), QString()},
        // Half the sound and the last byte of a frame: 0.5 s of whole frames.
        {"cut", written("cut.wav", bytes.left(bytes.size() - 48000 * 6 * 3 / 2 - 1)),
         "it is cut short: its header holds 2.00 s of sound and the file 0.50 s"},
        {"chunk after",
         written("after.wav", WavFileBuilder().fmt(1, 2, 48000, 16).data(samples).chunk("LIST", "x").bytes()),
         QString()},
        {"stream",
         written("stream.wav", WavFileBuilder()
                                   .fmt(1, 2, 48000, 16)
                                   .chunk("data", samples, 0xFFFFFFFF)
                                   .riffSize(0xFFFFFFFF)
                                   .bytes()),
         QString()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AudioClipData audio(c.path);
        ASSERT_TRUE(audio.isValid());
        EXPECT_EQ(audio.cutShort(), c.said);
    }
}
