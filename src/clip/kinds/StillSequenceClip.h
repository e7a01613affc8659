#pragma once

#include "clip/kinds/ClipBase.h"

class QVariant;

namespace TOVA {

// Stand-in until the clip kinds are built: the numbered image sequence a file belongs to; loaded when
// the file exists.
class StillSequenceClip : public ClipBase
{
public:
    explicit StillSequenceClip(QString const& path);
    int getClipType() const override { return 10; }

    // Ends with "tiff", "tif" or "dpx", in any case (no dot needed).
    static bool isStillSequencePath(QString const& path);
    // Splits a sequence file name (or path) into the part ahead of the frame number (folders included),
    // the frame digits and the extension; false, with the outputs untouched, when it does not match.
    static bool parseFilename(QString const& path, QString* name, QString* frame, QString* extension, void*);

protected:
    bool hasSidecar() const override { return true; }
};

} // namespace TOVA
