#pragma once

#include "export/formats/OpenInMode.h"

#include <QElapsedTimer>
#include <QMetaType>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <functional>

// A unit of export work with its own thread: a status the batch list shows, a pause and abort handshake
// with the GUI thread, and the texts of its row.
class BatchJob : public QThread
{
    Q_OBJECT

public:
    enum JobStatus : int
    {
        NotQueued = 0,
        Queued = 1,
        Running = 2,
        Paused = 3,
        Aborted = 4,
        Error = 5,
        FinishedWithError = 6,
        Finished = 7,
    };
    Q_ENUM(JobStatus)

    enum JobMode : int
    {
        Sequential = 0,
        Parallel = 1,
    };

    explicit BatchJob(QObject* parent = nullptr);
    // Aborts, and waits for a thread that still runs, so the job never dies under its own thread.
    ~BatchJob() override;

    void run() override {}
    virtual void setStatus(JobStatus status);
    virtual JobStatus getStatus() const;
    virtual bool inProgress() const { return getStatus() == Running; }
    virtual void setName(QString const& name);
    virtual void setFolder(QString const& folder);
    virtual void setLogFile(QString const& file);
    virtual void setPresetName(QString const& name);
    virtual void setLookPresetName(QString const& name);
    virtual void setDescription(QString const& description);
    virtual void setOpenInMode(OpenInMode mode) { mOpenInMode = mode; }
    virtual void setRenderNow(bool now) { mRenderNow = now; }
    virtual void pause();
    virtual void unpause();
    virtual void abortJob();
    // From another thread than the job's own: wakes a paused job and returns once its thread has ended.
    virtual void abortJobAndWait();
    virtual bool shouldAbort() const;
    // How long an aborted job may take to end of itself, at most, before a forced cancel ends its thread;
    // 0 for a job that ends at once.
    virtual int stopDeadlineMs() const { return 0; }
    virtual bool shouldPause() const;
    virtual void onPause() {}
    virtual QString getName() const;
    virtual QString getFolder() const;
    virtual QString getDescription() const;
    virtual QString getLogFile() const;
    virtual QString getPresetName() const;
    virtual QString getLookPresetName() const;
    virtual QString getStarttime() const;
    virtual float getProgress() const { return 0.0f; }
    virtual void setMode(JobMode mode) { mMode = mode; }
    virtual JobMode getMode() const { return mMode; }
    virtual OpenInMode getOpenInMode() const { return mOpenInMode; }
    virtual bool getRenderNow() const { return mRenderNow; }
    virtual int getElapsedTime() const { return 0; }
    virtual void onResume() {}

    // Called by a pausable kind on its own thread between units of work.
    void pauseLogic();

    // Asked on the GUI thread before the job starts: a reason makes it end "Finished with Error" unstarted.
    void setStartCheck(std::function<QString()> check) { mStartCheck = std::move(check); }
    QString startRefusal() const { return mStartCheck ? mStartCheck() : QString(); }

    int getJobId() const { return mJobId; }
    bool isPausable() const { return mPausable; }
    // The running time as the completion line shows it: a time of day, so it wraps after 24 hours.
    static QString durationText(qint64 milliseconds);
    // The status as the batch list and the renderers show it ("Finished with Error").
    static QString statusText(JobStatus status);

signals:
    void statusChanged(int id, BatchJob::JobStatus oldStatus, BatchJob::JobStatus newStatus);

protected:
    void setPausable(bool pausable) { mPausable = pausable; }
    // Aborts and waits for a thread that still runs; every kind that overrides run calls it in its
    // destructor, before its own members go.
    void stopThread();

private:
    // Guards mDescription and, since a kind may rename itself from its thread, the other texts too.
    mutable QReadWriteLock mDescriptionLock;
    mutable QMutex mPauseMutex;
    mutable QMutex mAbortMutex;
    bool mPaused = false;
    // Counts the resumes: a pause asked for again before the paused thread woke must not swallow the resume.
    quint64 mResumes = 0;
    bool mAbort = false;
    QWaitCondition mPauseCondition;
    QElapsedTimer mClock;
    qint64 mRunningMs = 0;
    int const mJobId;
    QString mName;
    QString mDescription;
    QString mLogFile;
    QString mFolder;
    QString mPresetName;
    QString mLookPresetName;
    QString mStarttime;
    mutable QReadWriteLock mStatusLock;
    JobStatus mStatus = NotQueued;
    JobMode mMode = Sequential;
    OpenInMode mOpenInMode = OpenInNone;
    bool mRenderNow = false;
    std::atomic<bool> mPausable{false};
    std::function<QString()> mStartCheck;

    static std::atomic<int> mLastJobId;
};

using BatchJobPtr = boost::shared_ptr<BatchJob>;

Q_DECLARE_METATYPE(BatchJob::JobStatus)
Q_DECLARE_METATYPE(BatchJobPtr)
