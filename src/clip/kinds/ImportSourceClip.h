#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// An edit list that can be imported; known by its file path.
class ImportSourceClip : public ClipBase
{
public:
    explicit ImportSourceClip(QString const& path) : ClipBase(path) {}
    boost::shared_ptr<Clip> copy(bool, bool) override
    {
        return boost::shared_ptr<Clip>(new ImportSourceClip(path()));
    }
    int getClipType() const override { return 12; }
    // Ends with ".xml", ".fcpxml", ".edl" or ".ale", in any case.
    static bool isImportSourceClipPath(QString const& path);
};

} // namespace TOVA
