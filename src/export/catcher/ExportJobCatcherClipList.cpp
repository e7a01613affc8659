// Clip lists, projects and QuickTime wrappers: one job per clip of a dedicated kind, one script for the
// list, one timeline export per clip, or one project job.
#include "export/catcher/ExportJobCatcher.h"

#include "clip/ClipStillStore.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "export/catcher/kinds/ExportJobK7QTrim.h"
#include "export/catcher/kinds/ExportJobProject.h"
#include "export/catcher/kinds/ExportJobQTWrapper.h"
#include "export/catcher/kinds/ExportJobVoltrun.h"
#include "export/catcher/kinds/ExportJobVoltrunScript.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportJobALE.h"
#include "export/jobs/ExportJobBWF.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"

#include <QDir>

#include <boost/make_shared.hpp>

// Decides how a list of clips becomes jobs. The list is first narrowed to marked frames or stills
// and written back to the description, because most routes below read it from there again. Then
// the first format of the preset picks the route: a script for the whole list, one job of a
// dedicated kind per clip, or a timeline export per clip. The order of the checks matters, since
// the script route asks for its filename itself and the ALE flag overrides the normal Avid export.
void ExportJobCatcher::exportClipList(boost::shared_ptr<ExportClipListJobDescription> const& description)
{
    PresetPtr const preset = description->getPreset();
    if (!preset || preset->formats.isEmpty()) {
        Logger::Instance().log(1, "Unable to export: invalid preset");
        return;
    }
    FormatPtr const format = preset->formats.first();
    // One collecting list, so with both flags the stills are those of the marked-frame clips.
    ClipptrList collected;
    // Clips without marked frames can leave the list shorter or empty; the routes below then have
    // nothing to queue and end quietly.
    if (preset->markersOnly) {
        for (ClipPtr const& clip : description->getClipList())
            if (clip)
                collected.append(clip->getMarkedFramesAsClips());
        description->setClipList(collected);
    }
    if (preset->stillsOnly) {
        for (ClipPtr const& clip : description->getClipList())
            if (clip)
                if (auto const store = clip->getStillStore())
                    collected.append(store->getStills());
        // With both flags set, the list now holds the marked-frame clips followed by their stills,
        // as the collecting list is not emptied in between.
        description->setClipList(collected);
    }
    // Taken after the narrowing, so the timeline route sees the same clips as the routes that ask
    // the description.
    ClipptrList const clips = description->getClipList();
    // Stands before the filename prompt because the script route prompts on its own; further down,
    // the user would be asked twice.
    if (preset->generateVoltrunBatchScript) {
        exportVoltrunScript(description);
        return;
    }
    if (!description->promptForFilename())
        return;
    int const type = int(format->formatType);
    bool const avid = type == ExportFormat::AVID || type == ExportFormat::ExternalAVID;
    // An Avid export that wants only the ALE stops here and renders no pictures. The same flag on
    // another format ends the export with a message instead of being ignored.
    if (avid && format->avidAleOnly) {
        exportAvidALE(description);
        return;
    }
    if (!avid && format->avidAleOnly) {
        Logger::Instance().log(2, "ALE Generation Only Available for AVID exports");
        return;
    }
    // Each of these kinds either queues its own jobs or is refused with a message. Formats not
    // named here carry on to the VOLTRun or timeline route.
    switch (type) {
    case ExportFormat::QuicktimeWrapper:
        exportQTWrapper(description);
        return;
    case ExportFormat::K7QTrim:
        exportK7QTrim(description);
        return;
    case ExportFormat::K7QCopy:
        Logger::Instance().log(1, "K7Q copying is not enabled, aborting.");
        return;
    case ExportFormat::OS2Encode:
        Logger::Instance().log(1, "OS2 encoding is not enabled, aborting.");
        return;
    case ExportFormat::BWF:
        exportBWF(description);
        return;
    default:
        break;
    }
    if (preset->useVoltrun)
        exportVoltrun(description);
    else
        convertToTimelineJobAndExport(clips, description);
}

// The common loop of the wrapper, trim and BWF exports, which differ only in the job that `make`
// builds and the kind shown in the queue. All jobs share the description's preset object, so a
// change made to it later reaches every one of them.
void ExportJobCatcher::exportPerClip(boost::shared_ptr<ExportClipListJobDescription> const& description,
                                     QString const& kind, ClipJobMaker const& make)
{
    PresetPtr const preset = description->getPreset();
    ClipptrList const clips = description->getClipList();
    if (!preset || clips.isEmpty())
        return;
    for (ClipPtr const& clip : clips) {
        // A clip for which the description gives no filename is skipped without a message, and the
        // rest of the list goes on.
        ExportJobDescription::FilenamePtr const filename = description->getFilename(clip);
        if (filename)
            queue(make(clip, preset), filename->name, kind, filename->folder, 0, preset->name);
    }
}

