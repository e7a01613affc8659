#pragma once

#include "core/Logger.h"
#include "export/jobs/ExportJob.h"

// What the job kinds not built yet share: they keep what the catcher gives them, and a run ends with an
// error instead of claiming output it did not write.
class PendingExportJob : public ExportJob
{
public:
    explicit PendingExportJob(char const* kind) : mKind(kind) {}

    bool startJob() override
    {
        Logger::Instance().log(1, "%s: this job kind is not available yet", mKind);
        setStatus(Error);
        return false;
    }

private:
    char const* mKind;
};
