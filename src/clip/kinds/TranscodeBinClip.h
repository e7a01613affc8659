#pragma once

#include "clip/kinds/BinClip.h"

namespace TOVA {

// Stand-in until the clip kinds are built: an empty transcode bin of a name.
class TranscodeBinClip : public BinClip
{
public:
    explicit TranscodeBinClip(QString const& name) : BinClip(name) {}
    int getClipType() const override { return 6; }
};

} // namespace TOVA
