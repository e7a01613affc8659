#pragma once

#include "core/QThreadSafeTimer.h"

#include <QMutex>
#include <QObject>

// The process-wide batch pause manager: playback holds off the running export jobs for a while, so that
// the viewer gets the machine while it seeks or plays.
class BatchManager : public QObject
{
    Q_OBJECT

public:
    // Made on first use, on the thread that then runs its timer (the GUI thread).
    static BatchManager& Instance();

    bool isTimedPauseActive() const;

public slots:
    // True when this call paused the jobs; a later call while the pause lasts only moves its end.
    bool timedPause(int milliseconds);
    void timedPauseTimerEvent();
    // Ends the pause without the resume signal: the caller has resumed the jobs itself.
    void cancelTimedPause();

signals:
    void pauseRunningBatchJobs();
    void resumeRunningBatchJobs();

private:
    BatchManager();

    mutable QMutex mMutex;
    bool mTimedPauseActive = false;
    QThreadSafeTimer* mTimer;
};
