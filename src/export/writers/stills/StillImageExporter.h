#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include "export/writers/stills/StillWriterPool.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <vector>

class QRunnable;

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

// What the still-file exporters share: the output patterns of the run, the name of each frame's file,
// and the report of a written or failed frame to the job, which comes after the write.
class StillImageExporter : public ZarnImageProcessor
{
public:
    enum class FramePath
    {
        Write,
        Skip,
        Fail
    };

    // Frames that failed in this run; post-processing fails when there are any.
    bool anyFrameFailed() const { return mFramesFailed.load() > 0; }
    bool reportsFramesWritten() const override { return true; }
    char const* logName() const { return mLogName; }

    // Takes the run's output patterns.
    bool preProcessing(SettingsGroup& group) override;
    // Called once the writers are done: the run's names are let go.
    bool postProcessing(SettingsGroup& group) override;
    // Called on a writer thread once the frame's file is written or has failed. A sequence keeps no frame
    // after one that failed: those written meanwhile are removed, and never reported written. The run ends
    // at its lowest failed frame, whichever writer failed first: the job hears of a failure once every
    // frame before the lowest is written, and the last error is that frame's.
    void finishFrame(std::int64_t exportFrameIndex, QString const& path, ProcessingError error,
                     bool reportBuffer);
    // What the frame's error does not say, given before its finishFrame; it names the run's end when the
    // frame is the lowest that failed.
    void setFrameErrorReason(std::int64_t exportFrameIndex, QString const& reason);
    // Called as a frame's write would begin: true when the run was stopped, and then no file is made and
    // the frame is reported neither written nor failed, so the run still ends as stopped. A run ending at
    // a failed frame still writes the frames before it.
    bool dropFrameOfStoppedRun(std::int64_t exportFrameIndex, bool reportBuffer);

protected:
    explicit StillImageExporter(char const* logName);

    // The infix of the temporary files this kind writes its frames to (MediaHelpers::createFileBeside).
    virtual QString temporaryInfix() const;
    // The file of one frame; Fail sets Invalid output path, and comes for every frame after a failed one. At
    // the run's first frame the temporaries that killed runs left of the clip's names in the folder go,
    // whatever "_S" suffix either run took.
    FramePath framePath(MediaFrame const& frame, std::int64_t nameFrame, QString& path);
    // A named frame that no writer takes, as it has no image.
    void refuseFrameWithoutImage(std::int64_t exportFrameIndex, QString const& path);
    // Returns once the job has been told of the failure, every frame before the lowest failed one being
    // written, or once the run is cancelled.
    void waitUntilFailureReported();
    QString mOutputFolder;
    QString mOutputName;

private:
    void removeStaleTemporaries(SettingsGroup const& group, std::int64_t nameFrame, QString const& path);

    char const* mLogName;
    std::atomic<int> mFramesFailed{0};
    struct Frame
    {
        QString path;
        bool written = false;
    };
    // Reports the failure once no frame before the lowest failed one is outstanding; under mFramesMutex.
    void reportFailureWhenSettled(ExportJob* job);

    QMutex mFramesMutex;
    QWaitCondition mFailureReported;
    // The frames named and not yet reported to the job, and the first that failed: a frame is reported
    // written once every frame before it is, so that none reported is removed after.
    std::map<std::int64_t, Frame> mFrames;
    std::int64_t mFirstFailed = std::numeric_limits<std::int64_t>::max();
    // The failed frames not yet reported, held back while a frame before the lowest is still outstanding.
    std::vector<std::int64_t> mFailuresHeld;
    bool mFailureTold = false;
    // The reasons writers gave for frames that failed.
    std::map<std::int64_t, QString> mFrameReasons;
    bool mStaleRemoved = false;
};

// A still exporter whose writer tasks run on a pool of its own, at most "MaxWriters" at once; the job's
// thread waits for a free writer, and post-processing for every task. A frame whose writer cannot start
// fails the run, saying so.
class PooledStillExporter : public StillImageExporter
{
public:
    ~PooledStillExporter() override;

    bool preProcessing(SettingsGroup& group) override;
    bool postProcessing(SettingsGroup& group) override;
    // Returns once the writes under way are done; the job may go after it.
    void cancel() override;
    void finishHandedFrames() override { mWriters.waitForDone(); }
    int maxWriters() const { return mMaxWriters; }

    // The body of one writer task: counts the writes in progress, logs, writes, then reports the frame.
    static void runWriterTask(char const* logName, StillImageExporter* exporter, std::atomic<int>& writes,
                              std::int64_t frameIndex, bool hasImage, QString const& path, bool reportBuffer,
                              std::function<ProcessingError()> const& write);

protected:
    explicit PooledStillExporter(char const* logName);
    // Each kind waits in its own destructor, before its members go.
    void waitForWriters() { mWriters.waitForDone(); }

    // Names the frame's file and hands the task made for it to the pool; a frame without image is refused
    // here when `refuseWithoutImage`, else its task reports it.
    bool queueFrame(MediaFrame const& frame, std::int64_t nameFrame, bool refuseWithoutImage,
                    std::function<QRunnable*(QString const&)> const& makeTask);

    int mMaxWriters = 10;

private:
    StillWriterPool mWriters;
};

// Waits until the writers have taken every queued frame, then lets them finish the frames they hold; when
// `restart` they start again for the next run.
template <typename Queue> void finishQueuedWrites(Queue& queue, bool restart)
{
    while (queue.queuedJobs() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    queue.endAndWait();
    if (restart)
        queue.start();
}

// A cancel: the queued frames are dropped unwritten and the writers finish the frames they hold. The
// writers start again with the next frame handed over.
template <typename Queue> void dropQueuedWrites(Queue& queue)
{
    queue.takeQueuedJobs();
    queue.endAndWait();
}
