/*
 * Exports the clip that the viewer is showing. The viewer's frame leads to its source, the source
 * maps the frame number to a clip frame, and that clip is copied, given its handles and emitted as
 * a list of one.
 */
#include "ui/export/exporters/VideoWindowExporter.h"

#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "timeline/TimeLine_Core.h"
#include "ui/widgets/TovaFrameSource.h"

#include <boost/make_shared.hpp>

void VideoWindowExporter::connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource,
                                    QObject* jobSink, TovaFrameSource* viewer)
{
    mViewer = viewer;
    connectCommon(preferences, jobSink);
    connectRequest(requestSource, SIGNAL(exportVideoWindow(ExportPresetPtr)),
                   SLOT(onExport(ExportPresetPtr)));
}

void VideoWindowExporter::onExport(ExportPresetPtr preset)
{
    if (!mViewer || !preset)
        return;
    TIMELINE::frame_t const frame = mViewer->getFrame();
    if (!frame.source)
        return;
    CLIP::frame_t const clipFrame = frame.source->getClipFrame(long(frame.frame));
    if (!clipFrame.source)
        return;
    // The list comes back empty when the clip yields no copy, and then no job is emitted.
    ClipList const clips = copies({clipFrame.source});
    if (clips.isEmpty())
        return;
    applyHandles(clips, preset);
    emit exportJobs(boost::make_shared<ExportClipListJobDescriptionConcrete>(preset, clips));
}
