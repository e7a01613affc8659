// The timeline export job over frames the test decides: failed decodes, refusals, aborts while a frame
// still decodes, exporters that release buffers on their own threads; and a generated clip exported as
// DPX frames through the catcher, read back by ffprobe.
#include "TimelineExportSupport.h"

#include "clip/kinds/Clip3d.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/MediaFrame.h"
#include "export/jobs/ZarnImageProcessorList.h"
#include "export/writers/encode/AvidDNXEncoder_Component.h"
#include "export/writers/encode/ProResEncoderComponent.h"
#include "frames/FrameRequest.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/cpu/BurnIn_Component.h"
#include "look/ClipLookSettings.h"
#include "timeline/ExportContext.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/Slug.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>

using namespace catchertest;

namespace {

// Unsigned 64-bit, so that pool sizes such as 200 * GiB, which lie beyond 32 bits, are computed
// without overflow.
constexpr std::uint64_t GiB = 1073741824ull;

// Records what reaches it and releases every buffer from a thread of its own, as a writer queue does.
class RecordingExporter : public ZarnImageProcessor
{
public:
    // Accepts any settings, so a run with this exporter does not end before its first frame on the
    // exporter's account.
    bool preProcessing(SettingsGroup&) override { return true; }
    // Waits for the threads process() started, so every bufferComplete call has returned before
    // the hook runs and before the job hears that the chain is done.
    bool postProcessing(SettingsGroup&) override
    {
        for (auto& writer : writers)
            writer.join();
        // Joining a thread a second time throws std::system_error. With the list emptied, cancel()
        // and the destructor can run the same loop after this one.
        writers.clear();
        // Comes after the joins, so a hook that throws, as the no-memory test's does, leaves no
        // writer thread running behind it.
        if (onPost)
            onPost();
        return true;
    }
    // Either refuses with the scripted error, or runs the hook, records the frame and starts a
    // thread that gives the buffer back. The buffer may thus come back before this call has
    // returned, or after later frames have arrived.
    bool process(MediaFrame const& frame) override
    {
        if (refuseWith >= 0) {
            // The job reads the reason from mLastError once process() returns false. A refused
            // frame is not recorded and no thread is started to give it back.
            mLastError.store(refuseWith);
            return false;
        }
        // Runs before anything is recorded: a hook that throws for index 2 leaves only frames 0
        // and 1 in `frames`.
        if (onFrame)
            onFrame(frame);
        // Covers the records and the writer list while they grow. The hook above runs outside the
        // lock.
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(frame.exportFrameIndex);
        // Only the address is kept, no reference: it can be compared later but not dereferenced.
        images.push_back(frame.image.get());
        // The job and the index are copied for the thread, because `frame` is a reference that may
        // be gone by the time the thread runs.
        ExportJob* const job = exportJob();
        int const index = int(frame.exportFrameIndex);
        writers.emplace_back([job, index] { job->bufferComplete(index, true); });
        return true;
    }
    // The job may go once its chain is cancelled: no writer outlives that.
    void cancel() override
    {
        // Each writer calls into the job, so they must have ended before the base class cancels
        // and the job is let go.
        for (auto& writer : writers)
            writer.join();
        writers.clear();
        // Set after the joins, so a test that reads true knows that no writer of this exporter is
        // still running.
        cancelled = true;
        ZarnImageProcessor::cancel();
    }
    // Destroying a std::thread that is still joinable terminates the program; this covers an
    // exporter that saw frames but neither postProcessing() nor cancel().
    ~RecordingExporter() override
    {
        for (auto& writer : writers)
            writer.join();
    }

    // Negative accepts every frame; from zero up it is the ZarnImageProcessor error code each
    // frame is refused with.
    int refuseWith = -1;
    // Runs within process() on the caller's thread, so it sees clips and settings as they stand
    // when a frame is handed over. It may throw in place of a failing writer.
    std::function<void(MediaFrame const&)> onFrame;
    // Runs at the end of postProcessing(), when all frames are in; it may throw to stand for a
    // failure while the file is finished.
    std::function<void()> onPost;
    std::mutex mutex;
    // The export index of each accepted frame, in order of arrival, so gaps, repeats and wrong
    // order all show.
    std::vector<std::int64_t> frames;
    std::vector<void const*> images;
    // One thread for each accepted frame since the last join.
    std::vector<std::thread> writers;
    std::atomic<bool> cancelled{false};
};

// Frames decode at once, except those listed as failing or as never finishing.
class ScriptedTimelineJob : public ExportJobTimeLine
{
public:
    using ExportJobTimeLine::ExportJobTimeLine;
    // The job's thread calls the requestFrameList below and reads the sets. It has to stop while
    // these members still exist, which the base class destructor would be too late for.
    ~ScriptedTimelineJob() override { stopThread(); }

