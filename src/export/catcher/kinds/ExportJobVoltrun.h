#pragma once

#include "export/catcher/kinds/PendingExportJob.h"

class ExportPreset;
namespace TOVA {
class Clip;
}

// Renders one clip through the command-line renderer.
class ExportJobVoltrun : public PendingExportJob
{
public:
    ExportJobVoltrun(boost::shared_ptr<TOVA::Clip> const& clip, boost::shared_ptr<ExportPreset> const& preset)
        : PendingExportJob("ExportJobVoltrun"), mClip(clip), mPreset(preset)
    {
    }
    ~ExportJobVoltrun() override { stopThread(); }

    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }

private:
    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
};
