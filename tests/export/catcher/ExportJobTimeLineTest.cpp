// The timeline export job over frames the test decides: failed decodes, refusals, aborts while a frame
// still decodes, exporters that release buffers on their own threads; and a generated clip exported as
// DPX frames through the catcher, read back by ffprobe.
#include "CatcherTestSupport.h"

#include "clip/FrameRequest.h"
#include "clip/TovaZarnImage.h"
#include "export/jobs/MediaFrame.h"
#include "export/jobs/ZarnImageProcessorList.h"
#include "timeline/SharedTimelineContext.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

using namespace catchertest;

namespace {

constexpr std::uint64_t GiB = 1073741824ull;

// Records what reaches it and releases every buffer from a thread of its own, as a writer queue does.
class RecordingExporter : public ZarnImageProcessor
{
public:
    bool preProcessing(SettingsGroup&) override { return true; }
    bool postProcessing(SettingsGroup&) override
    {
        for (auto& writer : writers)
            writer.join();
        writers.clear();
        return true;
    }
    bool process(MediaFrame const& frame) override
    {
        if (refuseWith >= 0) {
            mLastError.store(refuseWith);
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(frame.exportFrameIndex);
        images.push_back(frame.image.get());
        ExportJob* const job = exportJob();
        int const index = int(frame.exportFrameIndex);
        writers.emplace_back([job, index] { job->bufferComplete(index, true); });
        return true;
    }
    // The job may go once its chain is cancelled: no writer outlives that.
    void cancel() override
    {
        for (auto& writer : writers)
            writer.join();
        writers.clear();
        cancelled = true;
        ZarnImageProcessor::cancel();
    }
    ~RecordingExporter() override
    {
        for (auto& writer : writers)
            writer.join();
    }

    int refuseWith = -1;
    std::mutex mutex;
    std::vector<std::int64_t> frames;
    std::vector<void const*> images;
    std::vector<std::thread> writers;
    std::atomic<bool> cancelled{false};
};

// Frames decode at once, except those listed as failing or as never finishing.
class ScriptedTimelineJob : public ExportJobTimeLine
{
public:
    using ExportJobTimeLine::ExportJobTimeLine;
    ~ScriptedTimelineJob() override { stopThread(); }

    std::set<std::uint64_t> failing;
    std::set<std::uint64_t> hanging;
    std::atomic<int> requested{0};

protected:
    TOVA::FrameList requestFrameList(TIMELINE::frame_t const& frame) override
    {
        ++requested;
        auto image = boost::make_shared<TOVA::TovaZarnImage>(8, 8, ZarnImage::RGB16I);
        image->beginAsync();
        if (!hanging.count(frame.frame))
            image->endAsync(!failing.count(frame.frame), QStringLiteral("scripted"));
        TOVA::Frame entry;
        entry.image = image;
        TOVA::FrameList list;
        list << entry;
        return list;
    }
};

class ExportJobTimeLineTest : public CatcherTest
{
protected:
    boost::shared_ptr<ScriptedTimelineJob> scripted(int formatType, long frames,
                                                    RecordingExporter** exporter = nullptr)
    {
        ClipptrList clips;
        clips << boost::make_shared<CatcherTestClip>(QStringLiteral("A001"), QSize(4096, 2160), frames);
        auto const description = timelineDescription(presetOf(formatType, 0, folder("out")), clips);
        auto job = boost::make_shared<ScriptedTimelineJob>(description->timeline, description);
        RecordingExporter* const recorder = attachRecorder(*job);
        job->setName(QStringLiteral("shot"));
        if (exporter)
            *exporter = recorder;
        return job;
    }

    RecordingExporter* attachRecorder(ExportJobTimeLine& job)
    {
        auto chain = std::make_unique<ZarnImageProcessorList>();
        auto recorder = boost::make_shared<RecordingExporter>();
        chain->addImageProcessor(recorder);
        job.setExportStack(chain.release());
        recorders.push_back(recorder);
        return recorder.get();
    }

