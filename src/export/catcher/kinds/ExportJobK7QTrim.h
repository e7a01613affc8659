#pragma once

#include "export/catcher/kinds/PendingExportJob.h"

class ExportPreset;
namespace TOVA {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
}

// Copies the frames between the in and out points of a timeline or a clip into new raw clips.
class ExportJobK7QTrim : public PendingExportJob
{
public:
    ExportJobK7QTrim(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                     boost::shared_ptr<ExportPreset> const& preset)
        : PendingExportJob("ExportJobK7QTrim"), mTimeline(timeline), mPreset(preset)
    {
    }
    ExportJobK7QTrim(boost::shared_ptr<TOVA::Clip> const& clip, boost::shared_ptr<ExportPreset> const& preset)
        : PendingExportJob("ExportJobK7QTrim"), mClip(clip), mPreset(preset)
    {
    }
    ~ExportJobK7QTrim() override { stopThread(); }

    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline() const { return mTimeline; }
    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }

private:
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
};
