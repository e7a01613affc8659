#pragma once

#include "export/jobs/ExportJob.h"

#include <QElapsedTimer>
#include <QList>

#include <atomic>
#include <cstdint>

class ExportPreset;
namespace TOVA {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
}

// Makes a QuickTime wrapper movie per clip through the export helper program, for one clip, a clip list
// or every slug of a timeline (which also gets edit lists that point at the wrappers).
class ExportJobQTWrapper : public ExportJob
{
    Q_OBJECT

public:
    // The options of the preset's first format.
    struct Options
    {
        bool fcpXml = false;
        bool fcpxXml = false;
        int wrapperLink = 1;
        bool framing = false;
        bool sendToFcp = false;
    };

    ExportJobQTWrapper(boost::shared_ptr<TOVA::Clip> const& clip,
                       boost::shared_ptr<ExportPreset> const& preset);
    ExportJobQTWrapper(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                       boost::shared_ptr<ExportPreset> const& preset);
    ExportJobQTWrapper(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                       boost::shared_ptr<ExportPreset> const& preset);
    ~ExportJobQTWrapper() override;

    void run() override;
    // Never pausable: a pause shows as running.
    void setStatus(JobStatus status) override { ExportJob::setStatus(status == Paused ? Running : status); }
    int getElapsedTime() const override { return mElapsed.load(); }

    static Options getExporterData(QString const& text);

    // One helper run for a one-clip timeline: the wrapper's path and the helper's log file come back, and
    // on a failure why, in a user's words, where a text is given. A job given here is watched for an abort,
    // which ends the run and tells the helper.
    static bool exportWrappers(QString const& name, QString const& folder,
                               boost::shared_ptr<ExportPreset> const& preset,
                               boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, QString& finalPath,
                               QString& logPath, BatchJob const* job = nullptr, QString* why = nullptr);

    QList<boost::shared_ptr<TOVA::Clip>> clips() const { return mClips; }
    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline() const { return mTimeline; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    Options const& options() const { return mOptions; }

private:
    // The first clip of the job whose look names a LUT that cannot be used, said as the other front ends say
    // it; empty when every look can be applied.
    QString lookFault() const;
    bool exportQTWrappersTimeline();
    bool exportQTWrappersClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    bool exportQTWrappersClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                              QString const& name, QString& finalPath);
    void storeElapsed() { mElapsed = int(mStart.elapsed()); }

    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    boost::shared_ptr<TOVA::Clip> mClip;
    QList<boost::shared_ptr<TOVA::Clip>> mClips;
    bool const mTimelineForm;
    std::uint64_t mDone = 0;
    std::uint64_t mTotal = 0;
    boost::shared_ptr<ExportPreset> mPreset;
    std::atomic<int> mElapsed{0};
    QElapsedTimer mStart;
    Options mOptions;
};
