#pragma once

#include "export/catcher/kinds/PendingExportJob.h"

// Writes one frame of a clip as a still through the advanced debayer.
class ExportJobBrontalAKB : public PendingFrameJob
{
public:
    ExportJobBrontalAKB(boost::shared_ptr<TOVA::Clip> const& clip,
                        boost::shared_ptr<ExportPreset> const& preset, unsigned long frame)
        : PendingFrameJob("ExportJobBrontalAKB", clip, preset, frame)
    {
    }
    ~ExportJobBrontalAKB() override { stopThread(); }
};
