#pragma once
// Timelines exported through the catcher and read back with ffmpeg and ffprobe: the picture's frames,
// the sound's first channel, the movie's time code.

#include "CatcherTestSupport.h"

#include "frames/TimelineContext.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

#include <QDirIterator>
#include <QProcess>

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace catchertest {

constexpr std::int64_t kSamplesPerFrame = 2000; // 48 kHz at 24 fps

inline QByteArray runTool(QString const& tool, QStringList const& arguments, QString* error = nullptr)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return process.readAllStandardOutput();
}

// The first sound stream's first channel as ffmpeg decodes it, 32-bit samples.
inline std::vector<std::int32_t> firstChannel(QString const& path)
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
inline std::vector<double> frameLuma(QString const& path)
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

inline QStringList filesBelow(QString const& folder, QString const& pattern)
{
    QStringList files;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

inline QString spansText(std::vector<std::pair<std::int64_t, std::int64_t>> const& spans)
{
    QStringList parts;
    for (auto const& span : spans)
        parts << QStringLiteral("%1-%2").arg(span.first).arg(span.second);
    return parts.join(QLatin1Char(' '));
}

// The start time code ffprobe reads from a movie's time code track or its container.
inline QString movieTimeCode(QString const& path)
{
    QByteArray const text = runTool(QStringLiteral("ffprobe"),
                                    {"-v", "error", "-show_entries",
                                     "stream_tags=timecode:format_tags=timecode", "-of", "csv=p=0", path});
    for (QByteArray const& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            return QString::fromUtf8(line.trimmed());
    return QStringLiteral("(none)");
}

constexpr std::uint32_t fourCC(char const (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16 |
           std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3]));
}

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
inline ExportJobCatcher::TimelinePtr placedTimeline(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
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

// The process's pool capped at a size for one test, as the memory preference sets it.
class PoolCap
{
public:
    explicit PoolCap(std::uint64_t bytes)
        : mPool(*TimelineContext::shared()->imageProcessingContext->memoryPool)
    {
        mSaved = mPool.maxSize();
        mPool.resize(bytes);
    }
    ~PoolCap() { mPool.resize(mSaved); }
    PoolCap(PoolCap const&) = delete;
    PoolCap& operator=(PoolCap const&) = delete;

private:
    ZarnImageProcessing::CpuMemoryPool& mPool;
    std::uint64_t mSaved = 0;
};

class TimelineExportTest : public CatcherTest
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

} // namespace catchertest
