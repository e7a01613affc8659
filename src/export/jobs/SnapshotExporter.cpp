#include "export/jobs/SnapshotExporter.h"

#include "clip/Clip.h"
#include "clip/FrameRequest.h"
#include "timeline/TimeLine_Core.h"

#include <boost/make_shared.hpp>

#include <utility>

SnapshotExporter::SnapshotExporter(boost::shared_ptr<SnapshotSettings> settings,
                                   boost::shared_ptr<ZarnTovaGeneralSettings> generalSettings)
    : mSettings(std::move(settings)), mGeneralSettings(std::move(generalSettings))
{
}

ExportJobDescriptionPtr SnapshotExporter::jobAt(TIMELINE::frame_t const& frame,
                                                ExportJobDescription::Kind kind) const
{
    if (!frame.source)
        return {};
    CLIP::frame_t const clipFrame = frame.source->getClipFrame(long(frame.frame));
    if (!clipFrame.source)
        return {};
    auto job = boost::make_shared<ExportJobDescription>();
    job->kind = kind;
    job->clip = clipFrame.source;
    job->clipFrame = long(clipFrame.clipFrame);
    if (kind == ExportJobDescription::K7QSnapshot)
        job->presetName = "Snapshot";
    return job;
}

ExportJobDescriptionPtr SnapshotExporter::generateExportJob(TIMELINE::frame_t const& frame) const
{
    return jobAt(frame, ExportJobDescription::StillSnapshot);
}

ExportJobDescriptionPtr SnapshotExporter::generateK7QSnapshotExportJob(TIMELINE::frame_t const& frame) const
{
    return jobAt(frame, ExportJobDescription::K7QSnapshot);
}

ExportJobDescriptionPtr SnapshotExporter::generateExportJob(boost::shared_ptr<TOVA::Clip> const& clip,
                                                            long frame) const
{
    if (!clip)
        return {};
    auto job = boost::make_shared<ExportJobDescription>();
    job->clip = clip;
    job->clipFrame = frame;
    return job;
}

ExportJobDescriptionPtr SnapshotExporter::generateExportJob(boost::shared_ptr<TOVA::Clip> const&,
                                                            OpenInMode) const
{
    return {};
}
