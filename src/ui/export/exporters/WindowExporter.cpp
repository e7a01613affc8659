/*
 * Holds the steps that the window exporters share on the way from a request to a job. Requests and
 * jobs travel over string-based Qt connections, which are matched at run time. connectCommon has
 * to run before a request arrives, because applyHandles uses the settings it stores.
 */
#include "ui/export/exporters/WindowExporter.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "export/jobs/TranscodeHelpers.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDir>
#include <QFileInfo>

void WindowExporter::connectCommon(ZarnTovaPreferences const& preferences, QObject* jobSink)
{
    mTranscodeSettings = preferences.getTranscodeGuiSettings();
    if (jobSink)
        connect(this, SIGNAL(exportJobs(ExportJobDescriptionPtr)), jobSink,
                SLOT(exportJobs(ExportJobDescriptionPtr)));
}

// A signature that does not match is not caught by the compiler: the connection fails at run time
// and the request does nothing. Joining the same pair twice makes the slot run twice for each
// request.
void WindowExporter::connectRequest(QObject* requestSource, char const* signal, char const* slot)
{
    if (requestSource)
        connect(requestSource, signal, this, slot);
}

void WindowExporter::warn(QString const& text)
{
    TovaWidgetFactory::showMessageBox(text, QStringLiteral("Warning"));
}

bool WindowExporter::outputFolderAccepted(ExportPreset const& preset)
{
    // Mode 2 is tested first, so a path left over in such a preset cannot block the export.
    if (preset.outputFolderSelMode == 2)
        return true;
    QString const path = preset.outputFolder;
    if (path.isEmpty())
        return true;
    QFileInfo const info(path);
    // The box names the folder, so a stale path in a preset can be found.
    QString const where = QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
    if (!info.isDir()) {
        warn(QStringLiteral("Custom Output Folder does not exist.") + where);
        return false;
    }
    if (!info.isWritable()) {
        warn(QStringLiteral("Custom Output Folder does not have write permissions.") + where);
        return false;
    }
    return true;
}

void WindowExporter::removeAudioClips(ClipList& clips)
{
    // The loop walks a copy because removeOne changes the list. A clip listed twice is met twice
    // and so removed twice: audio, video, the same audio leaves just the video.
    ClipList const snapshot = clips;
    for (ClipPtr const& clip : snapshot) {
        if (clip && clip->getClipType() == 4)
            clips.removeOne(clip);
    }
}

void WindowExporter::readRevisedCreativeLuts(ClipList const& clips)
{
    // What the job renders is the sidecar as it stands, if another program rewrote it meanwhile.
    AutoSaveVmkManager::readFilesAsTheyStand(clips);
}

// Keeps the order but drops null entries and failed copies, so the result can be shorter than the
// input, or empty.
WindowExporter::ClipList WindowExporter::copies(ClipList const& clips)
{
    readRevisedCreativeLuts(clips);
    ClipList result;
    for (ClipPtr const& clip : clips) {
        if (!clip)
            continue;
        // Keeps the clip's id, so the copy is known as the same clip.
        if (ClipPtr const copy = clip->copy(false, true))
            result.append(copy);
    }
    return result;
}

void WindowExporter::applyHandles(ClipList const& clips, ExportPresetPtr const& preset) const
{
    TranscodeHelpers::adjustClipHandles(mTranscodeSettings, clips, preset);
}

// Writes the type only when it returns true; a null first format counts as no format.
bool WindowExporter::firstFormatType(ExportPreset const& preset, int* type)
{
    if (preset.formats.isEmpty() || !preset.formats.first())
        return false;
    *type = int(preset.formats.first()->formatType);
    return true;
}
