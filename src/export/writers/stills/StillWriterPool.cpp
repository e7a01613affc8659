/*
 * Hands tasks to threads that are started on demand, all under one mutex: start() waits for room,
 * claims an idle or new thread in the counts and queues the task, and work() runs it unlocked and
 * gives the claim back. Whenever the mutex is free, mIdle plus mBusy equals the number of threads.
 * mChanged wakes callers that wait for room or for the end; mTaskReady wakes the threads.
 */
#include "export/writers/stills/StillWriterPool.h"

#include <QRunnable>

#include <system_error>

StillWriterPool::~StillWriterPool()
{
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mBusy == 0; });
        mEnding = true;
    }
    mTaskReady.notify_all();
    for (std::thread& thread : mThreads)
        thread.join();
}

void StillWriterPool::setMaxWriters(int count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMaxWriters = count < 1 ? 1 : count;
    mChanged.notify_all();
}

bool StillWriterPool::start(QRunnable* task, std::string& why)
{
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mBusy < mMaxWriters; });
    if (mIdle == 0) {
        try {
            mThreads.emplace_back([this] { work(); });
        } catch (std::system_error const& e) {
            lock.unlock();
            why = e.what();
            if (task->autoDelete())
                delete task;
            return false;
        }
        ++mIdle;
    }
    // The thread is claimed here and not when it wakes, so a second caller cannot count on the
    // same one.
    --mIdle;
    ++mBusy;
    mTasks.push_back(task);
    mTaskReady.notify_one();
    return true;
}

void StillWriterPool::waitForDone()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mBusy == 0; });
}

void StillWriterPool::work()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mTaskReady.wait(lock, [this] { return !mTasks.empty() || mEnding; });
        if (mTasks.empty())
            return;
        QRunnable* const task = mTasks.front();
        mTasks.pop_front();
        lock.unlock();
        task->run();
        if (task->autoDelete())
            delete task;
        lock.lock();
        --mBusy;
        ++mIdle;
        mChanged.notify_all();
    }
}
