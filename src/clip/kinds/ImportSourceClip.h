#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// Stand-in until the clip kinds are built: an edit list to import; keeps the path and opens nothing.
class ImportSourceClip : public ClipBase
{
public:
    explicit ImportSourceClip(QString const& path) : ClipBase(path) {}
    int getClipType() const override { return 12; }
    // Ends with ".xml", ".fcpxml", ".edl" or ".ale", in any case.
    static bool isImportSourceClipPath(QString const& path);
};

} // namespace TOVA