void ExportJobCatcher::exportQTWrapper(boost::shared_ptr<ExportClipListJobDescription> const& description)
{
    exportPerClip(description, QStringLiteral("QT Wrappers"),
                  [](ClipPtr const& clip, PresetPtr const& preset) -> BatchJobPtr {
                      return boost::make_shared<ExportJobQTWrapper>(clip, preset);
                  });
}

void ExportJobCatcher::exportK7QTrim(boost::shared_ptr<ExportClipListJobDescription> const& description)
{
    exportPerClip(description, QStringLiteral("K7Q Trim"),
                  [](ClipPtr const& clip, PresetPtr const& preset) -> BatchJobPtr {
                      return boost::make_shared<ExportJobK7QTrim>(clip, preset);
                  });
}

void ExportJobCatcher::exportBWF(boost::shared_ptr<ExportClipListJobDescription> const& description)
{
    exportPerClip(description, QStringLiteral("BWF"),
                  [](ClipPtr const& clip, PresetPtr const& preset) -> BatchJobPtr {
                      return boost::make_shared<ExportJobBWF>(clip, preset);
                  });
}

void ExportJobCatcher::exportAvidALE(boost::shared_ptr<ExportClipListJobDescription> const& description)
{
    PresetPtr const preset = description->getPreset();
    ClipptrList const clips = description->getClipList();
    if (!preset || clips.isEmpty())
        return;
    // Relies on the preset having at least one format, which exportClipList has checked before
    // coming here.
    int const mode = int(preset->formats.first()->export3dMode);
    // Works on a copy so that switching the active eye leaves the user's clip as it was, and so
    // that two entries of one clip can show different eyes. If the copy is not a stereo clip the
    // result is empty and the queue loop passes over it.
    auto eyeCopy = [](boost::shared_ptr<TOVA::Clip3d> const& stereo, bool left) {
        auto copy = boost::dynamic_pointer_cast<TOVA::Clip3d>(stereo->copy(false, true));
        if (copy) {
            if (left)
                copy->setLeftActive(true);
            else
                copy->setRightActive(true);
        }
        return ClipPtr(copy);
    };
    for (ClipPtr const& clip : clips) {
        ExportJobDescription::FilenamePtr const filename = description->getFilename(clip);
        if (!filename)
            continue;
        ClipptrList entries;
        auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
        // Mode 10 gives a left and a right entry, 11 the left alone and 12 the right alone. A
        // stereo clip in another mode, like a mono clip, gives one entry with the clip itself. So
        // two stereo clips and one mono clip in mode 10 make up to five jobs.
        if (stereo && mode == 10)
            entries << eyeCopy(stereo, true) << eyeCopy(stereo, false);
        else if (stereo && mode == 11)
            entries << eyeCopy(stereo, true);
        else if (stereo && mode == 12)
            entries << eyeCopy(stereo, false);
        else
            entries << clip;
        for (ClipPtr const& entry : entries) {
            if (entry)
                queue(boost::make_shared<ExportJobALE>(entry, preset), filename->name, QStringLiteral("ALE"),
                      filename->folder, 0, preset->name);
        }
    }
}

void ExportJobCatcher::exportVoltrun(boost::shared_ptr<ExportClipListJobDescription> const& description)
{
    PresetPtr const preset = description->getPreset();
    ClipptrList const clips = description->getClipList();
    if (!preset || clips.isEmpty())
        return;
    // One folder is asked for once and used for all clips. An empty answer ends the export before
    // anything is queued.
    QString const folder = description->promptForFolder();
    if (folder.isEmpty()) {
        Logger::Instance().log(1, "Invalid output folder specified, aborting.");
        return;
    }
    for (ClipPtr const& clip : clips) {
        if (!clip)
            continue;
        // Set before the job is built, since the job is given this same preset. The preset is
        // shared, so the chosen folder stays in it after this method returns.
        preset->outputFolder = folder;
        queue(boost::make_shared<ExportJobVoltrun>(clip, preset), clip->base_name(),
              QStringLiteral("VOLTRun"), folder, 1, preset->name);
    }
}

void ExportJobCatcher::exportVoltrunScript(boost::shared_ptr<ExportClipListJobDescription> const& description)
{
    PresetPtr const preset = description->getPreset();
    ClipptrList const clips = description->getClipList();
    if (!preset || clips.isEmpty() || !description->promptForFilename())
        return;
    // One script covers all the clips, so the first clip alone supplies its name and its default
    // folder.
    ExportJobDescription::FilenamePtr const filename = description->getFilename(clips.first());
    if (!filename)
        return;
    // The script stands where its lines render: a preset's own folder rather than the first clip's.
    QString folder = filename->folder;
    // Counts only in selection mode 0 and with a folder that is more than blanks. The path is
    // trimmed, made absolute and closed with a slash: " /out/day1 " becomes "/out/day1/". A
    // relative path is resolved against the current directory.
    if (preset->outputFolderSelMode == 0 && !preset->outputFolder.trimmed().isEmpty())
        folder = QDir(preset->outputFolder.trimmed()).absolutePath() + QLatin1Char('/');
    queue(boost::make_shared<ExportJobVoltrunScript>(clips, preset), filename->name,
          QStringLiteral("VOLTRun Batch Script"), folder, 0, preset->name);
}

