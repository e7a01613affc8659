/*
 * Keeps a job's status, running time and texts, and lets other threads ask its thread to pause or
 * abort. Those requests only set flags and wake a sleeper; the job's own thread must act on them
 * by calling pauseLogic and shouldAbort. Status, texts, pause and abort each have their own lock,
 * and where setStatus needs two of them it takes mStatusLock before mDescriptionLock.
 */
#include "export/jobs/BatchJob.h"

#include "core/Logger.h"

#include <QDateTime>
#include <QReadLocker>
#include <QTime>
#include <QWriteLocker>

// Raised before use, so the first job gets id 1; being atomic, it gives jobs made on different
// threads different ids.
std::atomic<int> BatchJob::mLastJobId{0};

namespace {
// Qt needs these types registered by name before it can carry them in signals queued between
// threads.
struct MetaTypes
{
    MetaTypes()
    {
        qRegisterMetaType<BatchJob::JobStatus>("BatchJob::JobStatus");
        qRegisterMetaType<BatchJobPtr>("BatchJobPtr");
    }
};
} // namespace

BatchJob::BatchJob(QObject* parent) : QThread(parent), mJobId(++mLastJobId)
{
    // A local static is built once, by the first job, even when two threads create jobs at the
    // same time.
    static MetaTypes const registered;
    (void)registered;
}

BatchJob::~BatchJob()
{
    stopThread();
}

void BatchJob::stopThread()
{
    // The qualified calls go to this class's versions and bypass overrides, as this runs from
    // destructors.
    BatchJob::abortJob();
    if (isRunning() && QThread::currentThread() != this) {
        // unpause ignores a job that is not pausable, so the flag is forced; a thread still asleep
        // in pauseLogic would make the wait endless.
        mPausable = true;
        BatchJob::unpause();
        wait();
    }
}