    // Timeline frame numbers whose image ends as failed with the message "scripted". The sets have
    // no lock, so tests fill them before the job starts.
    std::set<std::uint64_t> failing;
    // Timeline frames whose image is begun and handed out but not ended, so whoever waits for it
    // gets no result.
    std::set<std::uint64_t> hanging;
    // Frames whose decode finds no memory.
    std::set<std::uint64_t> noMemory;
    // Atomic because tests poll it from their own threads to learn how far a running job has come.
    std::atomic<int> requested{0};
    // Sees each frame as it is asked for, with the timeline's clips as they then stand.
    std::function<void(TIMELINE::frame_t const&)> onRequest;

protected:
    // Stands in for the real decode: returns a list of one image whose state is already settled,
    // unless the frame is listed as hanging. The hook runs before any failure, so it sees failing
    // frames as well.
    TOVA::FrameList requestFrameList(TIMELINE::frame_t const& frame) override
    {
        // Counted before the hook and the throw, so a request that ends in bad_alloc counts too.
        // Once it reads 3, frames 0, 1 and 2 have been asked for.
        ++requested;
        if (onRequest)
            onRequest(frame);
        if (noMemory.count(frame.frame))
            throw std::bad_alloc();
        // Eight by eight pixels whatever the clip's size: these tests look at the image's state,
        // not at its picture.
        auto image = boost::make_shared<TOVA::TovaZarnImage>(8, 8, ZarnImage::RGB16I);
        // The image is put into its pending state first. A hanging frame is returned like that;
        // for others endAsync takes success as its first argument, so with frame 3 in `failing`
        // count() is 1 and false is passed.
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

// A clip whose look can be replaced, as a raw clip's can.
class GradedClip : public CatcherTestClip
{
public:
    using CatcherTestClip::CatcherTestClip;
    // Falls back to the base clip's look until one is set, and again once a null look is set.
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override
    {
        return look ? look : CatcherTestClip::getLookSettings();
    }
    // Keeps the pointer itself rather than a copy, so a test can tell by address whether the
    // user's own look was given back.
    void setLookSettings(boost::shared_ptr<ClipLookSettings> const& value) override { look = value; }
    boost::shared_ptr<ClipLookSettings> look;
};

// Offers two ways to a finished job: scripted() joins made-up frames to a recording exporter,
// while exportGenerated() sends a real clip through the catcher to files on disk. The fixture owns
// the recorders and the last generated clip, so tests can inspect both after the run.
class ExportJobTimeLineTest : public CatcherTest
{
protected:
    // Makes, but does not start, a job over one clip of `frames` frames. Tests set failures, hooks
    // and format changes between this call and the run. The pointer put into `exporter` is not
    // owned by the caller.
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

    // Gives the job a chain with one recorder in it. Tests that build their own timeline call this
    // directly, since scripted() makes only a single plain clip.
    RecordingExporter* attachRecorder(ExportJobTimeLine& job)
    {
        auto chain = std::make_unique<ZarnImageProcessorList>();
        auto recorder = boost::make_shared<RecordingExporter>();
        chain->addImageProcessor(recorder);
        // release() gives up the unique_ptr's hold: from here on the chain belongs to the job.
        job.setExportStack(chain.release());
        // A second owner, so the raw pointer returned here stays valid to the end of the test even
        // if the job drops its chain.
        recorders.push_back(recorder);
        return recorder.get();
    }

    // A generated clip exported through the catcher at 256 x 128 as the kind into `out`: the job after its
    // run.
    boost::shared_ptr<ExportJobTimeLine>
    exportGenerated(int kind, QString const& out,
                    std::function<void(ExportFormat&, TIMELINE::TimeLine_Core const&)> const& configure = {},
                    JobsClipOptions const& clipOptions = JobsClipOptions())
    {
        // Stored in the fixture before `configure` runs, because a hook may change the clip's look
        // and generatedFrames() counts its range afterwards.
        generated = generatedClip(clipOptions);
        // A null job is the sign that no clip could be made, which is why callers assert the
        // result before using it.
        if (!generated)
            return {};
        ExportPresetPtr const preset = presetOf(kind, 0, out);
        ExportFormat& format = *preset->formats.first();
        format.width = 256;
        format.height = 128;
        // Made ahead of `configure`, which wants the timeline for its frame rate. `format` refers
        // to the preset's own format, so what the hook changes, the 256 x 128 size included, is
        // what the catcher gets.
        auto const description = timelineDescription(preset, {generated});
        if (configure)
            configure(format, *description->timeline);
        description->name = filename(QStringLiteral("shot"), out);
        catcher.exportJobs(description);
        // The catcher's new job is the last in `jobs`, so a test that exports several times gets
        // the job of this call and not an earlier one.
        auto const job = timelineJob(jobs.size() - 1);
        if (job)
            runJob(*job);
        return job;
    }
    // The out point is part of the range: in 0 and out 4 make 5 frames. Needs a clip, so it is
    // valid only after a successful exportGenerated().
    long generatedFrames() const { return generated->getOut() - generated->getIn() + 1; }

    std::vector<boost::shared_ptr<RecordingExporter>> recorders;
    // The clip of the latest exportGenerated() call; the next call replaces it.
    boost::shared_ptr<TOVA::K7QClip> generated;
};

} // namespace

// More frames ahead keep decoders busy but hold more of the pool, so the count is bounded: the
// table runs from 2 for the smallest pool to 64 for the largest. Stills stay lower, at 12 where a
// movie gets 64 from the same 20 GiB.
TEST_F(ExportJobTimeLineTest, FramesAheadFollowThePoolTheFirstClipAndTheKind)
{
    struct Case
    {
        std::uint64_t pool;
        bool still;
        int kind;
        // With 1 GiB, four encoders raise the count from 3 to 5, one for each and one for the
        // writer. A single encoder would need only 2, less than the 3 the pool gives anyway, so 3
        // stays.
        int encoders;
        // Half a GiB with four encoders expects 3, not 5: the pool's size still caps what the
        // encoders ask for.
        std::uint64_t expected;
    };
    int const proRes = ExportFormat::AppleProRes;
    // With encoders in the graphs, a frame for each and one for the writer, as far as the whole pool goes.
    for (Case const c :
         {Case{GiB, false, 0, 0, 3}, Case{20 * GiB, false, 0, 0, 64}, Case{20 * GiB, true, 0, 0, 12},
          Case{GiB, true, 0, 0, 3}, Case{20 * GiB, false, 101, 0, 2}, Case{GiB / 8, false, 0, 0, 2},
          Case{200 * GiB, false, 2, 0, 64}, Case{GiB, false, proRes, 4, 5}, Case{GiB, false, proRes, 1, 3},
          Case{GiB / 2, false, proRes, 4, 3}, Case{GiB / 4, false, proRes, 4, 2},
          Case{2 * GiB, false, proRes, 4, 7}, Case{20 * GiB, false, proRes, 4, 64},
          Case{GiB, true, proRes, 4, 3}})
        EXPECT_EQ(ExportJobTimeLine::framesAhead(c.pool, c.still, c.kind, c.encoders), c.expected)
            << c.pool << " " << c.still << " " << c.kind << " " << c.encoders;
}

// The job is passed as the callback's first argument and its thread is not started here, so the
// progress read back can only come from the callback.
TEST_F(ExportJobTimeLineTest, TheDebayerCallbackSetsProgressAndStopsOnAbort)
{
    auto const job = scripted(ExportFormat::DPX, 3);
    EXPECT_TRUE(TimelineBrontalAKBCallback(job.get(), nullptr, 0, 3, 4));
    EXPECT_FLOAT_EQ(job->getProgress(), 0.5f);
    job->abortJob();
    // The return value tells the caller whether to go on. The abort is seen at the next call even
    // though the job never ran.
    EXPECT_FALSE(TimelineBrontalAKBCallback(job.get(), nullptr, 0, 1, 4));
}

// A frame that could not be made ends the run there, failed and named: no later frame reaches the writer,
// and in a movie no earlier picture stands in for it.
TEST_F(ExportJobTimeLineTest, AFrameThatCannotBeMadeEndsTheRunFinishedWithErrorNamingIt)
{
    struct Case
    {
        int type;
        std::set<std::uint64_t> failing;
        // How many frames reach the exporter: those before the lowest failing one, so 3 for {3,
        // 17, 18} and none for {0, 1, 2}.
        std::size_t handedOver;
    };
    for (Case const& c : {Case{ExportFormat::DPX, {3, 17, 18}, 3}, Case{ExportFormat::DPX, {0, 1, 2}, 0},
                          Case{ExportFormat::AppleProRes, {3, 4}, 3}}) {
        SCOPED_TRACE(c.type);
        RecordingExporter* exporter = nullptr;
        auto const job = scripted(c.type, 20, &exporter);
        job->failing = c.failing;
        runJob(*job);
        EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
        // A std::set is sorted, so begin() is the lowest failing frame, the one the message must
        // name even when later failing frames were asked for ahead of time. "scripted" is the text
        // the decode ended with.
        EXPECT_EQ(job->getDescription(),
                  QStringLiteral("frame %1 could not be made: scripted").arg(*c.failing.begin()));
        ASSERT_EQ(exporter->frames.size(), c.handedOver);
        // Index k at place k means the frames arrived in order, from 0, with no gap and no repeat.
        for (std::size_t k = 0; k < exporter->frames.size(); ++k)
            EXPECT_EQ(exporter->frames[k], std::int64_t(k));
        // The writers drop what they hold of the run.
        EXPECT_TRUE(exporter->cancelled.load());
        // Ending early must not leave buffers counted as held: each accepted frame has been given
        // back by its writer thread.
        EXPECT_EQ(job->outstandingBuffers(), 0);
    }
}

// The exporter refuses the first frame it gets, and the code it leaves decides between a normal
// end and an error, and which text the user reads.
TEST_F(ExportJobTimeLineTest, RefusalsEndTheJobByTheirError)
{
    struct Case
    {
        int error;
        BatchJob::JobStatus status;
        // Null means that the text comes from getErrorString() for the code.
        char const* description;
    };
    // Skipping a file is a normal end, not a failure. A refusal that carries no error still ends
    // as one, with a general text naming the frame, because there is no code to explain it.
    for (Case const c : {Case{ZarnImageProcessor::SkippingFile, BatchJob::Finished, nullptr},
                         Case{ZarnImageProcessor::NoError, BatchJob::FinishedWithError,
                              "Error processing image for frame: 0"},
                         Case{ZarnImageProcessor::DiskFull, BatchJob::FinishedWithError, nullptr}}) {
        RecordingExporter* exporter = nullptr;
        auto const job = scripted(ExportFormat::DPX, 5, &exporter);
        exporter->refuseWith = c.error;
        runJob(*job);
        EXPECT_EQ(job->getStatus(), c.status) << c.error;
        QString const expected =
            c.description ? QString::fromLatin1(c.description) : ZarnImageProcessor::getErrorString(c.error);
        EXPECT_EQ(job->getDescription(), expected) << c.error;
        // A skipped file counts as done, so its progress goes to the end although no frame was
        // written.
        if (c.error == ZarnImageProcessor::SkippingFile) {
            EXPECT_FLOAT_EQ(job->getProgress(), 1.0f);
        }
    }
}

TEST_F(ExportJobTimeLineTest, AFrameThatFindsNoMemoryEndsTheJobFinishedWithErrorAndTheProgramGoesOn)
{
    // The stage that throws std::bad_alloc: the request for frame 2, the exporter's process() for
    // frame 2, or postProcessing() after the last frame.
    enum Where
    {
        Decode,
        Writer,
        Finish
    };
    struct Case
    {
        Where where;
        // Frames recorded by the exporter. Not checked for Decode, where it depends on timing how
        // many of the frames before the throw had already been handed over.
        std::size_t written;
    };
    for (Case const c : {Case{Decode, 0}, Case{Writer, 2}, Case{Finish, 5}}) {
        SCOPED_TRACE(int(c.where));
        RecordingExporter* exporter = nullptr;
        auto const job = scripted(ExportFormat::AppleProRes, 5, &exporter);
        if (c.where == Decode)
            job->noMemory = {2};
        // The hook throws before the frame is recorded, which leaves frames 0 and 1 and so the
        // expected count of 2.
        if (c.where == Writer)
            exporter->onFrame = [](MediaFrame const& frame) {
                if (frame.exportFrameIndex == 2)
                    throw std::bad_alloc();
            };
        // All five frames are recorded by then, so only the finishing step is lost, and the job
        // must still end as failed.
        if (c.where == Finish)
            exporter->onPost = [] { throw std::bad_alloc(); };
        runJob(*job);
        // An exception that left the job's thread would terminate the whole program. Reaching this
        // line with a status and a plain message shows that the job caught it.
        EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
        EXPECT_EQ(job->getDescription(), ZarnImageProcessor::getErrorString(ZarnImageProcessor::OutOfMemory));
        if (c.where != Decode) {
            EXPECT_EQ(exporter->frames.size(), c.written);
        }
        if (c.where != Finish) {
            // Its writers were told to stop.
            EXPECT_TRUE(exporter->cancelled.load());
        }
    }
}

// The job waits for an image that gets no result, so the abort itself has to wake it; a job that
// looked at the abort only between frames would hang here.
TEST_F(ExportJobTimeLineTest, AnAbortReachesAJobWaitingForAFrameThatNeverFinishes)
{
    auto const job = scripted(ExportFormat::DPX, 10);
    job->hanging = {2};
    // The job goes through Queued to Running before its thread starts, the same order as in the
    // other tests that start a job by hand.
    job->setStatus(BatchJob::Queued);
    job->setStatus(BatchJob::Running);
    job->start();
    // Three requests mean that frame 2, the hanging one, has been asked for, so the abort comes
    // with that frame outstanding.
    while (job->requested.load() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread aborter([&] { job->abortJob(); });
    aborter.join();
    // The wait is bounded at ten seconds, so a lost wake-up shows as a failed test rather than as
    // a run that does not end.
    ASSERT_TRUE(job->wait(10000));
    EXPECT_EQ(job->getStatus(), BatchJob::Aborted);
}

// Pausing, resuming and aborting race with a running job. The test is for deadlocks and lost
// wake-ups, not for one particular outcome.
TEST_F(ExportJobTimeLineTest, PausesAndAnAbortFromOtherThreadsEndTheJob)
{
    auto const job = scripted(ExportFormat::DPX, 400);
    job->setStatus(BatchJob::Queued);
    job->setStatus(BatchJob::Running);
    job->start();
    // Each pause is followed by its unpause before the loop condition is looked at again, so this
    // thread cannot leave the job paused when it ends.
    std::thread pauser([&] {
        for (int i = 0; i < 200 && job->isRunning(); ++i) {
            job->pause();
            std::this_thread::yield();
            job->unpause();
        }
    });
    std::thread aborter([&] {
        // Also leaves once the job has stopped; otherwise a run that ended before 50 requests
        // would keep this thread spinning.
        while (job->requested.load() < 50 && job->isRunning())
            std::this_thread::yield();
        job->abortJob();
    });
    // Both helpers hold the job by reference and call into it, so they are joined before the
    // outcome is looked at.
    pauser.join();
    aborter.join();
    ASSERT_TRUE(job->wait(20000));
    BatchJob::JobStatus const status = job->getStatus();
    // Either end is right: the run may get through its frames before the abort lands.
    EXPECT_TRUE(status == BatchJob::Aborted || status == BatchJob::Finished) << int(status);
}

// An empty timeline is no error: the job ends as Finished with no frame asked for and without
// cancelling its chain.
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

// A preset is shared with the user's settings, so a size swapped for one rotated clip must not be
// written back into it, or the next export would start from the wrong size.
TEST_F(ExportJobTimeLineTest, TheUsersPresetKeepsItsSizeWhenARotatedClipSwapsIt)
{
    auto clip = boost::make_shared<CatcherTestClip>(QStringLiteral("A002"), QSize(4096, 2160), 3);
    // A quarter turn puts the clip on its side, so together with rotateClip the run needs 1080 x
    // 1920 in place of the preset's 1920 x 1080.
    clip->getFramingSettings()->setRotation(270.0f);
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX, 0, folder("rot"));
    preset->formats.first()->rotateClip = true;
    preset->formats.first()->width = 1920;
    preset->formats.first()->height = 1080;
    // Describes the export of one clip within a timeline. It hands out the same preset object on
    // every call, so a change the job made to it would show in the test's own pointer. The setters
    // drop what they are given.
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
    // Checked on the object the test created, not on a copy, after a run that ended normally.
    EXPECT_EQ(preset->formats.first()->width, 1920);
    EXPECT_EQ(preset->formats.first()->height, 1080);
}

TEST_F(ExportJobTimeLineTest, AGeneratedClipExportsAsDpxFramesThatFfprobeReads)
{
    // Real decoding is used here instead of scripted images, so the SDK and the shared timeline
    // context have to be up before the export.
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    QString const out = folder("dpx") + QLatin1Char('/');
    auto const job = exportGenerated(ExportFormat::DPX, out);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();

    QStringList files;
    // Looks in subfolders too, so the count does not depend on how the export lays out its
    // folders.
    QDirIterator it(out, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The directory iterator promises no order; sorting makes the file probed below the same one
    // in each run.
    files.sort();
    EXPECT_EQ(long(files.size()), generatedFrames());
    // Stops here when nothing was written, since first() on an empty list is not allowed.
    ASSERT_FALSE(files.isEmpty());
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=width,height"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                 files.first()});
    // Also false when ffprobe cannot be started, so a machine without it fails here and not with a
    // confusing comparison further down.
    ASSERT_TRUE(probe.waitForFinished(600000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("256,128"));
}

namespace {

// Builds the exporter data for one codec. The Framerate element is left out when the rate is zero
// or less: dnxData("1274", 24) holds codec and rate, dnxData("1274") only the codec, which the
// export without a rate relies on.
QString dnxData(char const* codec, double frameRate = 0)
{
    QString const rate =
        frameRate > 0 ? QStringLiteral("<Framerate value=\"%1\"/>").arg(frameRate) : QString();
    return QStringLiteral("<AVIDDNX><Codec value=\"%1\"/>%2</AVIDDNX>").arg(QLatin1String(codec), rate);
}

// The first stream of a file as ffprobe reports the entries asked for, comma-separated.
QString probeStream(QString const& path, QString const& entries)
{
    // ffprobe prints the fields in its own order, not in the order asked for, so expected strings
    // must follow ffprobe's. Counting frames makes it decode the whole stream, which fills
    // nb_read_frames.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=") + entries, QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                 path});
    // The error comes back as text instead of an empty string, so a failed comparison in the test
    // shows what ffprobe had to say.
    if (!probe.waitForFinished(600000) || probe.exitCode() != 0)
        return QStringLiteral("(ffprobe failed: %1)").arg(QString::fromUtf8(probe.readAllStandardError()));
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

} // namespace

// Calls createEncoderContext() directly, without a job. The pixel type goes in as a request and
// comes back as what the graph is to deliver, so both it and the returned context are checked for
// each format.
TEST_F(ExportJobTimeLineTest, EncoderContextsFollowTheFormatKindAndSetThePixelTypeTheGraphDelivers)
{
    struct Case
    {
        int kind;
        std::uint32_t proRes;
        char const* dnx;
        int width, height;
        // The kind of the context returned; -1 stands for no context at all.
        int encoderKind;
        int pixelType;
        // Compared only for DNx contexts. It can differ from the codec in the settings: at 1920 x
        // 1080 codec 1272 gives 1238, while 1271 at 3840 x 2160 keeps its number.
        std::uint32_t compressionID;
    };
    // The type every case starts from. A row that expects it again says that the call left the
    // type alone.
    int const asked = ZarnImage::ProResFrame;
    for (Case const c :
         {Case{ExportFormat::DPX, 0, "", 256, 128, -1, asked, 0},
          Case{ExportFormat::AppleProRes, fourCC("apch"), "", 256, 128, 0, ZarnImage::R210, 0},
          Case{ExportFormat::AppleProRes, fourCC("ap4x"), "", 256, 128, 0, ZarnImage::ARGB16Swapped, 0},
          // An unknown codec leaves the type as asked: the exporter refuses the first frame.
          Case{ExportFormat::AppleProRes, fourCC("abcd"), "", 256, 128, 0, asked, 0},
          Case{ExportFormat::AvidDNX, 0, "1272", 1920, 1080, 1, ZarnImage::YUV422I, 1238},
          Case{ExportFormat::AvidDNX, 0, "1271", 3840, 2160, 1, ZarnImage::V210, 1271},
          Case{ExportFormat::AvidDNX, 0, "1270", 1920, 1080, 1, ZarnImage::RGB16I, 1256},
          Case{ExportFormat::AvidDNX, 0, "1269", 1920, 1080, -1, asked, 0}}) {
        ExportFormat format;
        format.formatType = ExportFormat::FormatType(c.kind);
        format.proResCodecType = c.proRes;
        format.exporterData = dnxData(c.dnx);
        int pixelType = asked;
        QString failed;
        // A null context alone does not mean failure: DPX has none and leaves `failed` empty. Only
        // a text in `failed` says that the export cannot go on.
        auto const context =
            ExportJobTimeLine::createEncoderContext(format, c.width, c.height, pixelType, failed);
        std::string const label = std::to_string(c.kind) + " " + c.dnx + " " + std::to_string(c.proRes);
        EXPECT_EQ(context ? int(context->encoderKind) : -1, c.encoderKind) << label;
        EXPECT_EQ(pixelType, c.pixelType) << label;
        // Only a DNx codec that cannot be set up fails the export.
        EXPECT_EQ(!failed.isEmpty(), c.kind == ExportFormat::AvidDNX && !context) << label;
        if (!failed.isEmpty()) {
            EXPECT_EQ(failed, QStringLiteral("the DNx encoder for %1\u00d7%2 frames could not be set up")
                                  .arg(c.width)
                                  .arg(c.height))
                << label;
        }
        // The cast gives null for ProRes contexts and for no context, so those rows skip the
        // check.
        if (auto const dnx =
                boost::dynamic_pointer_cast<ZarnImageProcessing::AvidDNXExportContext>(context)) {
            EXPECT_EQ(dnx->compressionID, c.compressionID) << label;
        }
    }
}

// An encoder that cannot be set up has to be found before decoding starts, so no frame is asked
// for and none reaches the exporter.
TEST_F(ExportJobTimeLineTest, ADnxCodecThatCannotBeSetUpEndsWithAnErrorBeforeAnyFrame)
{
    RecordingExporter* exporter = nullptr;
    auto const job = scripted(ExportFormat::AvidDNX, 5, &exporter);
    // Changed after the job was made and before it runs; the job must read the codec from the
    // preset when it starts.
    job->description()->getPreset()->formats.first()->exporterData = dnxData("1269");
    // scripted() does not go through the catcher, so the output size is set by hand; the error
    // text below names this size.
    job->outputWidth = 1920;
    job->outputHeight = 1080;
    runJob(*job);
    EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
    // It says why, never only that it failed.
    EXPECT_EQ(job->getDescription(),
              QStringLiteral("the DNx encoder for 1920\u00d71080 frames could not be set up"));
    EXPECT_EQ(job->requested.load(), 0);
    EXPECT_TRUE(exporter->frames.empty());
}

// The window's export of a clip whose index gives frame 2 the block of frame 0: the job ends at frame 2,
// named, and the sequence keeps only the frames before it, none of them repeated.
TEST_F(ExportJobTimeLineTest, AFrameWhoseIndexPointsAtAnotherFramesBlockEndsTheJobAtThatFrame)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    QString const out = folder("pointed") + QLatin1Char('/');
    JobsClipOptions options;
    options.frames = 5;
    // The first number is the frame whose index entry is changed, the second the frame whose block
    // it is made to name.
    options.indexPointsAt = {{2, 0}};
    auto const job = exportGenerated(ExportFormat::DPX, out, {}, options);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
    // Only the start is compared, as the reason that follows comes from the decoder.
    EXPECT_TRUE(job->getDescription().startsWith(QStringLiteral("frame 2 could not be made")))
        << job->getDescription().toStdString();
    QStringList files;
    for (QDirIterator it(out, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << QFileInfo(it.next()).fileName();
    files.sort();
    // Frames 0 and 1 are all that remains. Frames 3 and 4 have sound index entries, yet must not
    // be written once frame 2 has failed.
    EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString();
}

// OpenEXR frames are made without the user's grade, which the job does by swapping looks for the
// run. DPX is the counterpart: there the grade must stay on for every frame.
TEST_F(ExportJobTimeLineTest, AnOpenExrExportResetsEachClipsLookBeforeItsFirstFrameAndGivesItBack)
{
    for (int const kind :
         {int(ExportFormat::OpenEXR), int(ExportFormat::ExternalOpenEXR), int(ExportFormat::DPX)}) {
        bool const exr = kind != ExportFormat::DPX;
        ClipptrList clips;
        std::vector<boost::shared_ptr<ClipLookSettings>> looks;
        for (char const* name : {"A001", "A002"}) {
            auto clip = boost::make_shared<GradedClip>(QString::fromLatin1(name), QSize(4096, 2160), 4);
            // Each clip gets a copy of its own, so changing the values below touches neither the
            // base clip's look nor the other clip's.
            clip->look = clip->CatcherTestClip::getLookSettings()->copy();
            clip->look->Contrast().set(0.5f);
            clip->look->GainRed().set(1.5f);
            clip->look->GammaCurve().set(ClipLookTypes::GammaCurveType(1));
            looks.push_back(clip->look);
            clips << clip;
        }
        auto const description = timelineDescription(presetOf(kind, 0, folder("exr")), clips);
        auto const job = boost::make_shared<ScriptedTimelineJob>(description->timeline, description);
        attachRecorder(*job);
        job->setName(QStringLiteral("shot"));
        std::mutex seenMutex;
        std::vector<std::string> wrong;
        // Looks at the clip at the moment its frame is requested, when the look decides how the
        // frame develops. Mistakes are collected and checked after the run.
        job->onRequest = [&](TIMELINE::frame_t const& frame) {
            // Timeline frames 0 to 3 belong to the first clip and 4 to 7 to the second, so the
            // clip is looked up by frame.
            auto const clip = description->timeline->findVideoSlug(frame.frame)->getClip();
            auto const look = clip->getLookSettings();
            // A reset look must have lost all three values set above, so a reset that forgets one
            // of them is caught.
            bool const reset = look->Contrast().get() != 0.5f && look->GainRed().get() != 1.5f &&
                               int(look->GammaCurve().get()) == 0;
            bool const graded = look->Contrast().get() == 0.5f && int(look->GammaCurve().get()) == 1;
            // The OpenEXR kinds count a frame as wrong when its look is not reset, DPX when its
            // grade is gone.
            if (exr ? !reset : !graded) {
                std::lock_guard<std::mutex> lock(seenMutex);
                wrong.push_back(std::to_string(frame.frame));
            }
        };
        runJob(*job);
        EXPECT_EQ(job->getStatus(), BatchJob::Finished) << kind;
        // Two clips of four frames, each asked for once.
        EXPECT_EQ(job->requested.load(), 8) << kind;
        // The second clip's first frames are asked for while the first clip's are still written.
        EXPECT_TRUE(wrong.empty()) << kind << ": frame " << (wrong.empty() ? "" : wrong.front());
        for (int k = 0; k < 2; ++k) {
            auto const look = clips[k]->getLookSettings();
            // Compares addresses: the clip must get back the very look object it had, not an equal
            // copy. The value checks that follow make sure that this object was not changed in
            // place.
            EXPECT_EQ(look, looks[std::size_t(k)]) << kind;
            EXPECT_FLOAT_EQ(look->Contrast().get(), 0.5f) << kind;
            EXPECT_EQ(int(look->GammaCurve().get()), 1) << kind;
        }
    }
}

// Burn-in settings hang on the timeline and change with each frame. With many frames asked for
// ahead, every request must find the text and the rule of its own frame, not those of the frame
// being written.
TEST_F(ExportJobTimeLineTest, ABurnInShowsOnTheFramesItsRuleGivesEachClipOfATimeline)
{
    pellix::test::startSharedTimelineContext();
    // Every frame is asked for before the first is written, as a workstation's pool allows.
    PoolCap const pool(16 * GiB);
    struct Case
    {
        int mode;
        // Timeline frames, not clip frames. The first clip covers 0 to 5 and the second 6 to 11,
        // so two frames at each tail are 4, 5, 10 and 11.
        std::vector<int> shown;
    };
    // Two frames at the head, at both ends, at the tail: of each clip's in-out range.
    for (Case const& c :
         {Case{1, {0, 1, 6, 7}}, Case{2, {0, 1, 4, 5, 6, 7, 10, 11}}, Case{3, {4, 5, 10, 11}}}) {
        SCOPED_TRACE(c.mode);
        auto const first = boost::make_shared<CatcherTestClip>(QStringLiteral("A001"), QSize(4096, 2160), 6);
        auto const second =
            boost::make_shared<CatcherTestClip>(QStringLiteral("A002"), QSize(4096, 2160), 10);
        // Uses 6 of the clip's 10 frames, so its numbering starts at 4 and a rule that counted
        // from the start of the media would show the burn-in on the wrong frames.
        second->setInAndOut(4, 9);
        auto const description =
            timelineDescription(presetOf(ExportFormat::DPX, 0, folder("rule")), {first, second});
        auto const job = boost::make_shared<ScriptedTimelineJob>(description->timeline, description);
        attachRecorder(*job);
        job->setName(QStringLiteral("shot"));
        // The 2 is the number of frames the rule covers at an end of the range.
        job->enableBurnIn(c.mode, 2, 0.1f, 0.0f, Qt::white, Qt::black, 5,
                          QStringLiteral("|clip name| |frame #|"), QString(), QString(), QString());
        std::mutex seenMutex;
        std::map<std::uint64_t, std::pair<std::string, bool>> seen;
        job->onRequest = [&](TIMELINE::frame_t const& frame) {
            auto const settings = description->timeline->getBurnInSettings();
            // In a lambda this leaves only the lambda; a frame without settings is then missing
            // from `seen` and the count below fails.
            ASSERT_TRUE(settings);
            std::lock_guard<std::mutex> lock(seenMutex);
            // Keyed by timeline frame, so `shown` comes out in ascending order whatever the order
            // of the requests.
            seen[frame.frame] = {settings->bottomLeftText,
                                 ZarnImageProcessing::BurnIn_Component::showsOnFrame(*settings)};
        };
        runJob(*job);
        ASSERT_EQ(job->getStatus(), BatchJob::Finished);
        ASSERT_EQ(seen.size(), 12u);
        std::vector<int> shown;
        for (auto const& [frame, state] : seen) {
            // Timeline frame 7 is the second frame of the second clip: 7 - 6 + 4 gives "A002 5".
            std::string const expected =
                frame < 6 ? "A001 " + std::to_string(frame) : "A002 " + std::to_string(frame - 6 + 4);
            EXPECT_EQ(state.first, expected) << "timeline frame " << frame;
            if (state.second)
                shown.push_back(int(frame));
        }
        EXPECT_EQ(shown, c.shown);
    }
}

// The job switches the clip's eyes to suit the 3D mode while it runs. The test checks the state
// seen with every frame and that the user's own choice of eyes and both grades are back
// afterwards.
TEST_F(ExportJobTimeLineTest, StereoClipsExportTheirEyesByModeAndKeepTheUsersEyes)
{
    struct Case
    {
        int mode;
        int kind;
        // The state expected while frames are handed over, in the order `seen` stores it.
        // stereoPair tells the writer that both eyes are delivered; with mode 0 both are enabled
        // and yet it is false.
        bool leftEnabled, rightEnabled, leftActive, stereoPair;
    };
    for (Case const c : {Case{10, ExportFormat::DPX, false, true, false, false},
                         // Left Eye Only shows the left eye for the run, though the right is active.
                         Case{11, ExportFormat::DPX, true, false, true, false},
                         Case{12, ExportFormat::DPX, false, true, false, false},
                         Case{1, ExportFormat::DPX, true, true, true, true},
                         Case{1, ExportFormat::OpenEXR, true, true, true, true},
                         Case{0, ExportFormat::OpenEXR, true, true, false, false}}) {
        std::string const label = std::to_string(c.mode) + " " + std::to_string(c.kind);
        // Each eye has a grade of its own.
        auto const left = boost::make_shared<GradedClip>(QStringLiteral("A001_L"), QSize(4096, 2160), 3);
        auto const right = boost::make_shared<GradedClip>(QStringLiteral("A001_R"), QSize(4096, 2160), 3);
        // Different contrasts and separate look objects make it visible if the job returned one
        // eye's look to the other.
        for (auto const& eye : {left, right}) {
            eye->look = eye->CatcherTestClip::getLookSettings()->copy();
            eye->look->Contrast().set(eye == left ? 0.25f : 0.75f);
        }
        auto const leftLook = left->look, rightLook = right->look;
        auto const stereo = boost::make_shared<TOVA::Clip3d>(left, right, 0);
        // The user's choice before the run. A mode that shows the left eye has to change it and
        // then put it back.
        stereo->setRightActive(true);
        ExportPresetPtr const preset = presetOf(c.kind, 0, folder("3d"));
        // decltype names the field's own type for the cast from the table's number.
        preset->formats.first()->export3dMode = decltype(preset->formats.first()->export3dMode)(c.mode);
        auto const description = timelineDescription(preset, {stereo});
        auto const job = boost::make_shared<ScriptedTimelineJob>(description->timeline, description);
        RecordingExporter* const exporter = attachRecorder(*job);
        job->setName(QStringLiteral("shot"));
        std::vector<std::array<bool, 4>> seen;
        // Sampled when a frame is handed over, so the eyes must keep the mode's setting until the
        // last frame has gone to the writer, not just until it was asked for.
        exporter->onFrame = [&](MediaFrame const& frame) {
            seen.push_back(std::array<bool, 4>{stereo->isLeftEnabled(), stereo->isRightEnabled(),
                                               stereo->isLeftActive(),
                                               frame.settings.outputOptions->stereoPair});
        };
        runJob(*job);
        EXPECT_EQ(job->getStatus(), BatchJob::Finished) << label;
        // Without this check a run that handed over no frame would pass, as the loop below would
        // have nothing to compare.
        ASSERT_EQ(seen.size(), 3u) << label;
        for (auto const& frame : seen)
            EXPECT_EQ(frame, (std::array<bool, 4>{c.leftEnabled, c.rightEnabled, c.leftActive, c.stereoPair}))
                << label;
        // Mode 11 is the telling case: it makes the left eye active and disables the right, and
        // both changes must be undone.
        EXPECT_TRUE(stereo->isRightActive()) << label;
        EXPECT_TRUE(stereo->isLeftEnabled() && stereo->isRightEnabled()) << label;
        EXPECT_EQ(left->look, leftLook) << label;
        EXPECT_EQ(right->look, rightLook) << label;
    }
}

// The codec is named in the format, not in the exporter data, so profile and tag in the finished
// movie show whether encoder and writer took it from the same place.
TEST_F(ExportJobTimeLineTest, AGeneratedClipExportsAsAProResMovieThatFfprobeReads)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    QString const out = folder("prores") + QLatin1Char('/');
    // HQ asked for by the format, with exporter data that names no codec: frames and tag agree.
    auto const job = exportGenerated(ExportFormat::AppleProRes, out, [](ExportFormat& format, auto const&) {
        format.proResCodecType = fourCC("apch");
        format.exporterData = QStringLiteral("<QuickTime><ForceMonoAudioChannels value=\"1\"/></QuickTime>");
    });
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();

    QStringList const movies = filesBelow(out, QStringLiteral("*.mov"));
    ASSERT_EQ(movies.size(), 1) << movies.join(' ').toStdString();
    // The last field counts frames ffprobe could decode, so a dropped or doubled frame changes it
    // even if the movie's header looks right.
    EXPECT_EQ(probeStream(movies.first(),
                          QStringLiteral("codec_name,profile,codec_tag_string,width,height,nb_read_frames")),
              QStringLiteral("prores,HQ,apch,256,128,%1").arg(generatedFrames()));
}

// One export that must succeed and two that must end with an error and leave no MXF file. Each has
// a folder of its own, so files of one are not taken for another's.
TEST_F(ExportJobTimeLineTest, AGeneratedClipExportsAsDnxMediaThatFfprobeReads)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    QString const out = folder("dnx") + QLatin1Char('/');
    auto const job =
        exportGenerated(ExportFormat::AvidDNX, out, [](ExportFormat& format, auto const& timeline) {
            // The rate goes into the exporter data from the timeline, as the format must name one;
            // the last part of this test leaves it out.
            format.exporterData = dnxData("1274", double(timeline.getFrameRate()));
        });
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();

    QStringList media;
    // Not every MXF file has to hold the picture, so only those whose first video stream is DNx
    // are counted.
    for (QString const& file : filesBelow(out, QStringLiteral("*.mxf")))
        if (probeStream(file, QStringLiteral("codec_name")) == QLatin1String("dnxhd"))
            media << file;
    // On failure the message lists every file below the folder, not just the MXF files.
    ASSERT_EQ(media.size(), 1) << filesBelow(out, QStringLiteral("*")).join(' ').toStdString();
    EXPECT_EQ(probeStream(media.first(), QStringLiteral("profile,width,height,nb_read_frames")),
              QStringLiteral("DNXHR LB,256,128,%1").arg(generatedFrames()));

    // A codec the encoder cannot set up ends the export with an error before any media is written.
    QString const refused = folder("dnx-refused") + QLatin1Char('/');
    auto const failed =
        exportGenerated(ExportFormat::AvidDNX, refused, [](ExportFormat& format, auto const& timeline) {
            format.exporterData = dnxData("1269", double(timeline.getFrameRate()));
        });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(filesBelow(refused, QStringLiteral("*.mxf")).isEmpty());

    // Settings that name no rate end it saying so, not only that a frame failed.
    QString const rateless = folder("dnx-rateless") + QLatin1Char('/');
    // The codec is the one that worked above, so the missing rate is the only cause left for the
    // error.
    auto const ended =
        exportGenerated(ExportFormat::AvidDNX, rateless,
                        [](ExportFormat& format, auto const&) { format.exporterData = dnxData("1274"); });
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(ended->getDescription(),
              QStringLiteral("Invalid Setting: the Avid format names no frame rate"));
    EXPECT_TRUE(filesBelow(rateless, QStringLiteral("*.mxf")).isEmpty());
}

namespace {

// Frame `path` as ffmpeg decodes it: 16-bit RGB, rows top to bottom.
QByteArray decodedRgb48(QString const& path)
{
    QProcess decode;
    // rgb48le gives three 16-bit samples per pixel, low byte first: 6 bytes a pixel, or 196608
    // bytes for a 256 x 128 frame.
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("rgb48le"), QStringLiteral("-")});
    // Empty when ffmpeg fails or cannot be started; callers must check the size before reading
    // pixels.
    if (!decode.waitForFinished(600000) || decode.exitCode() != 0)
        return {};
    return decode.readAllStandardOutput();
}

// Pixels of the lower left inside the burn-in box, where the first text goes, that two decoded frames
// show in clearly different shades (the text's soft edges may differ by a code or two).
int lowerLeftChanges(QByteArray const& a, QByteArray const& b, int width, int height)
{
    // Counts pixels, not samples. Both arrays must hold width * height * 6 bytes, as they are read
    // without a check.
    int changed = 0;
    // For a frame 128 rows high this covers rows 104 to 123 and, across, the left half, which
    // leaves out the picture above and the last rows below.
    for (int y = height * 13 / 16; y < height * 31 / 32; ++y)
        for (int x = 0; x < width / 2; ++x)
            for (int c = 0; c < 3; ++c) {
                // Byte offset of one sample: pixel x = 1 in row 0, channel 2, gives ((0 + 1) * 3 +
                // 2) * 2 = 10.
                int const at = ((y * width + x) * 3 + c) * 2;
                auto const value = [at](QByteArray const& rgb) {
                    // Each byte goes through an unsigned type first; a plain char may be signed,
                    // and a byte from 128 up would then spoil the sum.
                    return int(std::uint8_t(rgb[at])) | int(std::uint8_t(rgb[at + 1])) << 8;
                };
                // 8192 is an eighth of the 16-bit range, far more than soft edges or rounding
                // differ by.
                if (std::abs(value(a) - value(b)) > 8192) {
                    ++changed;
                    // One channel is enough; going on would count the same pixel up to three
                    // times.
                    break;
                }
            }
    return changed;
}

} // namespace

// Checks the burnt-in pixels themselves: frames 0 and 1 are decoded and compared where the text
// goes. The fixed-text cases guard the method, since any change there would come from the picture
// and not from the time code.
TEST_F(ExportJobTimeLineTest, DpxAndOpenExrExportsBurnInEachFramesTimecodeAndLeaveTheClipsGrade)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    int const width = 256, height = 128;
    struct Case
    {
        int kind;
        char const* files;
        bool timecode;
    };
    // The time code changes the band from frame to frame; a fixed text under an opaque box leaves it alike.
    for (Case const c :
         {Case{ExportFormat::OpenEXR, "*.exr", true}, Case{ExportFormat::OpenEXR, "*.exr", false},
          Case{ExportFormat::DPX, "*.dpx", true}, Case{ExportFormat::DPX, "*.dpx", false}}) {
        std::string const label = std::string(c.files) + (c.timecode ? " time code" : " fixed text");
        boost::shared_ptr<ClipLookSettings> look;
        // A folder for each case, named after its label: "*.exr time code" becomes
        // ".exr_time_code".
        QString const out =
            folder(QString::fromStdString(label).replace(' ', '_').remove('*')) + QLatin1Char('/');
        auto const job = exportGenerated(c.kind, out, [&](ExportFormat& format, auto const&) {
            // Taken before the export starts, so the address and the contrast set here are what
            // the clip must still have at the end.
            look = generated->getLookSettings();
            look->Contrast().set(0.25f);
            format.burnInEnabled = true;
            format.burnInHeight = 10.0f;
            format.burnInLocation = 0.0f;
            // Full alpha hides the moving picture behind the text; without it the fixed-text cases
            // would see changes too.
            format.boxColor = QColor(0, 0, 0, 255);
            format.textColor = QColor(255, 255, 255, 255);
            format.lowerLeftPattern = c.timecode ? QStringLiteral("|edge timecode|") : QStringLiteral("SHOT");
        });
        ASSERT_TRUE(job) << label;
        ASSERT_TRUE(look) << label;
        EXPECT_EQ(job->getStatus(), BatchJob::Finished) << label << job->getDescription().toStdString();

        EXPECT_EQ(generated->getLookSettings(), look) << label;
        EXPECT_FLOAT_EQ(generated->getLookSettings()->Contrast().get(), 0.25f) << label;
        QStringList const frames = filesBelow(out, QLatin1String(c.files));
        // Asserted because the first two entries are read next.
        ASSERT_EQ(long(frames.size()), generatedFrames()) << label;
        QByteArray const first = decodedRgb48(frames[0]);
        QByteArray const second = decodedRgb48(frames[1]);
        // lowerLeftChanges() reads by offset without checking, so a failed or short decode has to
        // stop here.
        ASSERT_EQ(first.size(), width * height * 6) << label;
        ASSERT_EQ(second.size(), width * height * 6) << label;
        int const changes = lowerLeftChanges(first, second, width, height);
        if (c.timecode) {
            // Only the digits that moved on change between neighbouring frames, so the limit is
            // low.
            EXPECT_GT(changes, 10) << label;
        } else {
            EXPECT_EQ(changes, 0) << label;
        }
    }
}

// Compares the job's own elapsed time with a wall clock around the whole run. Two pauses are
// needed to catch a job that takes off only the first or only the last.
TEST_F(ExportJobTimeLineTest, TwoPausesAreLeftOutOfTheElapsedTime)
{
    using Clock = std::chrono::steady_clock;
    auto const job = scripted(ExportFormat::DPX, 200);
    // A millisecond for each of 200 requests keeps the run from finishing before the second pause
    // is reached.
    job->onRequest = [](TIMELINE::frame_t const&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // Polls until the condition holds or 20 seconds have gone, then asks once more, so the result
    // tells success from a timeout.
    auto const waitFor = [&](auto const& done) {
        for (auto const end = Clock::now() + std::chrono::seconds(20); !done() && Clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    auto const started = Clock::now();
    job->setStatus(BatchJob::Queued);
    job->setStatus(BatchJob::Running);
    job->start();
    // The second pause waits for more than 80 requests, so the job must really have resumed after
    // the first.
    for (int const after : {10, 80}) {
        ASSERT_TRUE(waitFor([&] { return job->requested.load() > after; }));
        job->pause();
        // pause() is only a request; the 300 ms are counted from the moment the job has stopped,
        // or part of them would be working time.
        ASSERT_TRUE(waitFor([&] { return job->getStatus() == BatchJob::Paused; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        job->unpause();
    }
    ASSERT_TRUE(job->wait(20000));
    auto const wall = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    EXPECT_EQ(job->getStatus(), BatchJob::Finished);
    EXPECT_GT(job->getElapsedTime(), 0);
    // The pauses add up to at least 600 ms, with 50 ms allowed for switching. If only one were
    // left out, the elapsed time would be about 300 ms below the wall time and fail.
    EXPECT_LE(job->getElapsedTime(), wall - 550) << "wall " << wall;
}

// The suffix and the number of digits hold for the whole sequence, so both have to be settled
// before the first frame is written.
TEST_F(ExportJobTimeLineTest, ASequenceKeepsOneNameAndPadsItsFrameNumbersToTheLastOnesDigits)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    struct Case
    {
        std::uint64_t frames;
        // A file already in the folder, or null for none. "shot.11.dpx" bears the name of the
        // run's last frame, so a check made frame by frame would notice it only after eleven files
        // had been written.
        char const* stray;
        char const* pattern;
    };
    // A stray file under one of the run's names moves every frame of the run to the first free suffix.
    for (Case const& c : {Case{5, "shot.2.dpx", "shot_S000.%1.dpx"}, Case{12, nullptr, "shot.%1.dpx"},
                          Case{12, "shot.11.dpx", "shot_S000.%1.dpx"}}) {
        SCOPED_TRACE(c.frames);
        // Frame count and stray flag give each case its own folder: names51, names120 and
        // names121.
        QString const out = folder(QStringLiteral("names%1%2").arg(c.frames).arg(c.stray ? 1 : 0)) + '/';
        QStringList expected;
        if (c.stray) {
            QFile stray(out + QLatin1String(c.stray));
            ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
            stray.write("not a frame");
            // The stray file must still be there afterwards under its own name, neither
            // overwritten nor removed.
            expected << QLatin1String(c.stray);
        }
        JobsClipOptions options;
        options.frames = c.frames;
        auto const job = exportGenerated(ExportFormat::DPX, out, {}, options);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
        // Digits of the last frame number, not of the count: 12 frames end at 11 and take two
        // digits, 5 frames end at 4 and take one. Ten frames would end at 9 and still need only
        // one.
        int const digits = int(QString::number(c.frames - 1).size());
        for (std::uint64_t f = 0; f < c.frames; ++f)
            expected << QString::fromLatin1(c.pattern).arg(f, digits, 10, QChar('0'));
        expected.sort();
        // Hidden files are listed as well, so a temporary file left by the run would make the
        // comparison fail.
        QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_EQ(written, expected);
        // Sorted by name, the frames come in frame order.
        written.removeAll(QLatin1String(c.stray ? c.stray : ""));
        // This is what the padding is for: without it "shot.10" would sort between "shot.1" and
        // "shot.2".
        for (int f = 0; f < written.size(); ++f)
            EXPECT_EQ(written.at(f), QString::fromLatin1(c.pattern).arg(f, digits, 10, QChar('0')));
    }
}

// Still files are written under a hidden temporary name first, so a killed run leaves such files
// behind. The next run may remove those of its own clip, but not another clip's, nor one that a
// living writer has locked.
TEST_F(ExportJobTimeLineTest, AStillRunRemovesWhatKilledRunsLeftOfTheClipsFramesAndNothingStillBeingWritten)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    struct Case
    {
        int kind;
        char const* suffix;
        // The part between the final name and the random ending of a temporary file; DPX has one
        // of its own, the other kinds share theirs.
        char const* infix;
    };
    for (Case const& c :
         {Case{ExportFormat::DPX, ".dpx", ".dpx-"}, Case{ExportFormat::OpenEXR, ".exr", ".part-"},
          Case{ExportFormat::TIFF, ".tif", ".part-"}, Case{ExportFormat::JPEG, ".jpg", ".part-"},
          Case{ExportFormat::PSD, ".psd", ".part-"}, Case{ExportFormat::SGI, ".rgb", ".part-"}}) {
        SCOPED_TRACE(c.suffix);
        QString const out = folder(QStringLiteral("stale%1").arg(c.kind)) + '/';
        // Puts a temporary name together: for "shot.1.dpx" and "0a1b2c3d" the DPX case gives
        // ".shot.1.dpx.dpx-0a1b2c3d".
        auto const temporary = [&](char const* target, char const* random) {
            return QStringLiteral(".%1%2%3").arg(QLatin1String(target), QLatin1String(c.infix),
                                                 QLatin1String(random));
        };
        auto const make = [&](QString const& name) {
            QFile file(out + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("partial");
        };
        QString const ext = QLatin1String(c.suffix);
        // A killed run finished the clip's last frame, so this run takes the next "_S" name.
        make(QStringLiteral("shot.3") + ext);
        // Left by killed runs of the clip, under both names, and of another clip.
        make(temporary(qPrintable(QStringLiteral("shot.1") + ext), "0a1b2c3d"));
        make(temporary(qPrintable(QStringLiteral("shot_S000.3") + ext), "9f8e7d6c"));
        // Same folder and same pattern, but another clip's name, so it must survive.
        QString const other = temporary(qPrintable(QStringLiteral("other.1") + ext), "11223344");
        make(other);
        // One another process still writes: it holds its lock.
        QString const held = temporary(qPrintable(QStringLiteral("shot.2") + ext), "55667788");
        make(held);
        // A flock belongs to the open file, not to the process, so this descriptor conflicts with
        // one the export opens itself and can play the other process. O_CLOEXEC keeps programs
        // started meanwhile from inheriting the lock.
        int const lock = ::open(QFile::encodeName(out + held).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        // Must succeed at once; if it did not, the file would count as abandoned and the test
        // would prove nothing.
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        // The lock is held for the whole export and dropped only after it.
        auto const job = exportGenerated(c.kind, out);
        ::close(lock);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
        QStringList const hidden =
            QDir(out).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden, QDir::Name);
        // Two of the four temporary files are gone, the clip's own under both names. The list is
        // sorted by name, so ".other" comes before ".shot".
        EXPECT_EQ(hidden, (QStringList{other, held}));
        EXPECT_EQ(filesBelow(out, QStringLiteral("shot_S000.*") + ext).size(), generatedFrames());
    }
}

namespace {

// YMIN, YAVG and YMAX of a movie's first frame as ffmpeg's signalstats measures them in 8 bits.
std::vector<double> lumaStats(QString const& path)
{
    QProcess measure;
    // Converting to 8-bit yuv422p before measuring puts movies of different bit depth on one
    // scale. metadata=print writes the values to standard output, and the null output discards the
    // picture.
    measure.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                   QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                   QStringLiteral("format=yuv422p,signalstats,metadata=print:file=-"), QStringLiteral("-f"),
                   QStringLiteral("null"), QStringLiteral("-")});
    if (!measure.waitForFinished(600000) || measure.exitCode() != 0)
        return {};
    QString const text = QString::fromUtf8(measure.readAllStandardOutput());
    std::vector<double> values;
    for (char const* key :
         {"lavfi.signalstats.YMIN=", "lavfi.signalstats.YAVG=", "lavfi.signalstats.YMAX="}) {
        // Each value runs from its key to the end of that line; "lavfi.signalstats.YMIN=16" gives
        // 16.
        int const at = int(text.indexOf(QLatin1String(key)));
        // A missing value empties the whole result, so callers see it in the size instead of
        // reading the wrong entry.
        if (at < 0)
            return {};
        values.push_back(text.mid(at + int(std::strlen(key))).section(QLatin1Char('\n'), 0, 0).toDouble());
    }
    return values;
}

} // namespace

// The same picture goes through two encoders fed with different pixel types. Equal levels show
// that neither path mixes up full and video range.
TEST_F(ExportJobTimeLineTest, DnxAndProResExportsOfOneFrameHaveTheSameLumaLevels)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    QString const proResOut = folder(QStringLiteral("levels-prores")) + '/';
    auto const proRes =
        exportGenerated(ExportFormat::AppleProRes, proResOut,
                        [](ExportFormat& format, auto const&) { format.proResCodecType = fourCC("apch"); });
    ASSERT_TRUE(proRes);
    ASSERT_EQ(proRes->getStatus(), BatchJob::Finished) << proRes->getDescription().toStdString();
    QStringList const movies = filesBelow(proResOut, QStringLiteral("*.mov"));
    ASSERT_EQ(movies.size(), 1);
    std::vector<double> const reference = lumaStats(movies.first());
    // Asserted before the entries are read, as lumaStats() returns an empty list on failure.
    ASSERT_EQ(reference.size(), 3u);
    // The chart spans dark to bright, so both ends of the range show.
    EXPECT_LT(reference[0], 40.0);
    EXPECT_GT(reference[2], 150.0);

    // In the encoder test these three codecs each ask the graph for a different pixel type, so
    // each could go wrong in its own conversion.
    for (char const* codec : {"1272", "1271", "1270"}) {
        SCOPED_TRACE(codec);
        QString const out = folder(QStringLiteral("levels-dnx%1").arg(QLatin1String(codec))) + '/';
        auto const dnx =
            exportGenerated(ExportFormat::AvidDNX, out, [codec](ExportFormat& format, auto const& timeline) {
                format.exporterData = dnxData(codec, double(timeline.getFrameRate()));
            });
        ASSERT_TRUE(dnx);
        ASSERT_EQ(dnx->getStatus(), BatchJob::Finished) << dnx->getDescription().toStdString();
        QStringList media;
        for (QString const& file : filesBelow(out, QStringLiteral("*.mxf")))
            if (probeStream(file, QStringLiteral("codec_name")) == QLatin1String("dnxhd"))
                media << file;
        ASSERT_EQ(media.size(), 1);
        std::vector<double> const levels = lumaStats(media.first());
        ASSERT_EQ(levels.size(), 3u);
        // One 8-bit code of tolerance leaves room for compression and rounding. A mix-up of full
        // and video range would move the dark end by about 16 codes.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(levels[std::size_t(k)], reference[std::size_t(k)], 1.0)
                << std::array<char const*, 3>{"YMIN", "YAVG", "YMAX"}[std::size_t(k)];
    }
}

namespace {

// Each frame decodes, develops and encodes before the next is asked for: one frame in flight at a time.
class OneFrameAtATimeJob : public ExportJobTimeLine
{
public:
    using ExportJobTimeLine::ExportJobTimeLine;
    // Stops the thread before this class is gone, since the thread calls the requestFrameList
    // overridden here.
    ~OneFrameAtATimeJob() override { stopThread(); }

protected:
    // Asks for the frame in the usual way, but hands the list back only when its images are done.
    // The job cannot ask for the next frame until then, however many frames ahead it is allowed.
    TOVA::FrameList requestFrameList(TIMELINE::frame_t const& frame) override
    {
        TOVA::FrameList const list = ExportJobTimeLine::requestFrameList(frame);
        for (auto const& entry : list)
            if (entry.image)
                entry.image->waitForAsync(-1);
        return list;
    }
};

// Every packet of the movie's picture and sound in the file's order: stream, times, size and checksum.
QString packetSums(QString const& movie)
{
    QProcess sums;
    // The packets are copied, not encoded again, so the sums cover the bytes in the file. Mapping
    // a picture and a sound stream by number makes ffmpeg fail on a movie that lacks either.
    sums.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", movie, "-map", "0:v:0", "-map", "0:a:0", "-c",
                                          "copy", "-f", "framemd5", "-"});
    if (!sums.waitForFinished(600000) || sums.exitCode() != 0)
        return QStringLiteral("(ffmpeg failed: %1)").arg(QString::fromUtf8(sums.readAllStandardError()));
    // Lines starting with '#' are ffmpeg's header and are left out; what remains is one line for
    // each packet.
    QStringList packets;
    for (QString const& line :
         QString::fromUtf8(sums.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith('#'))
            packets << line;
    return packets.join('\n');
}

} // namespace

// Exports the same clip twice, with several frames in flight and with one, and compares the movies
// packet by packet. The second run is the reference: with one frame at a time, the order cannot go
// wrong.
TEST_F(ExportJobTimeLineTest, FramesEncodedSeveralAtOnceReachTheMovieInOrderWithTheirSoundAsOneAtATime)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    // Sets the pool size, so that the number of frames ahead follows from the encoder slots alone
    // and not from the machine's memory.
    PoolCap const pool(GiB);
    JobsClipOptions clipOptions;
    clipOptions.frames = 30;
    clipOptions.audio = true;
    auto const configure = [](ExportFormat& format, auto const&) { format.proResCodecType = fourCC("apch"); };
    QString const severalOut = folder(QStringLiteral("several")) + '/';
    auto const several = exportGenerated(ExportFormat::AppleProRes, severalOut, configure, clipOptions);
    ASSERT_TRUE(several);
    ASSERT_EQ(several->getStatus(), BatchJob::Finished) << several->getDescription().toStdString();
    // A frame for every encoder slot and the writer, which half of this pool would not give.
    int const encoders = ZarnImageProcessing::ProResEncoderComponent::encoderSlots();
    // At 1 GiB the whole pool allows 7 and its half 3. Four slots thus give 5, one slot gives 3,
    // and ten slots stop at 7.
    EXPECT_EQ(several->framesAheadCount(), std::max<std::uint64_t>(3, std::min(encoders + 1, 7)));

    // The same clip again, one frame at a time, through the chain the catcher makes.
    QString const oneOut = folder(QStringLiteral("one")) + '/';
    // Built by hand because exportJobs() makes its own job, and here the job has to be a
    // OneFrameAtATimeJob. Size, codec and clip are the same as in the first export.
    ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes, 0, oneOut);
    ExportFormatPtr const format = preset->formats.first();
    format->width = 256;
    format->height = 128;
    format->proResCodecType = fourCC("apch");
    auto const description = timelineDescription(preset, {generated});
    description->name = filename(QStringLiteral("shot"), oneOut);
    // Passed by address to both catcher calls below, which may change it. The job must get the
    // value left after both, so it is stored in exportPixelType last.
    auto pixelType = ZarnImage::PixelType(format->pixelType);
    std::string exporterName;
    auto const exporter =
        ExportJobCatcher::makeImageProcessor(format, description->timeline, &pixelType, exporterName, {});
    ASSERT_TRUE(exporter);
    ASSERT_TRUE(ExportJobCatcher::prepareTimeline(description->timeline, preset, &pixelType));
    auto chain = std::make_unique<ZarnImageProcessorList>();
    chain->addImageProcessor(exporter);
    auto const one = boost::make_shared<OneFrameAtATimeJob>(description->timeline, description);
    one->outputWidth = format->width;
    one->outputHeight = format->height;
    one->exportPixelType = int(pixelType);
    one->setExportStack(chain.release());
    one->setName(QStringLiteral("shot"));
    runJob(*one);
    ASSERT_EQ(one->getStatus(), BatchJob::Finished) << one->getDescription().toStdString();

    // Looked up only after both jobs have finished, when the movies are complete.
    QStringList const severalMovies = filesBelow(severalOut, QStringLiteral("*.mov"));
    QStringList const oneMovies = filesBelow(oneOut, QStringLiteral("*.mov"));
    ASSERT_EQ(severalMovies.size(), 1);
    ASSERT_EQ(oneMovies.size(), 1);
    // Lines are joined by line breaks, so more than 30 breaks mean at least 32 packets: the 30
    // pictures and at least two of sound. This also stops two equal ffmpeg errors from passing as
    // equal movies.
    QString const expected = packetSums(oneMovies.first());
    // Every frame and the sound chunks between them.
    ASSERT_GT(expected.count(QStringLiteral("\n")), 30) << expected.toStdString();
    // Equal text means the same packets with the same times, sizes and contents, in the same order
    // in the file.
    EXPECT_EQ(packetSums(severalMovies.first()), expected);
    EXPECT_EQ(probeStream(severalMovies.first(), QStringLiteral("nb_read_frames")), QStringLiteral("30"));
}
