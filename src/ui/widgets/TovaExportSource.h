#pragma once

// A window whose contents the export tool can take: it counts what an export of it would cover.
class TovaExportSource
{
public:
    virtual ~TovaExportSource() = default;
    // All items, or only the selected ones when `selectedOnly`.
    virtual int getItemCountToExport(bool selectedOnly) const = 0;
    // False when an export of it would have no sound at all (a timeline whose audio tracks hold nothing);
    // a source that cannot tell answers true.
    virtual bool hasSoundToExport() const { return true; }
};
