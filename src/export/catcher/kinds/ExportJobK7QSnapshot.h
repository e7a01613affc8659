#pragma once

#include "export/catcher/kinds/PendingExportJob.h"

// Writes one frame of a clip as a raw clip of its own.
class ExportJobK7QSnapshot : public PendingFrameJob
{
public:
    ExportJobK7QSnapshot(boost::shared_ptr<TOVA::Clip> const& clip,
                         boost::shared_ptr<ExportPreset> const& preset, unsigned long frame)
        : PendingFrameJob("ExportJobK7QSnapshot", clip, preset, frame)
    {
    }
    ~ExportJobK7QSnapshot() override { stopThread(); }
};
