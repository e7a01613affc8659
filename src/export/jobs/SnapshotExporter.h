#pragma once
// Builds the viewer's one-frame snapshot jobs over the snapshot and general settings. Until the export
// jobs exist it describes the job (clip, clip frame, kind) for the job catcher to build.

#include "export/jobs/ExportJobDescription.h"

#include <boost/shared_ptr.hpp>

class SnapshotSettings;
class ZarnTovaGeneralSettings;

namespace TIMELINE {
struct frame_t;
}

class SnapshotExporter
{
public:
    SnapshotExporter(boost::shared_ptr<SnapshotSettings> settings,
                     boost::shared_ptr<ZarnTovaGeneralSettings> generalSettings);

    // Empty when no clip lies under the timeline frame.
    ExportJobDescriptionPtr generateExportJob(TIMELINE::frame_t const& frame) const;
    ExportJobDescriptionPtr generateK7QSnapshotExportJob(TIMELINE::frame_t const& frame) const;
    ExportJobDescriptionPtr generateExportJob(boost::shared_ptr<TOVA::Clip> const& clip, long frame) const;
    // Empty when no job can be made: no snapshot folder is set up yet.
    ExportJobDescriptionPtr generateExportJob(boost::shared_ptr<TOVA::Clip> const& clip,
                                              OpenInMode mode) const;

    boost::shared_ptr<SnapshotSettings> settings() const { return mSettings; }

private:
    ExportJobDescriptionPtr jobAt(TIMELINE::frame_t const& frame, ExportJobDescription::Kind kind) const;

    boost::shared_ptr<SnapshotSettings> mSettings;
    boost::shared_ptr<ZarnTovaGeneralSettings> mGeneralSettings;
};
