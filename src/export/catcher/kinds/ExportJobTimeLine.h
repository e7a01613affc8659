#pragma once

#include "export/catcher/kinds/PendingExportJob.h"
#include "export/jobs/ExportJobDescription.h"

#include <QStringList>

#include <array>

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
    bool cropEnabled() const { return mCropEnabled; }
    // Origin x and y, source x and y, crop x and y.
    std::array<std::uint64_t, 6> crop() const
    {
        return {mCropOriginX, mCropOriginY, mCropSourceResX, mCropSourceResY, mCropX, mCropY};
    }
    float burnInHeight() const { return mBurnInHeight; }
    float burnInLocation() const { return mBurnInLocation; }
    DrawTextOnFrames burnInOnFrames() const { return mBurnInOnFrames; }
    std::uint64_t burnInOnFramesCount() const { return mBurnInOnFramesCount; }
    DrawTextFont burnInFont() const { return mBurnInFont; }
    QColor burnInTextColor() const { return mBurnInTextColor; }
    QColor burnInBoxColor() const { return mBurnInBoxColor; }
    // Lower left, upper left, lower right, upper right.
    QStringList burnInTexts() const
    {
        return {mLowerLeftText, mUpperLeftText, mLowerRightText, mUpperRightText};
    }

    // Set by the catcher after construction.
    int outputWidth = -1;
    int outputHeight = -1;
    int exportPixelType = 0;

private:
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    boost::shared_ptr<ExportTimelineJobDescription> mDescription;
};
