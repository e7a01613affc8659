#pragma once

#include "core/Logger.h"
#include "export/jobs/ExportJob.h"

class ExportPreset;
namespace TOVA {
class Clip;
}

// What the job kinds not built yet share: they keep what the catcher gives them, and a run ends with an
// error instead of claiming output it did not write.
class PendingExportJob : public ExportJob
{
public:
    explicit PendingExportJob(char const* kind) : mKind(kind) {}

    bool startJob() override
    {
        Logger::Instance().log(1, "%s: this job kind is not available yet", mKind);
        setStatus(Error);
        return false;
    }

private:
    char const* mKind;
};

// The still kinds of one frame of a clip.
class PendingFrameJob : public PendingExportJob
{
public:
    PendingFrameJob(char const* kind, boost::shared_ptr<TOVA::Clip> const& clip,
                    boost::shared_ptr<ExportPreset> const& preset, unsigned long frame)
        : PendingExportJob(kind), mClip(clip), mPreset(preset), mFrame(frame)
    {
    }

    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    unsigned long frame() const { return mFrame; }

private:
    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
    unsigned long mFrame;
};
