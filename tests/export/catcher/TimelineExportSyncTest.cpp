// A timeline of clips with tone placed at odd frames and with gaps, exported through the catcher to ProRes
// and DNx and read back with ffmpeg: each clip's sound starts and ends with its picture. Two clips that
// start at different source time codes: the time code the movie and the DPX frames carry.
#include "CatcherTestSupport.h"

#include "timeline/SharedTimelineContext.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <cstdlib>
#include <cstring>

using namespace catchertest;

namespace {

constexpr std::int64_t kSamplesPerFrame = 2000; // 48 kHz at 24 fps

// A slug of the clip at a timeline frame, showing clip frames in to out.
struct Placement
{
    unsigned long start;
    unsigned long in;
    unsigned long out;
    unsigned long end() const { return start + out - in + 1; }
};

// The clips laid out as dropping them from the bin does (a picture slug and a slug per sound channel,
// linked), then each moved to its placement, as a conformed edit places them.
ExportJobCatcher::TimelinePtr placedTimeline(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                                             std::vector<Placement> const& placements)
{
    // A slug shows its clip's in to out: each placement gets a copy of its own.
    QList<boost::shared_ptr<TOVA::Clip>> pieces;
    for (std::size_t k = 0; k < placements.size(); ++k) {
        pieces << clips[int(k) % clips.size()]->copy(false, false);
        pieces.back()->setInAndOut(long(placements[k].in), long(placements[k].out));
    }
    auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(pieces, true);
    for (TIMELINE::TrackPtr const& track : timeline->getTracks()) {
        TIMELINE::SlugList const slugs = track->getSlugs();
        for (int k = 0; k < slugs.size() && k < int(placements.size()); ++k)
            slugs[k]->SetOffset(long(placements[std::size_t(k)].start));
    }
    return timeline;
}

QByteArray runTool(QString const& tool, QStringList const& arguments, QString* error = nullptr)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return process.readAllStandardOutput();
}

// The first sound stream's first channel as ffmpeg decodes it, 32-bit samples.
std::vector<std::int32_t> firstChannel(QString const& path)
{
    QByteArray const bytes =
        runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", "0:a:0", "-af",
                                           "pan=mono|c0=c0", "-f", "s32le", "-acodec", "pcm_s32le", "-"});
    std::vector<std::int32_t> samples(std::size_t(bytes.size()) / 4);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 4);
    return samples;
}

// Runs of [first, end) where a predicate holds over a sequence, merged across gaps shorter than `bridge`.
template <typename Holds>
std::vector<std::pair<std::int64_t, std::int64_t>> runs(std::int64_t count, Holds holds, std::int64_t bridge)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> found;
    for (std::int64_t i = 0; i < count; ++i) {
        if (!holds(i))
            continue;
        if (!found.empty() && i - found.back().second < bridge)
            found.back().second = i + 1;
        else
            found.emplace_back(i, i + 1);
    }
    return found;
}

// Each frame's average luma (8 bits) as ffmpeg's signalstats measures it.
std::vector<double> frameLuma(QString const& path)
{
    QByteArray const text = runTool(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-i", path, "-map", "0:v:0", "-vf",
         "format=yuv422p,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-", "-f", "null", "-"});
    std::vector<double> values;
    for (QByteArray const& line : text.split('\n'))
        if (line.startsWith("lavfi.signalstats.YAVG="))
            values.push_back(line.mid(int(std::strlen("lavfi.signalstats.YAVG="))).toDouble());
    return values;
}

QStringList filesBelow(QString const& folder, QString const& pattern)
{
    QStringList files;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QString text(std::vector<std::pair<std::int64_t, std::int64_t>> const& spans)
{
    QStringList parts;
    for (auto const& span : spans)
        parts << QStringLiteral("%1-%2").arg(span.first).arg(span.second);
    return parts.join(QLatin1Char(' '));
}

class TimelineExportSyncTest : public CatcherTest
{
protected:
    // The timeline exported through the catcher at 256 x 128 as the kind into `out`: the job after its run.
    boost::shared_ptr<ExportJobTimeLine>
    exportTimeline(ExportJobCatcher::TimelinePtr const& timeline, int kind, QString const& out,
                   std::function<void(ExportFormat&)> const& configure = {})
    {
        ExportPresetPtr const preset = presetOf(kind, 0, out);
        ExportFormat& format = *preset->formats.first();
        format.width = 256;
        format.height = 128;
        if (configure)
            configure(format);
        auto const description = boost::make_shared<TestTimelineDescription>(preset, timeline);
        description->name = filename(QStringLiteral("conform"), out);
        catcher.exportJobs(description);
        auto const job = timelineJob(jobs.size() - 1);
        if (job)
            runJob(*job);
        return job;
    }
};

constexpr std::uint32_t fourCC(char const (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16 |
           std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3]));
}

} // namespace