QString BatchJob::durationText(qint64 milliseconds)
{
    // 25 hours are 90000000 ms; the remainder is 3600000 ms, shown as 01:00:00.000.
    return QTime(0, 0)
        .addMSecs(int(milliseconds % (24LL * 3600 * 1000)))
        .toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString BatchJob::statusText(JobStatus status)
{
    switch (status) {
    case NotQueued:
        return QStringLiteral("Not Queued");
    case Queued:
        return QStringLiteral("Queued");
    case Running:
        return QStringLiteral("Running");
    case Paused:
        return QStringLiteral("Paused");
    case Aborted:
        return QStringLiteral("Aborted");
    case Error:
        return QStringLiteral("Error");
    case FinishedWithError:
        return QStringLiteral("Finished with Error");
    case Finished:
        return QStringLiteral("Finished");
    }
    return QString();
}

void BatchJob::setStatus(JobStatus status)
{
    JobStatus old;
    {
        QWriteLocker lock(&mStatusLock);
        old = mStatus;
        mStatus = status;
        if (status == Running && old != Running) {
            // A return from Paused keeps the first start time and the sum so far; only the clock
            // starts afresh.
            if (old != Paused) {
                Logger::Instance().log(5, "Batch Job Started: %s", getName().toLocal8Bit().constData());
                // getName has given back its read lock by now; the lock is not recursive, so
                // holding both would block this thread.
                QWriteLocker texts(&mDescriptionLock);
                mStarttime = QDateTime::currentDateTime().toString(Qt::TextDate);
            }
            mClock.start();
        } else {
            // restart returns the time since the last start and zeroes the clock, so no stretch
            // counts twice: 5 s running, a pause, then 3 s more make 8 s.
            if (old == Running && (status == Paused || status == FinishedWithError || status == Finished))
                mRunningMs += mClock.restart();
            // A paused interval is never counted, also when the job ends from Paused.
            if (status == Finished && old != Finished) {
                // Coming from Running, the clock was emptied just above and this adds about 0 ms.
                // A job that never ran has an invalid clock with nothing to add.
                if (mClock.isValid() && old != Paused)
                    mRunningMs += mClock.restart();
                Logger::Instance().log(5, "Batch Job Complete: %s Duration: %s",
                                       getName().toLocal8Bit().constData(),
                                       durationText(mRunningMs).toLocal8Bit().constData());
            }
        }
    }
    // Emitted with the lock released, so a direct receiver may read the status.
    emit statusChanged(mJobId, old, status);
}

BatchJob::JobStatus BatchJob::getStatus() const
{
    QReadLocker lock(&mStatusLock);
    return mStatus;
}

// Defines a setter and getter pair under the shared text lock. The getter copies the string while
// it holds the lock, so a caller on another thread gets a whole value.
#define PELLIX_BATCH_TEXT(setter, getter, field)                                                             \
    void BatchJob::setter(QString const& value)                                                              \
    {                                                                                                        \
        QWriteLocker lock(&mDescriptionLock);                                                                \
        field = value;                                                                                       \
    }                                                                                                        \
    QString BatchJob::getter() const                                                                         \
    {                                                                                                        \
        QReadLocker lock(&mDescriptionLock);                                                                 \
        return field;                                                                                        \
    }

PELLIX_BATCH_TEXT(setName, getName, mName)
PELLIX_BATCH_TEXT(setFolder, getFolder, mFolder)
PELLIX_BATCH_TEXT(setLogFile, getLogFile, mLogFile)
PELLIX_BATCH_TEXT(setPresetName, getPresetName, mPresetName)
PELLIX_BATCH_TEXT(setLookPresetName, getLookPresetName, mLookPresetName)
PELLIX_BATCH_TEXT(setDescription, getDescription, mDescription)
#undef PELLIX_BATCH_TEXT

QString BatchJob::getStarttime() const
{
    QReadLocker lock(&mDescriptionLock);
    return mStarttime;
}

void BatchJob::pause()
{
    if (!mPausable)
        return;
    QMutexLocker lock(&mPauseMutex);
    // Only a request: the status stays as it is until the job's thread reaches pauseLogic.
    mPaused = true;
}

void BatchJob::unpause()
{
    if (!mPausable)
        return;
    QMutexLocker lock(&mPauseMutex);
    mPaused = false;
    ++mResumes;
    mPauseCondition.wakeAll();
}

bool BatchJob::shouldPause() const
{
    if (!mPausable)
        return false;
    QMutexLocker lock(&mPauseMutex);
    return mPaused;
}

void BatchJob::pauseLogic()
{
    // The mutex is held through setStatus and onPause, so neither an onPause override nor a direct
    // receiver of statusChanged may call pause, unpause or shouldPause here.
    QMutexLocker lock(&mPauseMutex);
    JobStatus const status = getStatus();
    if (!mPausable || status == Paused || !mPaused)
        return;
    setStatus(Paused);
    onPause();
    // If mResumes is 4, unpause makes it 5; should pause set mPaused again before this thread
    // wakes, the loop still ends, and the next pauseLogic call serves the new request.
    quint64 const resumes = mResumes;
    while (mPaused && mResumes == resumes)
        mPauseCondition.wait(&mPauseMutex);
    // The earlier status comes back after an abort too, so the job has to ask shouldAbort once it
    // returns from here.
    setStatus(status);
    onResume();
}

void BatchJob::abortJob()
{
    // A queued job has no thread that could report its end, so that is done here; a running one
    // reports its own.
    if (getStatus() == Queued)
        setStatus(Aborted);
    {
        // The flag is set before unpause, so a thread woken from its pause finds it at its next
        // shouldAbort.
        QMutexLocker lock(&mAbortMutex);
        mAbort = true;
    }
    unpause();
}

void BatchJob::abortJobAndWait()
{
    bool const pausable = mPausable;
    mPausable = true;
    abortJob();
    wait();
    mPausable = pausable;
}

bool BatchJob::shouldAbort() const
{
    QMutexLocker lock(&mAbortMutex);
    return mAbort;
}
