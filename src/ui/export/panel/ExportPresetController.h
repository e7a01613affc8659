#pragma once

#include "export/jobs/ExportPresetSource.h"

class PresetTreeModel;
class QModelIndex;

// What the export dialog and the other preset users ask of the export presets: the current target and
// preset, saving, adding and exporting. The export tool window is the one implementation.
class ExportPresetController : public ExportPresetSource
{
public:
    // Where an export takes its clips from; the numbers are stored in the settings.
    enum ExportTarget : int
    {
        Timeline = 0,
        BinAllClips = 1,
        BinSelectedClips = 2,
        TimelineSelectedClips = 3,
        TimelineSeparateClips = 4,
        ClipInViewer = 5,
        Project = 6,
        Stills = 7,
        StillsSelected = 8,
    };

    ~ExportPresetController() override = default;

    virtual int getCurrentExportTarget() const = 0;
    virtual void setCurrentExportTarget(int target) = 0;
    virtual void setCurrentPreset(QModelIndex const& index) = 0;
    virtual QModelIndex getCurrentPreset() const = 0;
    virtual void saveCurrentPreset(boost::shared_ptr<ExportPreset> const& preset) = 0;
    virtual QModelIndex addNewPreset(boost::shared_ptr<ExportPreset> const& preset) = 0;
    virtual void exportCurrentPreset() = 0;
    virtual PresetTreeModel* getModel() const = 0;
};
