/*
 * Asks where a timeline export goes and puts the answer in the description's filename record. The
 * plain timeline kind asks for a file name in a save dialog, while the other kinds pass through
 * one of two folder rules: one creates the folder on disk, the other appends the preset's
 * sub-folder. Both folder rules also write the settled folder back to the preset. When the user
 * cancels, the prompts return false and leave the record as it was.
 */
#include "export/jobs/ExportTimelineJobDescriptionConcrete.h"

#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportPathPrompts.h"
#include "timeline/TimeLine_Core.h"

#include <QDir>

using namespace ExportPathPrompts;

ExportTimelineJobDescriptionConcrete::ExportTimelineJobDescriptionConcrete(
    boost::shared_ptr<ExportPreset> preset, boost::shared_ptr<TIMELINE::TimeLine_Core> timeline)
    : mPreset(std::move(preset)), mFilename(new Filename), mTimeline(std::move(timeline)),
      mRecentPaths(QStringLiteral("transcode"), QStringLiteral("timeline"))
{
}

bool ExportTimelineJobDescriptionConcrete::promptForFilename()
{
    if (!mPreset)
        return false;
    int const mode = mPreset->outputFolderSelMode;
    // Outside mode 2 a record that already has a name or a folder is accepted as it stands, so a
    // second call opens no dialog.
    if (mode != 2 && mFilename && (!mFilename->name.isEmpty() || !mFilename->folder.isEmpty()))
        return true;
    QString const name = mTimeline ? mTimeline->getName() : QString();
    QString const suffix = getOutputSuffix(mPreset);
    QString folder = mPreset->outputFolder.trimmed();
    if (mode == 2 || folder.isEmpty())
        folder = recentOrDefault(mPreset, mRecentPaths);
    folder = withSubFolder(folder, *mPreset);
    FilenamePtr record = getSaveFilenameFromUser(mPreset->name + QStringLiteral(": Choose Output Filename"),
                                                 folder + name + suffix, suffix);
    if (!record)
        return false;
    QString recent = record->folder;
    // A folder /out/reel/ is remembered as /out/reel.
    if (recent.endsWith(QLatin1Char('/')))
        recent.chop(1);
    mRecentPaths.setActivePath(recent);
    mPreset->fileCreationMode = 1;
    mFilename = record;
    return true;
}

namespace ExportPathPrompts {

// The folder is created before anything is stored, so a failure leaves recent paths, record and
// preset unchanged. With /out stored and a mode other than 2, no dialog opens, and record and
// preset both end up with /out/.
bool promptForOutputFolder(boost::shared_ptr<ExportPreset> const& preset, RecentPaths& recent,
                           ExportJobDescription::Filename& record)
{
    if (!preset)
        return false;
    QString folder = preset->outputFolder;
    if (preset->outputFolderSelMode == 2 || folder.isEmpty()) {
        folder = askForFolder(preset, recent);
        if (folder.isEmpty())
            return false;
    }
    if (!makeFolder(folder))
        return false;
    recent.setActivePath(folder);
    folder = ensureSlash(folder);
    record.folder = folder;
    preset->outputFolder = folder;
    return true;
}

// The QuickTime-wrappers rule, with the QuickTime and project differences switched in.
static bool promptForFinalFolder(boost::shared_ptr<ExportPreset> const& preset, QString* lastOutputFolder,
                                 RecentPaths* recent, ExportJobDescription::Filename& record)
{
    if (!preset)
        return false;
    int const mode = preset->outputFolderSelMode;
    QString folder = preset->outputFolder.trimmed();
    // A caller with a last folder is asked in mode 0 too; the QuickTime-wrappers kind passes none
    // and takes a stored folder there without a dialog.
    bool const ask = mode == 2 || folder.isEmpty() || (lastOutputFolder && mode == 0);
    if (ask) {
        // recent is dereferenced when lastOutputFolder is null, so a caller must pass at least one
        // of the two.
        folder = lastOutputFolder ? getExistingDirectory(folderTitle(*preset), *lastOutputFolder)
                                  : askForFolder(preset, *recent);
        if (folder.isEmpty())
            return false;
    }
    folder = withSubFolder(folder, *preset);
    // Kept with any sub-folder already appended, so the next dialog opens there.
    if (lastOutputFolder)
        *lastOutputFolder = folder;
    if (recent)
        recent->setActivePath(folder);
    record.folder = folder;
    preset->outputFolder = folder;
    return true;
}

bool promptForLastOutputFolder(boost::shared_ptr<ExportPreset> const& preset, QString& lastOutputFolder,
                               RecentPaths* recent, ExportJobDescription::Filename& record)
{
    // Nothing has been settled yet in this process, so the first dialog opens at the home folder.
    if (lastOutputFolder.isEmpty())
        lastOutputFolder = QDir::homePath();
    return promptForFinalFolder(preset, &lastOutputFolder, recent, record);
}

} // namespace ExportPathPrompts

bool ExportK7QTimelineJobDescriptionConcrete::promptForFilename()
{
    return promptForOutputFolder(mPreset, mRecentPaths, record());
}

bool ExportOS2EncodeTimelineJobDescriptionConcrete::promptForFilename()
{
    return promptForOutputFolder(mPreset, mRecentPaths, record());
}

bool ExportBWFTimelineJobDescriptionConcrete::promptForFilename()
{
    return promptForOutputFolder(mPreset, mRecentPaths, record());
}

bool ExportQTWrappersTimelineJobDescriptionConcrete::promptForFilename()
{
    return promptForFinalFolder(mPreset, nullptr, &mRecentPaths, record());
}

bool ExportQuicktimeTimelineJobDescriptionConcrete::promptForFilename()
{
    // Shared by the QuickTime timeline exports; the project export keeps its own.
    static QString lastOutputFolder;
    return promptForLastOutputFolder(mPreset, lastOutputFolder, &mRecentPaths, record());
}
