// A clip with its camera's sound and a synced broadcast WAV at 96 or 44.1 kHz, rendered as ProRes, DNx and
// BWF and read back with ffprobe, ffmpeg and sox: every channel at the file's rate, the camera's tone and
// the synced file's tone at their own pitch, the synced pips on their samples, picture and sound alike long.
#include "TimelineExportSupport.h"

#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "export/jobs/ExportJobBWF.h"
#include "timeline/SharedTimelineContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

using namespace catchertest;

namespace {

constexpr int kFrames = 48; // 2 s at 24 fps
constexpr double kPipHz = 2000.0;
constexpr double kToneHz = 500.0;

// Seconds of each pip of the synced file's first channel: 10 ms of 2 kHz, then silence.
std::vector<double> pipTimes()
{
    return {0.25, 0.75, 1.25, 1.75};
}

// A 24-bit two-channel broadcast WAV at `rate`: channel 1 the pips, channel 2 a steady 500 Hz tone.
QString syncedFile(std::string const& path, std::uint32_t rate)
{
    int const frames = int(rate) * kFrames / 24;
    QByteArray bytes;
    bytes.reserve(frames * 6);
    auto put = [&](double value) {
        auto const v = std::int32_t(std::lround(value * 8388607.0));
        bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF));
    };
    for (int i = 0; i < frames; ++i) {
        double const t = double(i) / rate;
        double pip = 0.0;
        for (double const at : pipTimes())
            if (t >= at && t < at + 0.01)
                pip = 0.5 * std::sin(2.0 * std::numbers::pi * kPipHz * (t - at));
        put(pip);
        put(0.25 * std::sin(2.0 * std::numbers::pi * kToneHz * t));
    }
    pellix::test::WavFileBuilder().fmt(1, 2, rate, 24).bext("", "2027-01-02", 0).data(bytes).write(path);
    return QString::fromStdString(path);
}

// One channel of the first sound stream as ffmpeg decodes it, written to a WAV of its own.
QString channelWav(QString const& media, int channel, QString const& wav)
{
    runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", media, "-map", "0:a:0", "-af",
                                       QStringLiteral("pan=mono|c0=c%1").arg(channel), "-c:a", "pcm_s32le", wav});
    return wav;
}

std::vector<std::int32_t> samplesOf(QString const& wav)
{
    QByteArray const bytes = runTool(QStringLiteral("ffmpeg"),
                                     {"-v", "error", "-i", wav, "-f", "s32le", "-acodec", "pcm_s32le", "-"});
    std::vector<std::int32_t> samples(std::size_t(bytes.size()) / 4);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 4);
    return samples;
}

// The pitch sox hears in a stretch of a WAV; 0 when it says none.
double soxFrequency(QString const& wav, double from, double length)
{
    QString said;
    QProcess sox;
    sox.start(QStringLiteral("sox"), {wav, "-n", "trim", QString::number(from), QString::number(length), "stat"});
    if (!sox.waitForFinished(600000))
        return 0;
    said = QString::fromUtf8(sox.readAllStandardError());
    QRegularExpressionMatch const match =
        QRegularExpression(QStringLiteral("Rough\\s+frequency:\\s+(\\d+)")).match(said);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

struct Stream
{
    int rate = 0;
    int channels = 0;
};

Stream streamOf(QString const& media)
{
    QJsonArray const streams = probeMedia(media)[QStringLiteral("streams")].toArray();
    for (auto const& value : streams) {
        QJsonObject const stream = value.toObject();
        if (stream[QStringLiteral("codec_type")].toString() == QLatin1String("audio"))
            return {stream[QStringLiteral("sample_rate")].toString().toInt(),
                    stream[QStringLiteral("channels")].toInt()};
    }
    return {};
}

class SyncedSoundRateTest : public TimelineExportTest
{
protected:
    // A clip of its camera's two channels and the synced file attached at slate 0.
    boost::shared_ptr<TOVA::Clip> syncedClip(std::uint32_t rate)
    {
        JobsClipOptions options;
        options.frames = kFrames;
        options.audio = true;
        auto const clip = generatedClip(options);
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
        EXPECT_TRUE(audio);
        if (audio)
            audio->setExternalAudioFile(
                syncedFile(home.file("synced" + std::to_string(rate) + ".wav"), rate), QStringLiteral("id"),
                0, 0, 0);
        return clip;
    }

    // The clip's one-clip timeline as ProRes HQ with all four channels into `out`: the job after its run.
    boost::shared_ptr<ExportJobTimeLine> proRes(boost::shared_ptr<TOVA::Clip> const& clip, QString const& out)
    {
        return exportTimeline(boost::make_shared<TIMELINE::TimeLine_Core>(clip, true), ExportFormat::AppleProRes,
                              out, [](ExportFormat& format) {
                                  format.proResCodecType = fourCC("apch");
                                  format.trackAudioMask = 0xF;
                              });
    }

    // The clip's BWF job of all four channels into `out`, after its run.
    std::unique_ptr<ExportJobBWF> bwf(boost::shared_ptr<TOVA::Clip> const& clip, QString const& out)
    {
        ExportPresetPtr const preset = presetOf(ExportFormat::BWF);
        preset->formats.front()->trackAudioMask = 0xF;
        auto job = std::make_unique<ExportJobBWF>(clip, preset);
        job->setName(QStringLiteral("synced"));
        job->setFolder(out);
        runJob(*job);
        return job;
    }

    // The channels of a render in order (camera 1 and 2, synced 1 and 2), each as a WAV of its own, and
    // the rate and channel count of each file they came from.
    struct Render
    {
        QStringList channels;
        std::vector<Stream> streams;
    };
    Render channelsOf(QStringList const& media, QString const& label)
    {
        Render render;
        int n = 0;
        for (QString const& file : media) {
            Stream const stream = streamOf(file);
            if (stream.channels == 0)
                continue;
            render.streams.push_back(stream);
            for (int c = 0; c < stream.channels; ++c)
                render.channels << channelWav(
                    file, c, folder(QStringLiteral("channels")) + QStringLiteral("/%1-%2.wav").arg(label).arg(++n));
        }
        return render;
    }
};

} // namespace

