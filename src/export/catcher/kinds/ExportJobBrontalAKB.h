#pragma once

#include "export/catcher/kinds/ClipFrameJob.h"

namespace K7QSDK {
class Clip;
}

// Renders one frame of a raw clip with the advanced debayer and writes it as a TIFF still, with the
// decode's progress on the job's bar.
class ExportJobBrontalAKB : public ClipFrameJob
{
public:
    using ClipFrameJob::ClipFrameJob;
    ~ExportJobBrontalAKB() override;

    void run() override;

    // "<folder><name>.tif".
    static QString constructRawFilename(QString const& folder, QString const& name);

    // The decode's progress: done / (total + 2), so the bar reaches 1 only once the still is written;
    // false asks the decode to stop.
    static bool BrontalAKBCallback(void* job, K7QSDK::Clip* clip, unsigned long unused, unsigned long done,
                                   unsigned long total);
};
