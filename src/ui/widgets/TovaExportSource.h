#pragma once

// A window whose contents the export tool can take: it counts what an export of it would cover.
class TovaExportSource
{
public:
    virtual ~TovaExportSource() = default;
    // All items, or only the selected ones when `selectedOnly`.
    virtual int getItemCountToExport(bool selectedOnly) const = 0;
};
