/*
 * Turns a request for all stills or for the selected ones into one clip list job. Both slots fetch
 * their list from the strip and meet in exportStills, which does the checks, copies the clips and
 * emits the job. A missing strip or preset ends the request silently.
 */
#include "ui/export/exporters/StillsWindowExporter.h"

#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "ui/tools/framing/StillFilmstripSource.h"

#include <boost/make_shared.hpp>

void StillsWindowExporter::connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource,
                                     QObject* jobSink, StillFilmstripSource* strip)
{
    mStrip = strip;
    connectCommon(preferences, jobSink);
    connectRequest(requestSource, SIGNAL(exportStills(ExportPresetPtr)), SLOT(onExportAll(ExportPresetPtr)));
    connectRequest(requestSource, SIGNAL(exportStillsSelected(ExportPresetPtr)),
                   SLOT(onExportSelected(ExportPresetPtr)));
}

void StillsWindowExporter::onExportAll(ExportPresetPtr preset)
{
    if (mStrip && preset)
        exportStills(mStrip->getAllStills(), preset);
}

void StillsWindowExporter::onExportSelected(ExportPresetPtr preset)
{
    if (mStrip && preset)
        exportStills(mStrip->getSelectedStills(), preset);
}

void StillsWindowExporter::exportStills(ClipList const& stills, ExportPresetPtr const& preset)
{
    if (stills.isEmpty()) {
        warn(QStringLiteral("Nothing to export: no stills were selected or available."));
        return;
    }
    // Asked before copies() runs, so a refused folder costs no reading of LUT files and no clip
    // copies.
    if (!outputFolderAccepted(*preset))
        return;
    emit exportJobs(boost::make_shared<ExportClipListJobDescriptionConcrete>(preset, copies(stills)));
}
