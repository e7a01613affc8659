/*
 * Holds the preset, file name record and timeline it is given, and looks the clip up in the
 * timeline on every call, so a replaced timeline changes the answer.
 */
#include "export/catcher/kinds/ExportClipDesc.h"

#include "timeline/TimeLine_Core.h"

ExportClipDesc::ExportClipDesc(boost::shared_ptr<ExportPreset> preset, FilenamePtr filename,
                               boost::shared_ptr<TIMELINE::TimeLine_Core> timeline)
    : mPreset(std::move(preset)), mFilename(std::move(filename)), mTimeline(std::move(timeline))
{
}

ExportClipDesc::~ExportClipDesc() = default;

boost::shared_ptr<TOVA::Clip> ExportClipDesc::getClip() const
{
    return mTimeline ? mTimeline->getFirstClip() : boost::shared_ptr<TOVA::Clip>();
}
