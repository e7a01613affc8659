#pragma once

#include "export/catcher/kinds/PendingExportJob.h"
#include "export/jobs/ExportJobDescription.h"

namespace TIMELINE {
class TimeLine_Core;
}

// Renders a timeline through its exporter chain.
class ExportJobTimeLine : public PendingExportJob
{
public:
    ExportJobTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                      boost::shared_ptr<ExportTimelineJobDescription> description)
        : PendingExportJob("ExportJobTimeLine"), mTimeline(timeline), mDescription(std::move(description))
    {
    }
    ~ExportJobTimeLine() override { stopThread(); }

    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline() const { return mTimeline; }
    boost::shared_ptr<ExportTimelineJobDescription> description() const { return mDescription; }
    ZarnImage::FitType fitType() const { return mFitType; }

    // Set by the catcher after construction.
    int outputWidth = -1;
    int outputHeight = -1;
    int exportPixelType = 0;

private:
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    boost::shared_ptr<ExportTimelineJobDescription> mDescription;
};
