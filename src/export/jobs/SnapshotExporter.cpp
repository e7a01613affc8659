#include "export/jobs/SnapshotExporter.h"

#include <utility>

SnapshotExporter::SnapshotExporter(boost::shared_ptr<SnapshotSettings> settings,
                                   boost::shared_ptr<ZarnTovaGeneralSettings> generalSettings)
    : mSettings(std::move(settings)), mGeneralSettings(std::move(generalSettings))
{
}