TEST_F(SyncedSoundRateTest, ASyncedFileAtAnotherRateIsResampledAndTheCamerasChannelsKeepTheirPitch)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    for (std::uint32_t const rate : {96000u, 44100u}) {
        auto const clip = syncedClip(rate);
        ASSERT_TRUE(clip);
        struct Case
        {
            char const* label;
            int outRate; // the media's: DNx takes 48 kHz only
            std::function<QStringList(QString const&)> render;
        };
        std::vector<Case> const cases = {
            {"ProRes", int(rate),
             [&](QString const& out) {
                 auto const job = proRes(clip, out);
                 EXPECT_TRUE(job && job->getStatus() == BatchJob::Finished)
                     << (job ? job->getDescription().toStdString() : "no job");
                 return filesBelow(out, QStringLiteral("*.mov"));
             }},
            {"DNx", 48000,
             [&](QString const& out) {
                 auto const job = exportTimeline(
                     boost::make_shared<TIMELINE::TimeLine_Core>(clip, true), ExportFormat::AvidDNX, out,
                     [](ExportFormat& format) {
                         format.exporterData =
                             QStringLiteral("<AVIDDNX><Codec value=\"1274\"/><Framerate value=\"24\"/></AVIDDNX>");
                         format.trackAudioMask = 0xF;
                     });
                 EXPECT_TRUE(job && job->getStatus() == BatchJob::Finished)
                     << (job ? job->getDescription().toStdString() : "no job");
                 return filesBelow(out, QStringLiteral("*.mxf"));
             }},
            {"BWF", int(rate),
             [&](QString const& out) {
                 auto const job = bwf(clip, out);
                 EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
                 return filesBelow(out, QStringLiteral("*.wav"));
             }},
        };
        for (Case const& c : cases) {
            QString const label = QStringLiteral("%1-%2").arg(QLatin1String(c.label)).arg(rate);
            SCOPED_TRACE(label.toStdString());
            QStringList const media = c.render(folder(label) + QLatin1Char('/'));
            Render const render = channelsOf(media, label);
            ASSERT_EQ(render.channels.size(), 4) << media.join(QLatin1Char(' ')).toStdString();
            for (Stream const& stream : render.streams)
                EXPECT_EQ(stream.rate, c.outRate);
            // As long as the picture, in the media's samples.
            std::int64_t const length = std::int64_t(kFrames) * c.outRate / 24;
            for (QString const& wav : render.channels)
                EXPECT_EQ(std::int64_t(samplesOf(wav).size()), length) << wav.toStdString();

            // The camera's 1 kHz tone and the synced file's 500 Hz, away from the camera's pips.
            EXPECT_NEAR(soxFrequency(render.channels[0], 0.1, 0.8), 1000.0, 5.0);
            EXPECT_NEAR(soxFrequency(render.channels[3], 0.1, 1.5), kToneHz, 5.0);
            // Each synced pip starts on its sample, the filter's ringing kept below a tenth of it.
            std::vector<std::int32_t> const pips = samplesOf(render.channels[2]);
            double const loudest = double(*std::max_element(pips.begin(), pips.end()));
            EXPECT_GT(loudest, 0.4 * 2147483647.0);
            auto const onsets = runs(
                std::int64_t(pips.size()),
                [&](std::int64_t i) { return std::abs(double(pips[std::size_t(i)])) > 0.1 * loudest; },
                c.outRate / 50);
            ASSERT_EQ(onsets.size(), pipTimes().size()) << spansText(onsets).toStdString();
            for (std::size_t k = 0; k < onsets.size(); ++k)
                EXPECT_LE(std::abs(onsets[k].first - std::llround(pipTimes()[k] * c.outRate)), 3)
                    << "pip " << k << " at " << onsets[k].first;
        }
    }
}

