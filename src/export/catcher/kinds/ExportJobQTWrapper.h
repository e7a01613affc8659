#pragma once

#include "export/catcher/kinds/PendingExportJob.h"

#include <QList>

class ExportPreset;
namespace TOVA {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
}

// Writes QuickTime files that refer to the raw frames of a clip, a timeline or a clip list.
class ExportJobQTWrapper : public PendingExportJob
{
public:
    ExportJobQTWrapper(boost::shared_ptr<TOVA::Clip> const& clip,
                       boost::shared_ptr<ExportPreset> const& preset)
        : PendingExportJob("ExportJobQTWrapper"), mClips{clip}, mPreset(preset)
    {
    }
    ExportJobQTWrapper(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                       boost::shared_ptr<ExportPreset> const& preset)
        : PendingExportJob("ExportJobQTWrapper"), mTimeline(timeline), mPreset(preset)
    {
    }
    ExportJobQTWrapper(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                       boost::shared_ptr<ExportPreset> const& preset)
        : PendingExportJob("ExportJobQTWrapper"), mClips(clips), mPreset(preset)
    {
    }
    ~ExportJobQTWrapper() override { stopThread(); }

    // Writes the wrappers of a timeline's clips; not available yet, so it reports that none were written.
    static bool exportWrappers(QString const&, QString const&, boost::shared_ptr<ExportPreset> const&,
                               boost::shared_ptr<TIMELINE::TimeLine_Core> const&, QString&, QString&)
    {
        Logger::Instance().log(1, "ExportJobQTWrapper: this job kind is not available yet");
        return false;
    }

    QList<boost::shared_ptr<TOVA::Clip>> clips() const { return mClips; }
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline() const { return mTimeline; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }

private:
    QList<boost::shared_ptr<TOVA::Clip>> mClips;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    boost::shared_ptr<ExportPreset> mPreset;
};
