/*
 * Holds a project export request: the preset pointer and clip list are set at construction, while
 * the filename record starts empty and gets its folder from promptForFilename, or is replaced
 * through setFilename.
 */
#pragma once

#include "export/jobs/ExportJobDescription.h"

// The top-level items of a project, exported into one folder.
class ExportProjectJobDescriptionConcrete : public ExportProjectJobDescription
{
public:
    ExportProjectJobDescriptionConcrete(boost::shared_ptr<ExportPreset> preset,
                                        QList<boost::shared_ptr<TOVA::LazyClip>> clips);

    boost::shared_ptr<ExportPreset> getPreset() const override { return mPreset; }
    bool promptForFilename() override;
    FilenamePtr getFilename() const override { return mFilename; }
    void setFilename(FilenamePtr filename) override { mFilename = std::move(filename); }
    QList<boost::shared_ptr<TOVA::LazyClip>> getClips() const override { return mClips; }

private:
    boost::shared_ptr<ExportPreset> mPreset;
    QList<boost::shared_ptr<TOVA::LazyClip>> mClips;
    // Non-null after construction, but setFilename can store null; the prompt then makes a new
    // record.
    FilenamePtr mFilename;
};
