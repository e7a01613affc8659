#pragma once

#include "export/catcher/kinds/PendingExportJob.h"

#include <cstdint>

class ExportPreset;
namespace TOVA {
class Clip;
}

// Writes one frame of a clip as a still through the advanced debayer.
class ExportJobBrontalAKB : public PendingExportJob
{
public:
    ExportJobBrontalAKB(boost::shared_ptr<TOVA::Clip> const& clip, boost::shared_ptr<ExportPreset> const& preset,
       unsigned long frame)
        : PendingExportJob("ExportJobBrontalAKB"), mClip(clip), mPreset(preset), mFrame(frame)
    {
    }
    ~ExportJobBrontalAKB() override { stopThread(); }

    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    unsigned long frame() const { return mFrame; }

private:
    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
    unsigned long mFrame;
};
