/*
 * Counts down in ticks of a single Qt timer that runs from construction to destruction. Starting,
 * stopping and the setters only change fields under the mutex and leave that Qt timer alone;
 * timerEvent() does the counting. The countdown is active while m_remaining is not negative.
 */
#include "core/QThreadSafeTimer.h"

#include <QMutexLocker>
#include <QTimerEvent>

QThreadSafeTimer::QThreadSafeTimer(QObject* parent) : QObject(parent)
{
    QMutexLocker lock(&m_mutex);
    m_timerId = startTimer(kTickMilliseconds, Qt::CoarseTimer);
}

QThreadSafeTimer::~QThreadSafeTimer()
{
    QMutexLocker lock(&m_mutex);
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    m_interval = -1;
    m_remaining = -1;
    m_singleShot = true;
}

void QThreadSafeTimer::start(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_interval = milliseconds;
    m_remaining = milliseconds;
}

void QThreadSafeTimer::start()
{
    QMutexLocker lock(&m_mutex);
    m_remaining = m_interval;
}

void QThreadSafeTimer::stop()
{
    QMutexLocker lock(&m_mutex);
    m_remaining = -1;
}

void QThreadSafeTimer::setInterval(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    // A countdown under way keeps its remaining time; the new interval counts from the next reload
    // or start().
    m_interval = milliseconds;
}

void QThreadSafeTimer::setSingleShot(bool singleShot)
{
    QMutexLocker lock(&m_mutex);
    m_singleShot = singleShot;
}

int QThreadSafeTimer::interval() const
{
    QMutexLocker lock(&m_mutex);
    return m_interval;
}

int QThreadSafeTimer::timerId() const
{
    QMutexLocker lock(&m_mutex);
    return m_timerId;
}

bool QThreadSafeTimer::isActive() const
{
    QMutexLocker lock(&m_mutex);
    return m_remaining >= 0;
}

bool QThreadSafeTimer::isSingleShot() const
{
    QMutexLocker lock(&m_mutex);
    return m_singleShot;
}

void QThreadSafeTimer::timerEvent(QTimerEvent* event)
{
    {
        QMutexLocker lock(&m_mutex);
        if (event->timerId() != m_timerId) {
            lock.unlock();
            QObject::timerEvent(event);
            return;
        }
        if (m_remaining < 0)
            return;
        // Fires on the tick that would use up the rest: an interval of 2.5 ticks goes to 1.5, then
        // 0.5, and fires on the third.
        if (m_remaining > kTickMilliseconds) {
            m_remaining -= kTickMilliseconds;
            return;
        }
        // Set before the signal goes out, so that a start() or stop() by a receiver is not
        // overwritten. An interval of 0 fires on every tick.
        m_remaining = m_singleShot ? -1 : m_interval;
    }
    // Outside the lock, so that receivers may restart or stop the timer.
    emit timeout();
}
