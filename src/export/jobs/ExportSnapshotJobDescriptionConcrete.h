#pragma once

#include "core/RecentPaths.h"
#include "export/jobs/ExportJobDescription.h"

// One frame of a clip as a still, a raw trim or a still for another application.
class ExportSnapshotJobDescriptionConcrete : public ExportSnapshotJobDescription
{
public:
    ExportSnapshotJobDescriptionConcrete(boost::shared_ptr<ExportPreset> preset,
                                         boost::shared_ptr<TOVA::Clip> clip, std::uint64_t frameNum,
                                         bool prompt);

    boost::shared_ptr<ExportPreset> getPreset() const override { return mPreset; }
    bool promptForFilename() override;
    // Empty until a prompt or setFilename gives one.
    FilenamePtr getFilename() const override { return mFilename; }
    void setFilename(FilenamePtr filename) override { mFilename = std::move(filename); }
    // A new one-clip timeline at every call.
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeline() const override;
    void setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core>) override {}
    boost::shared_ptr<TOVA::Clip> getClip() const override { return mClip; }
    std::uint64_t getFrameNum() const override { return mFrameNum; }
    bool getPromptFlag() const { return mPrompt; }

private:
    boost::shared_ptr<ExportPreset> mPreset;
    std::uint64_t mFrameNum;
    bool mPrompt;
    boost::shared_ptr<TOVA::Clip> mClip;
    FilenamePtr mFilename;
    RecentPaths mRecentPaths;
};
