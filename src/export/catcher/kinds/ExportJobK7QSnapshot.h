#pragma once

#include "export/catcher/kinds/PendingExportJob.h"

#include <cstdint>

class ExportPreset;
namespace TOVA {
class Clip;
}

// Writes one frame of a clip as a raw clip of its own.
class ExportJobK7QSnapshot : public PendingExportJob
{
public:
    ExportJobK7QSnapshot(boost::shared_ptr<TOVA::Clip> const& clip, boost::shared_ptr<ExportPreset> const& preset,
       unsigned long frame)
        : PendingExportJob("ExportJobK7QSnapshot"), mClip(clip), mPreset(preset), mFrame(frame)
    {
    }
    ~ExportJobK7QSnapshot() override { stopThread(); }

    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    unsigned long frame() const { return mFrame; }

private:
    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
    unsigned long mFrame;
};
