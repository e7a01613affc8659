#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <deque>

namespace K7Q {

class ImageRequest;

// A first-in-first-out queue of decode requests with one handler that tries to give the oldest request to
// a decoder. A refused request blocks every later one until the next enqueue or resource change.
class DecodeQueueManager
{
public:
    using Handler = boost::function<bool(boost::shared_ptr<ImageRequest>)>;
    using Requests = std::deque<boost::shared_ptr<ImageRequest>>;

    DecodeQueueManager() = default;
    DecodeQueueManager(const DecodeQueueManager&) = delete;
    DecodeQueueManager& operator=(const DecodeQueueManager&) = delete;
    virtual ~DecodeQueueManager() = default;

    void setHandler(Handler handler);
    void enqueue(boost::shared_ptr<ImageRequest> request);
    void processQueue();
    void resourceChangedNotify();
    // Aborts every waiting request, oldest first; the requests hear of it after the lock is released.
    void abortAll();
    // Empties the queue without telling anyone; the caller aborts what it gets (see abortRequests).
    Requests takeAll();
    static void abortRequests(Requests const& requests);
    std::size_t size() const;

private:
    Handler m_handler;
    mutable boost::mutex m_lock;
    Requests m_queue;
};

} // namespace K7Q
