/*
 * Exports the active project, whole or stills only, working from a copy of its bin tree. Both
 * slots get that copy from copiedRoot, collect clips from it, apply the handles and leave
 * emitProject to check the format and send the job. A whole export hands over the root entry, a
 * stills export a flat list of entries. connectTo must run first, since copiedRoot gives nothing
 * without a project manager.
 */
#include "ui/export/exporters/ProjectExporter.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "export/jobs/ExportProjectJobDescriptionConcrete.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <boost/make_shared.hpp>

namespace {

using LazyPtr = boost::shared_ptr<TOVA::LazyClip>;
using LazyList = QList<LazyPtr>;

// Depth first, in content order; transcode bins are left out with all they hold. With `heldOnly` an entry
// that is not loaded is left out rather than loaded.
void projectClips(TOVA::BinClip const& bin, WindowExporter::ClipList& out, bool heldOnly = false)
{
    for (LazyPtr const& entry : bin.getContents()) {
        // With heldOnly the test covers bins and sequences too, so one that is not loaded is
        // skipped with everything in it.
        if (!entry || entry->isTranscodeBinClip() || (heldOnly && !entry->isClipLoaded()))
            continue;
        if (auto const sub = entry->toBinClip()) {
            projectClips(*sub, out, heldOnly);
        } else if (auto const sequence = entry->toSequenceClip()) {
            if (auto const timeline = sequence->getSequence()) {
                for (TIMELINE::TrackPtr const& track : timeline->getTracks())
                    for (TIMELINE::SlugPtr const& slug : track->getSlugs())
                        if (auto const clip = slug->getClip())
                            out.append(clip);
            }
        } else if (auto const clip = entry->getClip()) {
            out.append(clip);
        }
    }
}

// Collects entries rather than clips and does not call getClip, so the caller can sort out
// non-stills first. Sequences are skipped whole, and the clips on their tracks are not looked at.
void stillEntries(TOVA::BinClip const& bin, LazyList& out)
{
    for (LazyPtr const& entry : bin.getContents()) {
        if (!entry || entry->isTranscodeBinClip() || entry->isSequenceClip())
            continue;
        if (auto const sub = entry->toBinClip())
            stillEntries(*sub, out);
        else
            out.append(entry);
    }
}

// Relies on the numeric order of the ExportFormat values: a format added inside one of these four
// ranges is accepted with no change here.
bool projectFormat(int type)
{
    return (type >= ExportFormat::DPX && type <= ExportFormat::SGI) ||
           (type >= ExportFormat::QuicktimeWrapper && type <= ExportFormat::NvidiaH264) ||
           (type >= ExportFormat::Plugin && type <= ExportFormat::K7QCopy) ||
           (type >= ExportFormat::BWF && type <= ExportFormat::ExternalAVI);
}

} // namespace

void ProjectExporter::connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource,
                                QObject* jobSink, ZarnTovaProjectManager* projects)
{
    mProjects = projects;
    connectCommon(preferences, jobSink);
    connectRequest(requestSource, SIGNAL(exportProject(ExportPresetPtr)), SLOT(onExport(ExportPresetPtr)));
    connectRequest(requestSource, SIGNAL(exportProjectStills(ExportPresetPtr)),
                   SLOT(onExportStills(ExportPresetPtr)));
}

// Returns the copied root as a bin to walk through and hands its entry back in root, which
// onExport passes to the job. The result is empty when the manager, project, model or root is
// absent, or when the root is not a bin.
boost::shared_ptr<TOVA::BinClip> ProjectExporter::copiedRoot(LazyPtr& root) const
{
    if (!mProjects)
        return {};
    ZarnTovaProjectPtr const project = mProjects->getActiveProject();
    BinTreeModel* const model = project ? project->getModel() : nullptr;
    LazyPtr const live = model ? model->getLazyRoot() : LazyPtr();
    if (auto const tree = live ? live->toBinClip() : boost::shared_ptr<TOVA::BinClip>()) {
        // The clips the session holds; one it does not reads its sidecar when the job loads its copy.
        ClipList held;
        projectClips(*tree, held, true);
        readRevisedCreativeLuts(held);
    }
    // Copied only after the live clips have had their LUTs read again, so the copy is taken from
    // the refreshed state.
    root = live ? live->copy(false, true) : LazyPtr();
    return root ? root->toBinClip() : boost::shared_ptr<TOVA::BinClip>();
}

void ProjectExporter::emitProject(ExportPresetPtr const& preset, LazyList const& clips)
{
    int type = 0;
    // A preset with no usable first format ends the export without a message.
    if (!firstFormatType(*preset, &type))
        return;
    if (!projectFormat(type)) {
        TovaWidgetFactory::showMessageBox(QStringLiteral("Not a supported project export format.\n"),
                                          QStringLiteral("Export Error"));
        return;
    }
    emit exportJobs(boost::make_shared<ExportProjectJobDescriptionConcrete>(preset, clips));
}

void ProjectExporter::onExport(ExportPresetPtr preset)
{
    if (!preset)
        return;
    LazyPtr root;
    auto const bin = copiedRoot(root);
    if (!bin)
        return;
    // Asked before projectClips runs, because gathering the clips may load them.
    if (!outputFolderAccepted(*preset))
        return;
    ClipList clips;
    projectClips(*bin, clips);
    if (clips.isEmpty()) {
        warn(noClipsText());
        return;
    }
    // The clip list serves the empty check and the handles; the job itself receives only the root
    // entry.
    applyHandles(clips, preset);
    emitProject(preset, {root});
}

void ProjectExporter::onExportStills(ExportPresetPtr preset)
{
    if (!preset)
        return;
    LazyPtr root;
    auto const bin = copiedRoot(root);
    if (!bin)
        return;
    LazyList entries;
    stillEntries(*bin, entries);
    LazyList kept;
    // Filled in step with kept: the entries go to the job, their clips to applyHandles.
    ClipList stills;
    for (LazyPtr const& entry : entries) {
        // The entry's own flag is tested first, so getClip is called for stills alone. The clip
        // must then exist and report type 13 as well.
        if (!entry->isStillClip())
            continue;
        ClipPtr const clip = entry->getClip();
        if (clip && clip->getClipType() == 13) {
            kept.append(entry);
            stills.append(clip);
        }
    }
    if (kept.isEmpty()) {
        warn(noClipsText());
        return;
    }
    applyHandles(stills, preset);
    emitProject(preset, kept);
}
