#include "export/jobs/BatchManager.h"

BatchManager& BatchManager::Instance()
{
    static BatchManager manager;
    return manager;
}

BatchManager::BatchManager() : mTimer(new QThreadSafeTimer(this))
{
    connect(mTimer, &QThreadSafeTimer::timeout, this, &BatchManager::timedPauseTimerEvent);
}

bool BatchManager::isTimedPauseActive() const
{
    QMutexLocker lock(&mMutex);
    return mTimedPauseActive;
}

bool BatchManager::timedPause(int milliseconds)
{
    QMutexLocker lock(&mMutex);
    if (mTimedPauseActive) {
        mTimer->start(milliseconds);
        return false;
    }
    emit pauseRunningBatchJobs();
    mTimedPauseActive = true;
    mTimer->setSingleShot(true);
    mTimer->start(milliseconds);
    return true;
}

void BatchManager::timedPauseTimerEvent()
{
    QMutexLocker lock(&mMutex);
    mTimer->stop();
    mTimedPauseActive = false;
    emit resumeRunningBatchJobs();
}

void BatchManager::cancelTimedPause()
{
    QMutexLocker lock(&mMutex);
    mTimedPauseActive = false;
    mTimer->stop();
}
