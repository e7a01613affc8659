#pragma once

#include "export/jobs/ExportJob.h"

#include <QElapsedTimer>

#include <atomic>

class ExportPreset;
namespace K7QSDK {
class Clip;
}
namespace TOVA {
class Clip;
}

// Renders one frame of a raw clip with the advanced debayer and writes it as a TIFF still, with the
// decode's progress on the job's bar.
class ExportJobBrontalAKB : public ExportJob
{
public:
    ExportJobBrontalAKB(boost::shared_ptr<TOVA::Clip> const& clip,
                        boost::shared_ptr<ExportPreset> const& preset, unsigned long frame);
    ~ExportJobBrontalAKB() override;

    void run() override;
    // Never pausable: a pause shows as running.
    void setStatus(JobStatus status) override;
    int getElapsedTime() const override { return mElapsed.load(); }

    // "<folder><name>.tif".
    static QString constructRawFilename(QString const& folder, QString const& name);

    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    unsigned long frame() const { return mFrame; }

    // The decode's progress: done / (total + 2), so the bar reaches 1 only once the still is written;
    // false asks the decode to stop.
    static bool BrontalAKBCallback(void* job, K7QSDK::Clip* clip, unsigned long unused, unsigned long done,
                                   unsigned long total);

private:
    void fail();
    void finish(JobStatus status);

    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
    unsigned long const mFrame;
    std::atomic<int> mElapsed{0};
    QElapsedTimer mTimer;
};
