#pragma once

#include "export/catcher/kinds/PendingExportJob.h"

#include <QList>

class ExportPreset;
namespace TOVA {
class Clip;
}

// Writes one command-line render script for a clip list.
class ExportJobVoltrunScript : public PendingExportJob
{
public:
    ExportJobVoltrunScript(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                           boost::shared_ptr<ExportPreset> const& preset)
        : PendingExportJob("ExportJobVoltrunScript"), mClips(clips), mPreset(preset)
    {
    }
    ~ExportJobVoltrunScript() override { stopThread(); }

    QList<boost::shared_ptr<TOVA::Clip>> clips() const { return mClips; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }

private:
    QList<boost::shared_ptr<TOVA::Clip>> mClips;
    boost::shared_ptr<ExportPreset> mPreset;
};
