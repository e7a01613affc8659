/*
 * Describes the export of a single clip frame and decides where its file goes. Without the prompt
 * flag the name comes from the clip and the folder from the preset; with it, a save dialog opens
 * at a path assembled from both, with the recent paths as a fallback. The record is stored only on
 * success, so a cancelled dialog leaves the previous one in place.
 */
#include "export/jobs/ExportSnapshotJobDescriptionConcrete.h"

#include "clip/Clip.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportPathPrompts.h"
#include "timeline/TimeLine_Core.h"

#include <boost/make_shared.hpp>

using namespace ExportPathPrompts;

ExportSnapshotJobDescriptionConcrete::ExportSnapshotJobDescriptionConcrete(
    boost::shared_ptr<ExportPreset> preset, boost::shared_ptr<TOVA::Clip> clip, std::uint64_t frameNum,
    bool prompt)
    : mPreset(std::move(preset)), mFrameNum(frameNum), mPrompt(prompt), mClip(std::move(clip)),
      mRecentPaths(QStringLiteral("transcode"), QStringLiteral("snapshot"))
{
}

boost::shared_ptr<TIMELINE::TimeLine_Core> ExportSnapshotJobDescriptionConcrete::getTimeline() const
{
    if (!mClip)
        return {};
    return boost::make_shared<TIMELINE::TimeLine_Core>(mClip, true);
}

bool ExportSnapshotJobDescriptionConcrete::promptForFilename()
{
    if (!mClip || !getPreset())
        return false;
    QString const name = mClip->base_name();
    if (!mPrompt) {
        auto record = boost::make_shared<Filename>();
        record->name = name;
        record->folder = mPreset->outputFolder + QLatin1Char('/');
        record->marker = 7;
        setFilename(record);
        return true;
    }
    QString const suffix = getOutputSuffix(mPreset);
    QString folder = mPreset->outputFolder.trimmed();
    int const mode = mPreset->outputFolderSelMode;
    if (mode == 2 && folder.isEmpty())
        folder = recentOrDefault(mPreset, mRecentPaths);
    folder = withSubFolder(folder, *mPreset);
    // Without a sub-folder, folder /out, clip name A001 and suffix .tif open the dialog at
    // /out/A001.tif.
    FilenamePtr record =
        getSaveFilenameFromUser(QStringLiteral("Choose Snapshot Filename"), folder + name + suffix, suffix);
    if (!record)
        return false;
    // Reached only after a confirmed dialog, so cancelling doesn't change the recent path.
    mRecentPaths.setActivePath(record->folder);
    mPreset->fileCreationMode = 1;
    setFilename(record);
    return true;
}
