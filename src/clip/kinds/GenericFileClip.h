#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// Stand-in until the clip kinds are built: any other file shown in a bin; keeps the path and opens nothing.
class GenericFileClip : public ClipBase
{
public:
    explicit GenericFileClip(QString const& path) : ClipBase(path) {}
    int getClipType() const override { return 14; }
};

} // namespace TOVA
