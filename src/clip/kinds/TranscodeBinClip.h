#pragma once

#include "clip/kinds/BinClip.h"

namespace TOVA {

// A bin kept apart for transcode results, known by its name followed by ".transcodebinclip". Its copy
// keeps the entries and the name only.
class TranscodeBinClip : public BinClip
{
public:
    explicit TranscodeBinClip(QString const& name) : BinClip(name) {}

    QString path() const override;
    int getClipType() const override { return 6; }
    boost::shared_ptr<Clip> copy(bool first, bool second) override;
};

} // namespace TOVA
