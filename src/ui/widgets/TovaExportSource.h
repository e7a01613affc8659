#pragma once

// A window that supplies items to the export tool.
class TovaExportSource
{
public:
    virtual ~TovaExportSource() = default;
    // How many items an export would take: the selected ones only, or all.
    virtual int getItemCountToExport(bool selectedOnly) const = 0;
};
