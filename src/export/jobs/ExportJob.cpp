#include "export/jobs/ExportJob.h"

#include "export/jobs/ZarnImageProcessorList.h"

#include "core/Logger.h"

#include <new>

ExportJob::ExportJob(QObject* parent) : BatchJob(parent) {}

// The thread ends before the chain it may still use is freed.
ExportJob::~ExportJob()
{
    stopThread();
    // A run frees its chain when it ends; a chain that never ran has no writes to wait for.
    releaseExportStack(false);
}

void ExportJob::run()
{
    if (shouldAbort() || getStatus() == Aborted) {
        abortJob();
        // Aborted before its thread got here: the job must not stay Running.
        if (getStatus() != Aborted)
            setStatus(Aborted);
        return;
    }
    try {
        startJob();
    } catch (std::bad_alloc const&) {
        // A job that finds no memory ends with that reason; the program and the other jobs go on.
        Logger::Instance().log(3, "Export job: out of memory");
        abortJob();
        // The writers end what they hold and remove what they had not finished.
        if (ZarnImageProcessorList* const stack = exportStack())
            stack->cancel();
        setDescription(ZarnImageProcessor::getErrorString(ZarnImageProcessor::OutOfMemory));
        setStatus(FinishedWithError);
        return;
    }
    if (getStatus() == Error) {
        abortJob();
        setStatus(FinishedWithError);
        return;
    }
    JobStatus const status = getStatus();
    if (status != Aborted && status != FinishedWithError)
        setStatus(Finished);
}

void ExportJob::setExportStack(ZarnImageProcessorList* stack)
{
    QMutexLocker lock(&mStackMutex);
    mExportStack.reset(stack);
    if (mExportStack)
        mExportStack->setExportJob(this);
}

ZarnImageProcessorList* ExportJob::exportStack() const
{
    QMutexLocker lock(&mStackMutex);
    return mExportStack.get();
}

void ExportJob::enableBurnIn(DrawTextOnFrames onFrames, std::uint64_t onFramesCount, float height,
                             float location, QColor const& textColor, QColor const& boxColor,
                             DrawTextFont font, QString const& lowerLeft, QString const& upperLeft,
                             QString const& lowerRight, QString const& upperRight)
{
    mBurnInOnFrames = onFrames;
    mBurnInOnFramesCount = onFramesCount;
    mBurnInHeight = height;
    mBurnInLocation = location;
    mBurnInTextColor = textColor;
    mBurnInBoxColor = boxColor;
    mBurnInFont = font;
    mLowerLeftText = lowerLeft;
    mUpperLeftText = upperLeft;
    mLowerRightText = lowerRight;
    mUpperRightText = upperRight;
    mBurnInEnabled = true;
}

void ExportJob::exportClipFinished()
{
    JobStatus const status = getStatus();
    bool const abandoned =
        status == Aborted || status == Error || status == FinishedWithError || shouldAbort();
    releaseExportStack(abandoned);
}

void ExportJob::releaseExportStack(bool cancel)
{
    std::unique_ptr<ZarnImageProcessorList> stack;
    {
        QMutexLocker lock(&mStackMutex);
        stack = std::move(mExportStack);
    }
    if (!stack)
        return;
    // A cancel returns once the writers are done, so none reports to the job after it is gone.
    if (cancel)
        stack->cancel();
    stack->setExportJob(nullptr);
}

void ExportJob::enableCrop(std::uint64_t originX, std::uint64_t originY, std::uint64_t sourceResX,
                           std::uint64_t sourceResY, std::uint64_t cropX, std::uint64_t cropY)
{
    mCropOriginX = originX;
    mCropOriginY = originY;
    mCropSourceResX = sourceResX;
    mCropSourceResY = sourceResY;
    mCropX = cropX;
    mCropY = cropY;
    mCropEnabled = true;
}
