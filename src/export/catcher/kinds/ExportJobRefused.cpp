/*
 * Does all its work in startJob: logs and shows the reason, fills the progress and ends in error.
 */
#include "export/catcher/kinds/ExportJobRefused.h"

#include "core/Logger.h"

ExportJobRefused::ExportJobRefused(QString reason) : mReason(std::move(reason)) {}

bool ExportJobRefused::startJob()
{
    Logger::Instance().log(1, "Export refused: %s", mReason.toLocal8Bit().constData());
    setDescription(mReason);
    setProgress(1.0f);
    setStatus(FinishedWithError);
    return false;
}
