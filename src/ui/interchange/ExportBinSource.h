#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

class ZarnTovaProject;

namespace TOVA {
class LazyClip;
} // namespace TOVA

// What the export commands ask of the bin panel: the active project and the clips of the active bin.
class ExportBinSource
{
public:
    virtual ~ExportBinSource() = default;
    // Null when no project is open.
    virtual boost::shared_ptr<ZarnTovaProject> getActiveProject() const = 0;
    // Empty when no bin is open or nothing is selected.
    virtual QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const = 0;
    // The selected clips of the active bin, or all of them; 0 when no bin is open.
    virtual int getItemCountToExport(bool selectedOnly) const = 0;
};
