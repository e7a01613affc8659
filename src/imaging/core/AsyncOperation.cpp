/*
 * Keeps one state behind a mutex and lets threads sleep until it changes. finish and abort store a
 * final state and wake the waiters under the mutex, then emit stateChanged after releasing it, so
 * a slot may call currentState without deadlock. Both public waits go through waitUntil, whose
 * waiter count holds the destructor back until the last waiting thread has left.
 */
#include "imaging/core/AsyncOperation.h"

AsyncOperation::~AsyncOperation()
{
    boost::unique_lock<boost::mutex> lock(mutex);
    state = Destroyed;
    condition.notify_all();
    // The wait releases the mutex, so woken threads can take it, read Destroyed and count
    // themselves out.
    condition.wait(lock, [this] { return m_waiters == 0; });
}

void AsyncOperation::abort()
{
    aborted();
    finish(Aborted);
}

void AsyncOperation::finish(State finalState)
{
    State reported;
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        state = finalState;
        reported = state;
        condition.notify_all();
    }
    stateChanged(reported);
}

void AsyncOperation::setQueued()
{
    boost::unique_lock<boost::mutex> lock(mutex);
    state = InProgress;
}

AsyncOperation::State AsyncOperation::currentState() const
{
    boost::unique_lock<boost::mutex> lock(mutex);
    return state;
}

AsyncOperation::State AsyncOperation::waitForEnd() const
{
    return waitUntil([](State s) { return s != NotStarted && s != InProgress; });
}

AsyncOperation::State AsyncOperation::waitForChange(State seen) const
{
    return waitUntil([seen](State s) { return s != seen; });
}

AsyncOperation::State AsyncOperation::waitUntil(const std::function<bool(State)>& done) const
{
    boost::unique_lock<boost::mutex> lock(mutex);
    ++m_waiters;
    condition.wait(lock, [&] { return state == Destroyed || done(state); });
    const State result = state;
    // The last thread out wakes the destructor, which sleeps on the same condition.
    if (--m_waiters == 0 && result == Destroyed)
        condition.notify_all();
    return result;
}

int AsyncOperation::waiterCount() const
{
    boost::unique_lock<boost::mutex> lock(mutex);
    return m_waiters;
}

const char* AsyncOperation::stateName(State value)
{
    switch (value) {
    case NotStarted:
        return "NotStarted";
    case InProgress:
        return "InProgress";
    case Finished:
        return "Finished";
    case Aborted:
        return "Aborted";
    case Destroyed:
        return "Destroyed";
    }
    return "UnknownState";
}
