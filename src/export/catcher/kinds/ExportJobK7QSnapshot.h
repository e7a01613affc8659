#pragma once

#include "export/jobs/ExportJob.h"

#include <QElapsedTimer>

#include <atomic>

class ExportPreset;
namespace TOVA {
class Clip;
}

// Saves one frame of a raw clip, undecoded, as a raw clip of its own with the source's look, framing and
// handles in its sidecar.
class ExportJobK7QSnapshot : public ExportJob
{
public:
    ExportJobK7QSnapshot(boost::shared_ptr<TOVA::Clip> const& clip,
                         boost::shared_ptr<ExportPreset> const& preset, unsigned long frame);
    ~ExportJobK7QSnapshot() override;

    void run() override;
    // Never pausable: a pause shows as running.
    void setStatus(JobStatus status) override;
    int getElapsedTime() const override { return mElapsed.load(); }

    // "<folder><name>.K7Q".
    static QString constructRawFilename(QString const& folder, QString const& name);

    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    unsigned long frame() const { return mFrame; }

private:
    void fail();

    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
    unsigned long const mFrame;
    std::atomic<int> mElapsed{0};
    QElapsedTimer mTimer;
};
