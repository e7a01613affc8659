/*
 * Describes the export of one clip under one file name record; a null clip leaves the list empty
 * instead of adding a null entry.
 */
#include "export/catcher/kinds/ExportClipListDesc.h"

#include "clip/Clip.h"

ExportClipListDesc::ExportClipListDesc(boost::shared_ptr<ExportPreset> preset, FilenamePtr filename,
                                       boost::shared_ptr<TOVA::Clip> clip)
    : mPreset(std::move(preset)), mFilename(std::move(filename))
{
    if (clip)
        mClips.append(std::move(clip));
}

ExportClipListDesc::~ExportClipListDesc() = default;
