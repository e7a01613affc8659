#pragma once

#include <QObject>
#include <QTimer>

// The process-wide batch manager. For now it only holds off running exports for a while, so that the
// viewer gets the machine while it seeks or plays.
class BatchManager : public QObject
{
    Q_OBJECT

public:
    static BatchManager& instance();

    // The first call emits pauseRequested and starts the resume timer; later calls only restart it.
    // Runs on the GUI thread (the thread the manager lives on).
    void timedPause(int milliseconds);
    bool isTimedPauseActive() const { return m_resumeTimer.isActive(); }

signals:
    void pauseRequested();
    void resumeRequested();

private:
    BatchManager();
    void onResumeTimeout();

    QTimer m_resumeTimer;
};
