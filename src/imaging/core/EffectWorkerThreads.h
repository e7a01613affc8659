#pragma once

#include <functional>
#include <memory>

namespace Effect {

// Threads an effect keeps from frame to frame, so that a multi-threaded pass does not start and join its
// workers for every frame. Several callers may run at once; each caller works on its own job too, so a
// job never waits for a free thread and a pass with no threads to spare still finishes.
class WorkerThreads
{
public:
    WorkerThreads();
    ~WorkerThreads(); // joins every thread
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Runs task(k) once for every k in [0, count), task(0) on the caller, and returns when all have run.
    // Threads are started when first needed, up to count - 1 of them.
    // A task that found no memory is thrown again here as std::bad_alloc, once every task has ended.
    void run(int count, const std::function<void(int)>& task);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Effect
