#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// A project file; known by its file path.
class ProjectClip : public ClipBase
{
public:
    explicit ProjectClip(QString const& path) : ClipBase(path) {}
    boost::shared_ptr<Clip> copy(bool, bool) override
    {
        return boost::shared_ptr<Clip>(new ProjectClip(path()));
    }
    int getClipType() const override { return 11; }
    // Ends with ".plx", with case.
    static bool isProjectClipPath(QString const& path);
};

} // namespace TOVA
