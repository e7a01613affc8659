#pragma once

#include "export/jobs/ExportJobDescription.h"

// The description of a timeline export of one clip that a job starts itself: it never prompts, keeps its
// file name record, and names the timeline's first clip so frames keep their source numbers.
class ExportClipDesc : public ExportClipJobDescription
{
public:
    ExportClipDesc(boost::shared_ptr<ExportPreset> preset, FilenamePtr filename,
                   boost::shared_ptr<TIMELINE::TimeLine_Core> timeline);
    ~ExportClipDesc() override;

    boost::shared_ptr<ExportPreset> getPreset() const override { return mPreset; }
    bool promptForFilename() override { return true; }
    FilenamePtr getFilename() const override { return mFilename; }
    void setFilename(FilenamePtr) override {}
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeline() const override { return mTimeline; }
    void setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline) override
    {
        mTimeline = std::move(timeline);
    }
    boost::shared_ptr<TOVA::Clip> getClip() const override;

private:
    boost::shared_ptr<ExportPreset> mPreset;
    FilenamePtr mFilename;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
};
