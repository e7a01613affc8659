#pragma once

#include "export/jobs/ExportJob.h"

#include <QElapsedTimer>

#include <atomic>

class ExportPreset;
namespace TOVA {
class Clip;
}

// What the jobs over one frame of a clip share: the clip, preset and frame, a run that never pauses,
// and the time it took.
class ClipFrameJob : public ExportJob
{
public:
    ClipFrameJob(boost::shared_ptr<TOVA::Clip> const& clip, boost::shared_ptr<ExportPreset> const& preset,
                 unsigned long frame)
        : mClip(clip), mPreset(preset), mFrame(frame)
    {
    }

    // Never pausable: a pause shows as running.
    void setStatus(JobStatus status) override { ExportJob::setStatus(status == Paused ? Running : status); }
    int getElapsedTime() const override { return mElapsed.load(); }

    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    unsigned long frame() const { return mFrame; }

protected:
    // Sets the end status, lets the clip go and frees the chain.
    void finish(JobStatus status)
    {
        setStatus(status);
        mClip.reset();
        exportClipFinished();
    }

    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
    unsigned long const mFrame;
    std::atomic<int> mElapsed{0};
    QElapsedTimer mTimer;
};
