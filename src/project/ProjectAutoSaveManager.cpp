/*
 * Drives a repeating timer from shared autosave settings and turns its timeouts into
 * autoSaveRequested().
 */
#include "project/ProjectAutoSaveManager.h"

#include <QTimer>

#include <algorithm>
#include <climits>

ProjectAutoSaveManager::ProjectAutoSaveManager(ProjectAutoSaveSettingsPtr const& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &ProjectAutoSaveManager::onTimeout);
}

// INT_MAX / 60000 is 35791, so 40000 minutes become 35791 * 60000 = 2147460000, which still fits
// an int, and 0 becomes 60000.
int ProjectAutoSaveManager::intervalMilliseconds(int minutes)
{
    // 0 would fire on every pass of the event loop and a negative period is refused by the timer.
    return std::clamp(minutes, 1, INT_MAX / 60000) * 60000;
}

void ProjectAutoSaveManager::onSettingsChanged()
{
    if (!m_settings) {
        m_timer->stop();
        return;
    }
    m_timer->setInterval(intervalMilliseconds(m_settings->saveInterval));
    if (m_settings->enabled)
        m_timer->start();
    else
        m_timer->stop();
}

void ProjectAutoSaveManager::onTimeout()
{
    // The settings are shared and may have been switched off without a notification since the
    // timer started.
    if (m_settings && m_settings->enabled)
        emit autoSaveRequested();
}
