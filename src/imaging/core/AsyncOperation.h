#pragma once

#include <boost/signals2/signal.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <functional>

// The handle of one piece of asynchronous work (a queued graph run, a decode request): its state, a
// signal for every reported change, a signal for an abort, and a condition variable to wait on.
class AsyncOperation
{
public:
    enum State : int
    {
        NotStarted = 0,
        InProgress = 1,
        Finished = 2,
        Aborted = 3,
        Destroyed = 4
    };

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;
    virtual ~AsyncOperation();

    // Emits `aborted`, then sets Aborted under the mutex, wakes every waiter and reports the state.
    void abort();

    // Sets a final state (Finished or Aborted) under the mutex, wakes the waiters, then reports it.
    void finish(State finalState);

    // Sets InProgress without waking anyone or reporting it (a run being queued).
    void setQueued();

    State currentState() const;

    // Waits until the state is no longer NotStarted or InProgress; returns the state then.
    State waitForEnd() const;

    // Waits until the state differs from `seen` (a thread's view of the last state); returns the new one.
    State waitForChange(State seen) const;

    // Threads waiting in waitForEnd or waitForChange right now.
    int waiterCount() const;

    static const char* stateName(State state);

    boost::signals2::signal<void(State)> stateChanged;
    boost::signals2::signal<void()> aborted;

    State state = NotStarted;
    mutable boost::mutex mutex;
    mutable boost::condition_variable_any condition;

private:
    State waitUntil(const std::function<bool(State)>& done) const;

    // Threads inside a wait: the destructor wakes them with Destroyed and lets them leave before the
    // mutex and condition variable go.
    mutable int m_waiters = 0;
};
