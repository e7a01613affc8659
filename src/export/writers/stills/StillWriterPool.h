#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QRunnable;

// The writer threads of one still exporter, at most a given number busy at once. Unlike a QThreadPool,
// a writer whose thread cannot start is refused to the caller with the reason: a pool that only warns
// would leave its task unrun and every wait for it hanging.
class StillWriterPool
{
public:
    StillWriterPool() = default;
    // Waits for the tasks handed over, then ends the threads.
    ~StillWriterPool();
    StillWriterPool(StillWriterPool const&) = delete;
    StillWriterPool& operator=(StillWriterPool const&) = delete;

    // Tasks handed over after this wait for one of that many writers.
    void setMaxWriters(int count);
    // Waits for a free writer and hands it the task, starting a thread when none is idle; deletes the task
    // after its run when it auto-deletes. False, with the reason in `why` and the task deleted likewise,
    // when no thread could start for it.
    bool start(QRunnable* task, std::string& why);
    // Returns once every task handed over has run. Any thread may call it.
    void waitForDone();

private:
    void work();

    std::mutex mMutex;
    std::condition_variable mTaskReady;
    std::condition_variable mChanged;
    std::deque<QRunnable*> mTasks;
    std::vector<std::thread> mThreads;
    int mMaxWriters = 1;
    // Tasks handed over and not yet run to their end.
    int mBusy = 0;
    // Threads holding no task, and so free to take the next.
    int mIdle = 0;
    bool mEnding = false;
};
