#pragma once

#include "export/catcher/kinds/ExportJobNoPause.h"

// A job for a format this system cannot write: it runs at once and ends with the reason as its
// description, so that the batch row says why nothing was written. Owned by the batch list.
class ExportJobRefused : public ExportJobNoPause
{
public:
    explicit ExportJobRefused(QString reason);

    bool startJob() override;

private:
    QString mReason;
};
