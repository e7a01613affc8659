#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <deque>
#include <string>

namespace K7Q {

class ImageRequest;

// The completion thread of a decoder: completed requests queue up in the order their jobs end and are
// handed back one at a time, finished or aborted by their decode status.
class RequestCompletionQueue
{
public:
    using Handler = boost::function<void(boost::shared_ptr<ImageRequest> const&)>;
    using BusyCheck = boost::function<bool()>;

    RequestCompletionQueue() = default;
    ~RequestCompletionQueue();
    RequestCompletionQueue(const RequestCompletionQueue&) = delete;
    RequestCompletionQueue& operator=(const RequestCompletionQueue&) = delete;

    // Starts the thread unless it runs. `busy` tells whether jobs are still out, so that stopping waits
    // for their requests; `beforeHandBack` runs on the thread for each request before it is handed back.
    // False when the thread cannot be started (the system has no room for another).
    bool start(char const* threadName, BusyCheck busy, Handler beforeHandBack = Handler());
    void push(boost::shared_ptr<ImageRequest> request);
    // Hands back what is queued and what the busy jobs still complete, then ends the thread.
    void stop();

private:
    void run();

    std::string m_threadName;
    BusyCheck m_busy;
    Handler m_beforeHandBack;
    boost::thread m_thread;
    boost::condition_variable m_condition;
    boost::mutex m_lock;
    std::deque<boost::shared_ptr<ImageRequest>> m_completed;
    bool m_stop = false;
};

} // namespace K7Q