    std::vector<boost::shared_ptr<RecordingExporter>> recorders;
};

} // namespace

TEST_F(ExportJobTimeLineTest, FramesAheadFollowThePoolTheFirstClipAndTheKind)
{
    struct Case
    {
        std::uint64_t pool;
        bool still;
        int kind;
        std::uint64_t expected;
    };
    for (Case const c : {Case{GiB, false, 0, 3}, Case{20 * GiB, false, 0, 64}, Case{20 * GiB, true, 0, 12},
                         Case{GiB, true, 0, 3}, Case{20 * GiB, false, 101, 2}, Case{GiB / 8, false, 0, 2},
                         Case{200 * GiB, false, 2, 64}})
        EXPECT_EQ(ExportJobTimeLine::framesAhead(c.pool, c.still, c.kind), c.expected)
            << c.pool << " " << c.still << " " << c.kind;
}

TEST_F(ExportJobTimeLineTest, TheDebayerCallbackSetsProgressAndStopsOnAbort)
{
    auto const job = scripted(ExportFormat::DPX, 3);
    EXPECT_TRUE(TimelineBrontalAKBCallback(job.get(), nullptr, 0, 3, 4));
    EXPECT_FLOAT_EQ(job->getProgress(), 0.5f);
    job->abortJob();
    EXPECT_FALSE(TimelineBrontalAKBCallback(job.get(), nullptr, 0, 1, 4));
}

TEST_F(ExportJobTimeLineTest, FailedFramesAreListedAndTheSequenceKeepsTheGap)
{
    RecordingExporter* exporter = nullptr;
    auto const job = scripted(ExportFormat::DPX, 20, &exporter);
    job->failing = {3, 17, 18};
    runJob(*job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished);
    EXPECT_EQ(job->getDescription(), QStringLiteral("Errors detected in export. Frames: 3, 17, 18"));
    ASSERT_EQ(exporter->frames.size(), 17u);
    for (std::int64_t gap : {3, 17, 18})
        EXPECT_EQ(std::count(exporter->frames.begin(), exporter->frames.end(), gap), 0) << gap;
    EXPECT_FLOAT_EQ(job->getProgress(), 1.0f);
    // Every buffer released on a writer thread is counted back.
    EXPECT_EQ(job->outstandingBuffers(), 0);
    EXPECT_FALSE(exporter->cancelled.load());
}

TEST_F(ExportJobTimeLineTest, AMovieGetsThePreviousGoodFrameInPlaceOfAFailedOne)
{
    RecordingExporter* exporter = nullptr;
    auto const job = scripted(ExportFormat::AppleProRes, 8, &exporter);
    job->failing = {3, 4};
    runJob(*job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished);
    EXPECT_EQ(job->getDescription(), QStringLiteral("Errors detected in export. Frames: 3, 4"));
    ASSERT_EQ(exporter->frames.size(), 8u);
    EXPECT_EQ(exporter->images[3], exporter->images[2]);
    EXPECT_EQ(exporter->images[4], exporter->images[2]);
    EXPECT_NE(exporter->images[5], exporter->images[2]);
}

TEST_F(ExportJobTimeLineTest, RefusalsEndTheJobByTheirError)
{
    struct Case
    {
        int error;
        BatchJob::JobStatus status;
        char const* description;
    };
    for (Case const c : {Case{ZarnImageProcessor::SkippingFile, BatchJob::Finished, nullptr},
                         Case{ZarnImageProcessor::NoError, BatchJob::FinishedWithError,
                              "Error processing image for frame: 0"},
                         Case{ZarnImageProcessor::DiskFull, BatchJob::FinishedWithError, nullptr}}) {
        RecordingExporter* exporter = nullptr;
        auto const job = scripted(ExportFormat::DPX, 5, &exporter);
        exporter->refuseWith = c.error;
        runJob(*job);
        EXPECT_EQ(job->getStatus(), c.status) << c.error;
        QString const expected = c.description ? QString::fromLatin1(c.description)
                                               : ZarnImageProcessor::getErrorString(c.error);
        EXPECT_EQ(job->getDescription(), expected) << c.error;
        if (c.error == ZarnImageProcessor::SkippingFile) {
            EXPECT_FLOAT_EQ(job->getProgress(), 1.0f);
        }
    }
}

TEST_F(ExportJobTimeLineTest, AnAbortReachesAJobWaitingForAFrameThatNeverFinishes)
{
    auto const job = scripted(ExportFormat::DPX, 10);
    job->hanging = {2};
    job->setStatus(BatchJob::Queued);
    job->setStatus(BatchJob::Running);
    job->start();
    while (job->requested.load() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread aborter([&] { job->abortJob(); });
    aborter.join();
    ASSERT_TRUE(job->wait(10000));
    EXPECT_EQ(job->getStatus(), BatchJob::Aborted);
}

TEST_F(ExportJobTimeLineTest, PausesAndAnAbortFromOtherThreadsEndTheJob)
{
    auto const job = scripted(ExportFormat::DPX, 400);
    job->setStatus(BatchJob::Queued);
    job->setStatus(BatchJob::Running);
    job->start();
    std::thread pauser([&] {
        for (int i = 0; i < 200 && job->isRunning(); ++i) {
            job->pause();
            std::this_thread::yield();
            job->unpause();
        }
    });
    std::thread aborter([&] {
        while (job->requested.load() < 50 && job->isRunning())
            std::this_thread::yield();
        job->abortJob();
    });
    pauser.join();
    aborter.join();
    ASSERT_TRUE(job->wait(20000));
    BatchJob::JobStatus const status = job->getStatus();
    EXPECT_TRUE(status == BatchJob::Aborted || status == BatchJob::Finished) << int(status);
}

TEST_F(ExportJobTimeLineTest, ATimelineWithoutClipsEndsBeforeAnyExporterStep)
{
    auto const description =
        boost::make_shared<TestTimelineDescription>(presetOf(ExportFormat::DPX), timelineOf({}));
    auto job = boost::make_shared<ScriptedTimelineJob>(description->timeline, description);
    RecordingExporter* const recorder = attachRecorder(*job);
    runJob(*job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished);
    EXPECT_EQ(job->requested.load(), 0);
    EXPECT_FALSE(recorder->cancelled.load());
}

TEST_F(ExportJobTimeLineTest, TheUsersPresetKeepsItsSizeWhenARotatedClipSwapsIt)
{
    auto clip = boost::make_shared<CatcherTestClip>(QStringLiteral("A002"), QSize(4096, 2160), 3);
    clip->getFramingSettings()->setRotation(270.0f);
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX, 0, folder("rot"));
    preset->formats.first()->rotateClip = true;
    preset->formats.first()->width = 1920;
    preset->formats.first()->height = 1080;
    struct ClipDescription : ExportClipJobDescription
    {
        ExportPresetPtr preset;
        ExportJobCatcher::ClipPtr clip;
        ExportJobCatcher::TimelinePtr timeline;
        boost::shared_ptr<ExportPreset> getPreset() const override { return preset; }
        bool promptForFilename() override { return true; }
        FilenamePtr getFilename() const override { return filename("rot", "/tmp/"); }
        void setFilename(FilenamePtr) override {}
        ExportJobCatcher::TimelinePtr getTimeline() const override { return timeline; }
        void setTimeline(ExportJobCatcher::TimelinePtr) override {}
        ExportJobCatcher::ClipPtr getClip() const override { return clip; }
    };
    auto description = boost::make_shared<ClipDescription>();
    description->preset = preset;
    description->clip = clip;
    description->timeline = timelineOf({clip});
    auto job = boost::make_shared<ScriptedTimelineJob>(description->timeline, description);
    attachRecorder(*job);
    runJob(*job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished);
    EXPECT_EQ(preset->formats.first()->width, 1920);
    EXPECT_EQ(preset->formats.first()->height, 1080);
}

TEST_F(ExportJobTimeLineTest, AGeneratedClipExportsAsDpxFramesThatFfprobeReads)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto const clip = generatedClip();
    ASSERT_TRUE(clip);
    QString const out = folder("dpx") + QLatin1Char('/');
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX, 0, out);
    preset->formats.first()->width = 256;
    preset->formats.first()->height = 128;
    auto const description = timelineDescription(preset, {clip});
    description->name = filename(QStringLiteral("shot"), out);
    catcher.exportJobs(description);
    ASSERT_TRUE(timelineJob());
    auto const job = timelineJob();
    runJob(*job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();

    QStringList files;
    QDirIterator it(out, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    EXPECT_EQ(long(files.size()), clip->getOut() - clip->getIn() + 1);
    ASSERT_FALSE(files.isEmpty());
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-show_entries"), QStringLiteral("stream=width,height"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), files.first()});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("256,128"));
}
