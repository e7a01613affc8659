#pragma once

#include <boost/shared_ptr.hpp>

class ExportPreset;

// What the export tool offers the snapshot exporter: the preset of its current selection.
class ExportPresetSource
{
public:
    virtual ~ExportPresetSource() = default;
    // A new preset loaded for the current selection, or null when nothing loads.
    virtual boost::shared_ptr<ExportPreset> selectedPreset() = 0;
};