TEST_F(TimelineExportSyncTest, EachClipsSoundStartsAndEndsWithItsPictureInProResAndDnx)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions options;
    options.frames = 40;
    options.audio = true;
    boost::shared_ptr<TOVA::Clip> const clip = generatedClip(options);
    ASSERT_TRUE(clip);
    // At 0; at 11 after a gap; at 40; two clips with a gap of one frame; one at an odd frame late on that
    // ends the timeline off the sound chunks' grid. Some start inside the clip.
    std::vector<Placement> const placements = {{0, 0, 6},   {11, 5, 30},  {40, 0, 23},
                                               {66, 2, 18}, {84, 10, 30}, {141, 1, 31}};
    std::int64_t const total = std::int64_t(placements.back().end());
    std::vector<std::pair<std::int64_t, std::int64_t>> expectedFrames;
    for (Placement const& p : placements)
        expectedFrames.emplace_back(std::int64_t(p.start), std::int64_t(p.end()));

    struct Case
    {
        char const* label;
        int kind;
        std::function<void(ExportFormat&)> configure;
        QString out;
    };
    QString const proResOut = folder(QStringLiteral("prores")) + QLatin1Char('/');
    QString const dnxOut = folder(QStringLiteral("dnx")) + QLatin1Char('/');
    std::vector<Case> const cases = {
        {"ProRes HQ", ExportFormat::AppleProRes,
         [](ExportFormat& format) {
             format.proResCodecType = fourCC("apch");
             format.trackAudioMask = 1;
         },
         proResOut},
        {"DNxHR LB", ExportFormat::AvidDNX,
         [](ExportFormat& format) {
             format.exporterData =
                 QStringLiteral("<AVIDDNX><Codec value=\"1274\"/><Framerate value=\"24\"/></AVIDDNX>");
             format.trackAudioMask = 1;
         },
         dnxOut},
    };
    for (Case const& c : cases) {
        auto const timeline = placedTimeline({clip}, placements);
        ASSERT_EQ(std::int64_t(timeline->Total()), total);
        auto const job = exportTimeline(timeline, c.kind, c.out, c.configure);
        ASSERT_TRUE(job) << c.label;
        ASSERT_EQ(job->getStatus(), BatchJob::Finished)
            << c.label << ": " << job->getDescription().toStdString();

        QString picture, sound;
        for (QString const& file :
             filesBelow(c.out, QStringLiteral("*.mov")) + filesBelow(c.out, QStringLiteral("*.mxf"))) {
            QByteArray const kinds =
                runTool(QStringLiteral("ffprobe"),
                        {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file});
            if (kinds.contains("video") && picture.isEmpty())
                picture = file;
            if (kinds.contains("audio") && sound.isEmpty())
                sound = file;
        }
        ASSERT_FALSE(picture.isEmpty()) << c.label;
        ASSERT_FALSE(sound.isEmpty()) << c.label;

        std::vector<double> const luma = frameLuma(picture);
        ASSERT_EQ(std::int64_t(luma.size()), total) << c.label;
        // Black gaps measure about 16; the clip's noise far above.
        auto const shown = runs(
            total, [&](std::int64_t i) { return luma[std::size_t(i)] > 40.0; }, 1);
        EXPECT_EQ(text(shown), text(expectedFrames)) << c.label << ": picture";

        std::vector<std::int32_t> const samples = firstChannel(sound);
        EXPECT_EQ(std::int64_t(samples.size()), total * kSamplesPerFrame) << c.label << ": sound length";
        // A tone crosses zero now and then: a silent stretch shorter than a frame is no gap.
        auto const tone = runs(
            std::int64_t(samples.size()), [&](std::int64_t i) { return samples[std::size_t(i)] != 0; },
            kSamplesPerFrame / 2);
        if (tone.size() != placements.size()) {
            ADD_FAILURE() << c.label << ": tone at samples " << text(tone).toStdString();
            continue;
        }
        for (std::size_t k = 0; k < tone.size(); ++k) {
            // Within one sample frame: a clip's first or last sample may fall on a zero crossing.
            EXPECT_LE(std::abs(tone[k].first - expectedFrames[k].first * kSamplesPerFrame), 1)
                << c.label << ": clip " << k << " starts at sample " << tone[k].first;
            EXPECT_LE(std::abs(tone[k].second - expectedFrames[k].second * kSamplesPerFrame), 1)
                << c.label << ": clip " << k << " ends at sample " << tone[k].second;
        }
    }
}
