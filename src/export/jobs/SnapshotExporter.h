#pragma once
// Builds the snapshot jobs of the viewer over the snapshot and general settings. So far it only holds the
// settings; the job kinds come with the export jobs.

#include <boost/shared_ptr.hpp>

class SnapshotSettings;
class ZarnTovaGeneralSettings;

class SnapshotExporter
{
public:
    SnapshotExporter(boost::shared_ptr<SnapshotSettings> settings,
                     boost::shared_ptr<ZarnTovaGeneralSettings> generalSettings);

    boost::shared_ptr<SnapshotSettings> settings() const { return mSettings; }

private:
    boost::shared_ptr<SnapshotSettings> mSettings;
    boost::shared_ptr<ZarnTovaGeneralSettings> mGeneralSettings;
};