TEST_F(SyncedSoundRateTest, ASyncedFileThatIsGoneEndsTheExportAndTheBwfJobBeforeAnyFileNamingIt)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto const clip = syncedClip(48000);
    ASSERT_TRUE(clip);
    QString const look = folder(QStringLiteral("looks")) + QStringLiteral("/synced.VMK");
    ASSERT_TRUE(clip->saveToVmk(look)) << clip->getVmkErrorMessage().toStdString();
    QString const sound = QString::fromStdString(home.file("synced48000.wav"));
    ASSERT_TRUE(QFile::remove(sound));
    // The look read again in the window, its sound file away.
    ASSERT_TRUE(clip->loadVmk(look)) << clip->getVmkErrorMessage().toStdString();
    QString const fault = QStringLiteral("the look of %1 cannot be applied: its synced sound %2 cannot be read: "
                                         "the file does not exist")
                              .arg(clip->base_name(), sound);

    QString const out = folder(QStringLiteral("gone")) + QLatin1Char('/');
    auto const job = proRes(clip, out);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(job->getDescription(), fault);
    EXPECT_TRUE(filesBelow(out, QStringLiteral("*")).isEmpty());

    QString const wavOut = folder(QStringLiteral("gone-bwf")) + QLatin1Char('/');
    auto const wav = bwf(clip, wavOut);
    EXPECT_EQ(wav->getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(wav->getDescription(), fault);
    EXPECT_TRUE(QDir(wavOut).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}


TEST_F(SyncedSoundRateTest, SoundThatStartsAfterTheClipsFirstFrameKeepsItsFirstSamples)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    // The synced file's first channel: a 500 Hz cosine from its first sample, so that sample is not 0.
    std::string const path = home.file("late.wav");
    int const length = 48000;
    QByteArray bytes;
    std::vector<std::int32_t> first;
    for (int i = 0; i < length; ++i) {
        auto const v = std::int32_t(std::lround(0.25 * 8388607.0 * std::cos(2.0 * std::numbers::pi * 500.0 * i / 48000.0)));
        first.push_back(v);
        for (int c = 0; c < 2; ++c)
            bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF));
    }
    pellix::test::WavFileBuilder().fmt(1, 2, 48000, 24).bext("", "2027-01-02", 0).data(bytes).write(path);

    struct Case
    {
        int slate;      // the file's sample on the video slate frame
        long slateFrame;
    };
    // Within a frame after the first frame, from a slate before the file; a whole frame later, as a check.
    for (Case const c : {Case{-3000, 0}, Case{1000, 1}, Case{-4000, 0}}) {
        std::int64_t const starts = c.slateFrame * kSamplesPerFrame - c.slate;
        SCOPED_TRACE("slate " + std::to_string(c.slate) + " on frame " + std::to_string(c.slateFrame));
        JobsClipOptions options;
        options.frames = 12;
        options.audio = true;
        auto const clip = generatedClip(options);
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
        ASSERT_TRUE(audio);
        audio->setExternalAudioFile(QString::fromStdString(path), QStringLiteral("late"), c.slate, 0, 0);
        audio->setVideoSlateFrame(c.slateFrame);

        QString const out = folder(QStringLiteral("late%1").arg(c.slate)) + QLatin1Char('/');
        auto const job = proRes(clip, out);
        ASSERT_TRUE(job && job->getStatus() == BatchJob::Finished);
        auto const wav = bwf(clip, out);
        ASSERT_EQ(wav->getStatus(), BatchJob::Finished) << wav->getDescription().toStdString();

        QStringList const media = filesBelow(out, QStringLiteral("*.mov")) + filesBelow(out, QStringLiteral("*.wav"));
        ASSERT_EQ(media.size(), 2);
        for (QString const& file : media) {
            SCOPED_TRACE(file.toStdString());
            std::vector<std::int32_t> const synced =
                samplesOf(channelWav(file, 2, folder(QStringLiteral("channels")) + QStringLiteral("/late.wav")));
            ASSERT_EQ(std::int64_t(synced.size()), 12 * kSamplesPerFrame);
            auto const heard = std::find_if(synced.begin(), synced.end(), [](std::int32_t v) { return v != 0; });
            EXPECT_EQ(heard - synced.begin(), starts);
            // Sample for sample the file from its first.
            for (std::int64_t i = 0; i < kSamplesPerFrame; ++i)
                ASSERT_EQ(synced[std::size_t(starts + i)], first[std::size_t(i)] * 256) << "file sample " << i;
        }
    }
}
