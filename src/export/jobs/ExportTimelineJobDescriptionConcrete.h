#pragma once
// The timeline export requests: a file name for the plain timeline kind, an output folder for the others.

#include "core/RecentPaths.h"
#include "export/jobs/ExportJobDescription.h"

class ExportTimelineJobDescriptionConcrete : public ExportTimelineJobDescription
{
public:
    ExportTimelineJobDescriptionConcrete(boost::shared_ptr<ExportPreset> preset,
                                         boost::shared_ptr<TIMELINE::TimeLine_Core> timeline);

    boost::shared_ptr<ExportPreset> getPreset() const override { return mPreset; }
    bool promptForFilename() override;
    FilenamePtr getFilename() const override { return mFilename; }
    void setFilename(FilenamePtr filename) override { mFilename = std::move(filename); }
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeline() const override { return mTimeline; }
    void setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline) override
    {
        mTimeline = std::move(timeline);
    }

private:
    boost::shared_ptr<ExportPreset> mPreset;
    FilenamePtr mFilename;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    RecentPaths mRecentPaths;
};

// What the folder-naming timeline kinds hold; each kind has its own prompt rule.
template <typename Interface> class ExportFolderTimelineJobDescriptionBase : public Interface
{
public:
    using FilenamePtr = ExportJobDescription::FilenamePtr;

    ExportFolderTimelineJobDescriptionBase(boost::shared_ptr<ExportPreset> preset,
                                           boost::shared_ptr<TIMELINE::TimeLine_Core> timeline)
        : mPreset(std::move(preset)), mFilename(new ExportJobDescription::Filename),
          mTimeline(std::move(timeline)),
          mRecentPaths(QStringLiteral("transcode"), QStringLiteral("timeline"))
    {
    }

    boost::shared_ptr<ExportPreset> getPreset() const override { return mPreset; }
    FilenamePtr getFilename() const override { return mFilename; }
    void setFilename(FilenamePtr filename) override { mFilename = std::move(filename); }
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeline() const override { return mTimeline; }

protected:
    // A record replaced by an empty one is made anew, so a prompt always has one to fill.
    ExportJobDescription::Filename& record()
    {
        if (!mFilename)
            mFilename.reset(new ExportJobDescription::Filename);
        return *mFilename;
    }

    boost::shared_ptr<ExportPreset> mPreset;
    FilenamePtr mFilename;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    RecentPaths mRecentPaths;
};

class ExportK7QTimelineJobDescriptionConcrete
    : public ExportFolderTimelineJobDescriptionBase<ExportK7QTimelineJobDescription>
{
public:
    using ExportFolderTimelineJobDescriptionBase::ExportFolderTimelineJobDescriptionBase;
    bool promptForFilename() override;
};

class ExportOS2EncodeTimelineJobDescriptionConcrete
    : public ExportFolderTimelineJobDescriptionBase<ExportOS2EncodeTimelineJobDescription>
{
public:
    using ExportFolderTimelineJobDescriptionBase::ExportFolderTimelineJobDescriptionBase;
    bool promptForFilename() override;
};

class ExportBWFTimelineJobDescriptionConcrete
    : public ExportFolderTimelineJobDescriptionBase<ExportBWFTimelineJobDescription>
{
public:
    using ExportFolderTimelineJobDescriptionBase::ExportFolderTimelineJobDescriptionBase;
    bool promptForFilename() override;
};

class ExportQTWrappersTimelineJobDescriptionConcrete
    : public ExportFolderTimelineJobDescriptionBase<ExportQTWrappersTimelineJobDescription>
{
public:
    using ExportFolderTimelineJobDescriptionBase::ExportFolderTimelineJobDescriptionBase;
    bool promptForFilename() override;
};

class ExportQuicktimeTimelineJobDescriptionConcrete
    : public ExportFolderTimelineJobDescriptionBase<ExportQuicktimeTimelineJobDescription>
{
public:
    using ExportFolderTimelineJobDescriptionBase::ExportFolderTimelineJobDescriptionBase;
    bool promptForFilename() override;
};

namespace ExportPathPrompts {
// The folder prompt of the raw-trim, encode and BWF timeline kinds: the stored folder, or the user's.
bool promptForOutputFolder(boost::shared_ptr<ExportPreset> const& preset, RecentPaths& recent,
                           ExportJobDescription::Filename& record);
// The folder prompt of the QuickTime and project kinds, which open at the kind's last folder.
bool promptForLastOutputFolder(boost::shared_ptr<ExportPreset> const& preset, QString& lastOutputFolder,
                               RecentPaths* recent, ExportJobDescription::Filename& record);
} // namespace ExportPathPrompts
