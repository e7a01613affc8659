#pragma once

#include "export/jobs/ExportJobDescription.h"

// The description of one clip's export, for the kinds the catcher makes a job of per clip (a BWF preset's
// sound), that a program exporting without a window starts itself: it never prompts and names the clip's
// output by the record it was given.
class ExportClipListDesc : public ExportClipListJobDescription
{
public:
    ExportClipListDesc(boost::shared_ptr<ExportPreset> preset, FilenamePtr filename,
                       boost::shared_ptr<TOVA::Clip> clip);
    ~ExportClipListDesc() override;

    boost::shared_ptr<ExportPreset> getPreset() const override { return mPreset; }
    bool promptForFilename() override { return true; }
    bool promptForFilename(boost::shared_ptr<TOVA::Clip>, QString const&) override { return true; }
    QString promptForFolder() override { return mFilename ? mFilename->folder : QString(); }
    // Every clip of the list, marked frames and stills taken from it too, goes under the one name.
    FilenamePtr getFilename(boost::shared_ptr<TOVA::Clip>) const override { return mFilename; }
    QList<boost::shared_ptr<TOVA::Clip>> getClipList() const override { return mClips; }
    void setClipList(QList<boost::shared_ptr<TOVA::Clip>> clips) override { mClips = std::move(clips); }

private:
    boost::shared_ptr<ExportPreset> mPreset;
    FilenamePtr mFilename;
    QList<boost::shared_ptr<TOVA::Clip>> mClips;
};
