/*
 * Settles one output folder for a project export by handing the preset and the filename record to
 * the shared folder prompt.
 */
#include "export/jobs/ExportProjectJobDescriptionConcrete.h"

#include "export/jobs/ExportTimelineJobDescriptionConcrete.h"

ExportProjectJobDescriptionConcrete::ExportProjectJobDescriptionConcrete(
    boost::shared_ptr<ExportPreset> preset, QList<boost::shared_ptr<TOVA::LazyClip>> clips)
    : mPreset(std::move(preset)), mClips(std::move(clips)), mFilename(new Filename)
{
}

bool ExportProjectJobDescriptionConcrete::promptForFilename()
{
    // Static, so the next project export's dialog opens at the folder this one settled.
    static QString lastOutputFolder;
    if (!mFilename)
        mFilename.reset(new Filename);
    return ExportPathPrompts::promptForLastOutputFolder(mPreset, lastOutputFolder, nullptr, *mFilename);
}
