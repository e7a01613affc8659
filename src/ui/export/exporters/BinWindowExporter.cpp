/*
 * Turns a request about the current bin into one export job. The slots for the whole bin and for
 * the selection flatten lazy entries, load them and filter out sound, while the stills slot gets
 * its clips directly and skips those steps. Both paths meet in exportLoaded, which sends copies to
 * the job. connectTo must run first, since the slots do nothing without a selection object.
 */
#include "ui/export/exporters/BinWindowExporter.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <boost/make_shared.hpp>

namespace {

using LazyList = QList<boost::shared_ptr<TOVA::LazyClip>>;

// Bins to any depth, transcode bins too; a sequence gives its clips, each wrapped anew.
void flatten(LazyList const& entries, LazyList& out)
{
    for (boost::shared_ptr<TOVA::LazyClip> const& entry : entries) {
        if (!entry)
            continue;
        if (auto const bin = entry->toBinClip()) {
            flatten(bin->getContents(), out);
        } else if (auto const sequence = entry->toSequenceClip()) {
            // A sequence without a timeline adds nothing. Otherwise each wrapper takes the colour
            // version of the sequence's entry.
            if (auto const timeline = sequence->getSequence()) {
                for (auto const& clip : timeline->getAllClips())
                    out.append(boost::make_shared<TOVA::LazyClip>(clip, entry->getColorVersion()));
            }
        } else {
            out.append(entry);
        }
    }
}

} // namespace

void BinWindowExporter::connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource,
                                  QObject* jobSink, ClipSelectionInterface* selection)
{
    mSelection = selection;
    connectCommon(preferences, jobSink);
    connectRequest(requestSource, SIGNAL(exportBin(ExportPresetPtr)), SLOT(onExportAll(ExportPresetPtr)));
    connectRequest(requestSource, SIGNAL(exportBinSelectedOnly(ExportPresetPtr)),
                   SLOT(onExportSelected(ExportPresetPtr)));
    connectRequest(requestSource, SIGNAL(exportBinStills(ExportPresetPtr)),
                   SLOT(onExportStills(ExportPresetPtr)));
}

void BinWindowExporter::onExportAll(ExportPresetPtr preset)
{
    if (mSelection && preset)
        exportEntries(mSelection->getCurrentBinLazyClips(), preset);
}

void BinWindowExporter::onExportSelected(ExportPresetPtr preset)
{
    if (mSelection && preset)
        exportEntries(mSelection->getCurrentBinSelectedLazyClips(), preset);
}

void BinWindowExporter::onExportStills(ExportPresetPtr preset)
{
    if (mSelection && preset)
        exportLoaded(mSelection->getCurrentBinStillClips(), preset);
}

void BinWindowExporter::exportEntries(LazyList const& entries, ExportPresetPtr const& preset)
{
    LazyList flat;
    flatten(entries, flat);
    ClipList clips = LazyClipGuiLoader::loadClips(flat);
    // A sound clip is no picture job; only the sound export takes it.
    int type = 0;
    // Sound is also removed when no first format type can be found.
    if (!firstFormatType(*preset, &type) || type != ExportFormat::BWF)
        removeAudioClips(clips);
    exportLoaded(clips, preset);
}

void BinWindowExporter::exportLoaded(ClipList const& clips, ExportPresetPtr const& preset)
{
    // The list can also be empty because the sound clips were just removed, so a bin of sound
    // alone ends here unless the format is BWF.
    if (clips.isEmpty()) {
        warn(noClipsText());
        return;
    }
    ClipList const copied = copies(clips);
    // Handles go onto the copies, before the same copies are handed to the job.
    applyHandles(copied, preset);
    emit exportJobs(boost::make_shared<ExportClipListJobDescriptionConcrete>(preset, copied));
}
