#pragma once

#include "export/catcher/kinds/ClipFrameJob.h"

// Saves one frame of a raw clip, undecoded, as a raw clip of its own with the source's look, framing and
// handles in its sidecar.
class ExportJobK7QSnapshot : public ClipFrameJob
{
public:
    using ClipFrameJob::ClipFrameJob;
    ~ExportJobK7QSnapshot() override;

    void run() override;

    // "<folder><name>.K7Q".
    static QString constructRawFilename(QString const& folder, QString const& name);
};
