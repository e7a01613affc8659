#include "imaging/core/AsyncOperation.h"

AsyncOperation::~AsyncOperation()
{
    boost::unique_lock<boost::mutex> lock(mutex);
    state = Destroyed;
    condition.notify_all();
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
    boost::unique_lock<boost::mutex> lock(mutex);
    condition.wait(lock, [this] { return state != NotStarted && state != InProgress; });
    return state;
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
