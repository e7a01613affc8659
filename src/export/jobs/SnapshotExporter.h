#pragma once
// Builds the viewer's one-frame snapshot descriptions over the snapshot and general settings: a reduced
// still in the monitor's colour, a one-frame raw trim, or a still for another application.

#include "export/formats/OpenInMode.h"
#include "export/jobs/ExportJobDescription.h"

#include <QSize>

#include <boost/shared_ptr.hpp>

class ExportPreset;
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
    // Never empty for a clip. May switch the settings' export-preset choice off when no preset loads.
    ExportJobDescriptionPtr generateExportJob(boost::shared_ptr<TOVA::Clip> const& clip,
                                              long clipFrame) const;
    // Empty when the snapshot folder does not exist.
    ExportJobDescriptionPtr generateExportJob(boost::shared_ptr<TOVA::Clip> const& clip,
                                              OpenInMode mode) const;

    boost::shared_ptr<SnapshotSettings> settings() const { return mSettings; }

    // The still size for the settings' quality: a crop is taken as it is, a quarter turn swaps the sides.
    static QSize snapshotSize(TOVA::Clip const& clip, int quality);
    // The exporter data of a TIFF, DPX or JPEG snapshot; empty for other formats.
    static QString exporterData(int formatType, QString const& profilePath);

private:
    enum Kind
    {
        Still,
        Raw,
        OpenIn
    };
    boost::shared_ptr<ExportPreset> buildPreset(TOVA::Clip const& clip, Kind kind, OpenInMode mode) const;

    boost::shared_ptr<SnapshotSettings> mSettings;
    boost::shared_ptr<ZarnTovaGeneralSettings> mGeneralSettings;
};
