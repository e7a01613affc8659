#pragma once

#include "core/RecentPaths.h"
#include "export/jobs/ExportJobDescription.h"

#include <QMap>

// Several clips with one preset, each clip (or each eye of a stereo clip) with its own output name.
class ExportClipListJobDescriptionConcrete : public ExportClipListJobDescription
{
public:
    ExportClipListJobDescriptionConcrete(boost::shared_ptr<ExportPreset> preset,
                                         QList<boost::shared_ptr<TOVA::Clip>> const& clips);

    boost::shared_ptr<ExportPreset> getPreset() const override { return mPreset; }
    bool promptForFilename() override;
    bool promptForFilename(boost::shared_ptr<TOVA::Clip> clip, QString const& title) override;
    QString promptForFolder() override;
    // Found only with a reference that shares ownership with the one the record was stored under.
    FilenamePtr getFilename(boost::shared_ptr<TOVA::Clip> clip) const override
    {
        return mFilenames.value(clip);
    }
    QList<boost::shared_ptr<TOVA::Clip>> getClipList() const override { return mClipList; }
    void setClipList(QList<boost::shared_ptr<TOVA::Clip>> clips) override { mClipList = std::move(clips); }

private:
    boost::shared_ptr<ExportPreset> mPreset;
    QMap<boost::shared_ptr<TOVA::Clip>, FilenamePtr> mFilenames;
    QList<boost::shared_ptr<TOVA::Clip>> mClipList;
    RecentPaths mRecentPaths;
};
