#pragma once

#include <QReadWriteLock>
#include <QThread>

#include <atomic>

namespace TIMELINE {

// The read/write lock a timeline shares with its tracks, held by shared reference so that a track kept by
// an undo command outlives its timeline safely. Recursive for writing; a thread that holds it for writing
// may read without asking again (a plain recursive lock would deadlock there), so queries can run from
// inside edits.
class TimelineLock
{
public:
    TimelineLock() : m_lock(QReadWriteLock::Recursive) {}
    TimelineLock(TimelineLock const&) = delete;
    TimelineLock& operator=(TimelineLock const&) = delete;

    // False when the calling thread already writes: nothing was taken then.
    bool lockForRead()
    {
        if (m_writer.load(std::memory_order_acquire) == QThread::currentThreadId())
            return false;
        m_lock.lockForRead();
        return true;
    }
    void unlockRead() { m_lock.unlock(); }

    void lockForWrite()
    {
        m_lock.lockForWrite();
        if (m_writeDepth++ == 0)
            m_writer.store(QThread::currentThreadId(), std::memory_order_release);
    }
    void unlockWrite()
    {
        if (--m_writeDepth == 0)
            m_writer.store(nullptr, std::memory_order_release);
        m_lock.unlock();
    }

private:
    QReadWriteLock m_lock;
    std::atomic<Qt::HANDLE> m_writer{nullptr};
    int m_writeDepth = 0; // touched only by the writing thread
};

// Scoped read lock; a null lock locks nothing.
class TimelineReadLocker
{
public:
    explicit TimelineReadLocker(TimelineLock* lock) : m_lock(lock && lock->lockForRead() ? lock : nullptr) {}
    ~TimelineReadLocker() { unlock(); }
    TimelineReadLocker(TimelineReadLocker const&) = delete;
    TimelineReadLocker& operator=(TimelineReadLocker const&) = delete;
    void unlock()
    {
        if (m_lock)
            m_lock->unlockRead();
        m_lock = nullptr;
    }

private:
    TimelineLock* m_lock;
};

// Scoped write lock; a null lock locks nothing.
class TimelineWriteLocker
{
public:
    explicit TimelineWriteLocker(TimelineLock* lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock->lockForWrite();
    }
    ~TimelineWriteLocker() { unlock(); }
    TimelineWriteLocker(TimelineWriteLocker const&) = delete;
    TimelineWriteLocker& operator=(TimelineWriteLocker const&) = delete;
    void unlock()
    {
        if (m_lock)
            m_lock->unlockWrite();
        m_lock = nullptr;
    }

private:
    TimelineLock* m_lock;
};

} // namespace TIMELINE
