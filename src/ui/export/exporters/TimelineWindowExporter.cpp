/*
 * Turns three timeline requests into export jobs. Each slot works on a fresh copy of the open
 * sequence, so edits made in the session while a job runs do not reach it through the sequence
 * object. The whole-sequence and per-clip slots pick the class of the job description from the
 * preset's first format, while the selection is sent as a clip list. Handles are applied for the
 * selected and the per-clip requests, not for the whole sequence.
 */
#include "ui/export/exporters/TimelineWindowExporter.h"

#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "export/jobs/ExportTimelineJobDescriptionConcrete.h"
#include "project/TovaSequenceSource.h"
#include "timeline/TimeLine_Core.h"

#include <boost/make_shared.hpp>

void TimelineWindowExporter::connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource,
                                       QObject* jobSink, TovaSequenceSource* timelines)
{
    mTimelines = timelines;
    connectCommon(preferences, jobSink);
    connectRequest(requestSource, SIGNAL(exportTimeline(ExportPresetPtr)), SLOT(onExport(ExportPresetPtr)));
    connectRequest(requestSource, SIGNAL(exportTimelineSelected(ExportPresetPtr)),
                   SLOT(onExportSelected(ExportPresetPtr)));
    connectRequest(requestSource, SIGNAL(exportTimelineUnique(ExportPresetPtr)),
                   SLOT(onExportUnique(ExportPresetPtr)));
}

// Gives a null pointer when there is no timeline source or no open sequence; callers must test it.
// The creative LUTs are read into the session's clips first, because a copy made earlier would
// carry the old look.
boost::shared_ptr<TIMELINE::TimeLine_Core> TimelineWindowExporter::copiedSequence() const
{
    if (!mTimelines)
        return {};
    boost::shared_ptr<TIMELINE::TimeLine_Core> const shown = mTimelines->getTimeLine();
    if (!shown)
        return {};
    readRevisedCreativeLuts(shown->getAllClips());
    return shown->copy(false, false);
}

// The checks run from the preset to its content, and the first failure shows its own box and ends
// the request, so at most one box appears. The formats are read last, since the switch needs a
// type.
void TimelineWindowExporter::onExport(ExportPresetPtr preset)
{
    if (!preset) {
        warn(QStringLiteral("Nothing to export: no export preset is chosen."));
        return;
    }
    auto const timeline = copiedSequence();
    if (!timeline) {
        warn(QStringLiteral("Nothing to export: no sequence is open in the timeline."));
        return;
    }
    if (!outputFolderAccepted(*preset))
        return;
    if (timeline->totalSlugCount() == 0) {
        warn(QStringLiteral("Nothing to export: the sequence is empty."));
        return;
    }
    if (preset->useVoltrun || preset->generateVoltrunBatchScript) {
        warn(QStringLiteral("VOLTRun is not available for TimeLine (All Clips) exports."));
        return;
    }
    int type = 0;
    if (!firstFormatType(*preset, &type)) {
        warn(QStringLiteral("Nothing to export: the preset has no output format."));
        return;
    }
    ExportJobDescriptionPtr description;
    switch (type) {
    case ExportFormat::Quicktime:
    case ExportFormat::AVID:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalAVID:
    case ExportFormat::ExternalQuicktimeExperimental:
        // The format pointer is known to be set here, because firstFormatType returned true. The
        // change is made in the preset's own format object, so other holders of that object see it
        // too.
        preset->formats.first()->rotateClip = false;
        description = boost::make_shared<ExportTimelineJobDescriptionConcrete>(preset, timeline);
        break;
    case ExportFormat::QuicktimeWrapper:
        preset->formats.first()->rotateClip = false;
        description = boost::make_shared<ExportQTWrappersTimelineJobDescriptionConcrete>(preset, timeline);
        break;
    case ExportFormat::K7QTrim:
        description = boost::make_shared<ExportK7QTimelineJobDescriptionConcrete>(preset, timeline);
        break;
    case ExportFormat::BWF:
        description = boost::make_shared<ExportBWFTimelineJobDescriptionConcrete>(preset, timeline);
        break;
    // Other types share the description of the first group but keep their rotateClip setting;
    // AppleProRes, for instance, lands here.
    default:
        description = boost::make_shared<ExportTimelineJobDescriptionConcrete>(preset, timeline);
        break;
    }
    emit exportJobs(description);
}

// Unlike onExport, a missing preset or sequence ends this request without a box; only an empty
// selection is reported. The selection is looked up in the copy, so the handles are applied to the
// copy's clips.
void TimelineWindowExporter::onExportSelected(ExportPresetPtr preset)
{
    if (!preset)
        return;
    auto const timeline = copiedSequence();
    if (!timeline)
        return;
    ClipList clips = timeline->findSelectedClips();
    if (clips.isEmpty()) {
        warn(noClipsText());
        return;
    }
    // Not tested again: audio alone gives an empty list, which the catcher ends at its prompt.
    removeAudioClips(clips);
    applyHandles(clips, preset);
    emit exportJobs(boost::make_shared<ExportClipListJobDescriptionConcrete>(preset, clips));
}

void TimelineWindowExporter::onExportUnique(ExportPresetPtr preset)
{
    if (!preset)
        return;
    auto const timeline = copiedSequence();
    if (!timeline)
        return;
    ClipList clips = timeline->getAllClips();
    if (clips.isEmpty()) {
        warn(noClipsText());
        return;
    }
    // Shortens the local list only. The sequence copy, which three of the branches below hand on
    // instead of the list, keeps its clips.
    removeAudioClips(clips);
    applyHandles(clips, preset);
    int type = 0;
    if (!firstFormatType(*preset, &type))
        return;
    ExportJobDescriptionPtr description;
    switch (type) {
    case ExportFormat::QuicktimeWrapper:
        description = boost::make_shared<ExportQTWrappersTimelineJobDescriptionConcrete>(preset, timeline);
        break;
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeExperimental:
    case ExportFormat::AppleProRes:
        description = boost::make_shared<ExportQuicktimeTimelineJobDescriptionConcrete>(preset, timeline);
        break;
    case ExportFormat::K7QTrim:
        description = boost::make_shared<ExportK7QTimelineJobDescriptionConcrete>(preset, timeline);
        break;
    // Formats without a sequence description of their own go out as a clip list. AVID, for
    // example, ends here, although onExport gives it a timeline description.
    default:
        description = boost::make_shared<ExportClipListJobDescriptionConcrete>(preset, clips);
        break;
    }
    emit exportJobs(description);
}
