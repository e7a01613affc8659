#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// Stand-in until the clip kinds are built: a folder shown in a bin; keeps the path and opens nothing.
class FolderClip : public ClipBase
{
public:
    explicit FolderClip(QString const& path) : ClipBase(path) {}
    int getClipType() const override { return 7; }
};

} // namespace TOVA
