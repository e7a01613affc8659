#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// Stand-in until the clip kinds are built: a project file; keeps the path and opens nothing.
class ProjectClip : public ClipBase
{
public:
    explicit ProjectClip(QString const& path) : ClipBase(path) {}
    int getClipType() const override { return 11; }
    // Ends with ".plx", with case.
    static bool isProjectClipPath(QString const& path);
};

} // namespace TOVA