// Sends each clip through the timeline export as a timeline of its own. The modes pick the eyes as
// in exportAvidALE; here eye 0 is the left and 1 the right.
void ExportJobCatcher::convertToTimelineJobAndExport(
    ClipptrList const& clips, boost::shared_ptr<ExportClipListJobDescription> const& description)
{
    PresetPtr const preset = description->getPreset();
    int const mode = preset && !preset->formats.isEmpty() ? int(preset->formats.first()->export3dMode) : 0;
    for (ClipPtr const& clip : clips) {
        if (!clip)
            continue;
        auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
        if (stereo && mode == 12) {
            exportTimeline(convertJobDescriptionPtr(stereo, description, 1));
        } else if (stereo && mode == 11) {
            exportTimeline(convertJobDescriptionPtr(stereo, description, 0));
        } else if (stereo && mode == 10) {
            auto const left = convertJobDescriptionPtr(stereo, description, 0);
            auto const right = convertJobDescriptionPtr(stereo, description, 1);
            // Both descriptions must exist before either is exported, so that the two eyes start
            // with the same LUT tables.
            shareLutTables(left, right);
            exportTimeline(left);
            exportTimeline(right);
        } else {
            // Mono clips come here, and also stereo clips in modes that do not split the eyes;
            // those go out as one timeline with the clip itself, not a copy.
            exportTimeline(convertJobDescriptionPtr(clip, description));
        }
    }
}

// Queues a single job for everything in the project. A source that cannot be prepared ends the
// method before the job is made, so in the plain case it is all or nothing.
void ExportJobCatcher::exportProject(boost::shared_ptr<ExportProjectJobDescription> const& description)
{
    QList<boost::shared_ptr<TOVA::LazyClip>> const lazies = description->getClips();
    PresetPtr const preset = description->getPreset();
    if (lazies.isEmpty() || !preset || !description->promptForFilename())
        return;
    ExportJobDescription::FilenamePtr const filename = description->getFilename();
    if (!filename)
        return;
    QList<boost::shared_ptr<TOVA::LazyClip>> jobClips;
    if (preset->markersOnly || preset->stillsOnly) {
        ClipptrList collected;
        // Stills win when both flags are set, because only that flag is passed on; this differs
        // from exportClipList, which runs both steps in turn.
        collectStillsOrMarkers(lazies, collected, preset->stillsOnly);
        prepareClips(collected, preset, nullptr);
        // The project job takes lazy clips, so each collected clip is wrapped together with its
        // own color version.
        for (ClipPtr const& clip : collected)
            if (clip)
                jobClips.append(boost::make_shared<TOVA::LazyClip>(clip, clip->getColorVersion()));
    } else {
        ClipptrList loose;
        for (boost::shared_ptr<TOVA::LazyClip> const& lazy : lazies) {
            if (!lazy)
                continue;
            // Bins are tried first, then sequences, and only what is neither is asked for its
            // clip. Bins and sequences are prepared on the spot, loose clips gathered for one call
            // after the loop.
            if (auto const bin = lazy->toBinClip()) {
                if (!prepareBin(*bin, preset, nullptr))
                    return;
            } else if (auto const sequence = lazy->toSequenceClip()) {
                if (auto const timeline = sequence->getSequence())
                    if (!prepareTimeline(timeline, preset, nullptr))
                        return;
            } else if (ClipPtr const clip = lazy->getClip()) {
                loose.append(clip);
            }
        }
        // Runs after the sequences, which may have fixed the size in this same preset; loose clips
        // then take that size.
        if (!prepareClips(loose, preset, nullptr))
            return;
        // The job gets the original entries rather than the flattened clips, so bins and sequences
        // reach it whole.
        jobClips = lazies;
    }
    auto job = boost::make_shared<ExportJobProject>(jobClips, preset, mPluginManager);
    queue(job, QString(), QStringLiteral(""), filename->folder, 0, preset->name);
}

// Makes one job for the whole list, where exportQTWrapper makes one per clip. No description or
// prompt is involved, so the preset is built by hand with a single format, and the job is queued
// without a filename.
void ExportJobCatcher::generateQTWrappers(const ClipptrList& clips)
{
    auto preset = boost::make_shared<ExportPreset>();
    preset->name = QStringLiteral("QT Wrappers");
    preset->subFolderCreationMode = 0;
    preset->fileCreationMode = 0;
    preset->useEdgeCode = 0;
    auto format = boost::make_shared<ExportFormat>();
    format->formatType = ExportFormat::QuicktimeWrapper;
    // The size is a nonzero 1x1, so the format does not count as one that gives no size of its
    // own.
    format->width = 1;
    format->height = 1;
    preset->formats.append(format);
    queue(boost::make_shared<ExportJobQTWrapper>(clips, preset), QString(), QStringLiteral("QT Wrappers"),
          QStringLiteral("-"), 0, QStringLiteral("-"));
}
