#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include "export/writers/stills/StillWriterPool.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <thread>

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
    // after one that failed: those written meanwhile are removed, and never reported written.
    void finishFrame(std::int64_t exportFrameIndex, QString const& path, ProcessingError error,
                     bool reportBuffer);
    // A stopped run's frames go: a re-run writes the sequence again under the same names.
    void discardWrittenFiles() override;

protected:
    explicit StillImageExporter(char const* logName);

    // The infix of the temporary files this kind writes its frames to (MediaHelpers::createFileBeside).
    virtual QString temporaryInfix() const;
    // The file of one frame; Fail sets Invalid output path, and comes for every frame after a failed one. At
    // the run's first frame the temporaries that killed runs left of the clip's names in the folder go,
    // whatever "_S" suffix either run took.
    FramePath framePath(MediaFrame const& frame, std::int64_t nameFrame, QString& path);
    void logFrameWithoutImage(std::int64_t exportFrameIndex, QString const& path) const;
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
    QMutex mFramesMutex;
    // The frames named and not yet reported to the job, and the first that failed: a frame is reported
    // written once every frame before it is, so that none reported is removed after.
    std::map<std::int64_t, Frame> mFrames;
    std::int64_t mFirstFailed = std::numeric_limits<std::int64_t>::max();
    // Every file the run wrote and kept.
    QStringList mWritten;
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
