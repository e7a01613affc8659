#include "export/jobs/BatchManager.h"

BatchManager& BatchManager::instance()
{
    static BatchManager manager;
    return manager;
}

BatchManager::BatchManager()
{
    m_resumeTimer.setSingleShot(true);
    connect(&m_resumeTimer, &QTimer::timeout, this, &BatchManager::onResumeTimeout);
}

void BatchManager::timedPause(int milliseconds)
{
    bool const first = !m_resumeTimer.isActive();
    m_resumeTimer.start(milliseconds);
    if (first)
        emit pauseRequested();
}

void BatchManager::onResumeTimeout()
{
    emit resumeRequested();
}
