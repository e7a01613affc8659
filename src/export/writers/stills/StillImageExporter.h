#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include <QString>

class QRunnable;
class QThreadPool;

#include <atomic>
#include <cstdint>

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
    char const* logName() const { return mLogName; }

    // Takes the run's output patterns.
    bool preProcessing(SettingsGroup& group) override;
    // Called on a writer thread once the frame's file is written or has failed.
    void finishFrame(std::int64_t exportFrameIndex, QString const& path, ProcessingError error,
                     bool reportBuffer);

protected:
    explicit StillImageExporter(char const* logName);

    // The file of one frame; Fail sets Invalid output path.
    FramePath framePath(MediaFrame const& frame, std::int64_t nameFrame, QString& path);
    void logFrameWithoutImage(std::int64_t exportFrameIndex, QString const& path) const;
    // Offers the task until the pool takes it, sleeping between offers: the job waits for a free writer.
    static void startWhenFree(QThreadPool& pool, QRunnable* task, int sleepMicroseconds);

    QString mOutputFolder;
    QString mOutputName;

private:
    char const* mLogName;
    std::atomic<int> mFramesFailed{0};
};
