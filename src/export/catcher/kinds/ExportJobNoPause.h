#pragma once

#include "export/jobs/ExportJob.h"

#include <atomic>

// What the renderer kinds share: they cannot pause (a pause shows as running) and report the elapsed time
// their run stores.
class ExportJobNoPause : public ExportJob
{
public:
    void setStatus(JobStatus status) override { ExportJob::setStatus(status == Paused ? Running : status); }
    void pause() override {}
    void unpause() override {}
    bool shouldPause() const override { return false; }
    void onPause() override {}
    int getElapsedTime() const override { return mElapsed.load(); }

protected:
    std::atomic<int> mElapsed{0};
};
