/*
 * Keeps decode requests in arrival order and offers the front one to the handler, on each enqueue
 * and resource change, until the handler refuses or the queue is empty. One mutex guards handler
 * and queue, and the queued-jobs stat changes under it with the queue.
 */
#include "decode/DecodeQueueManager.h"

#include "core/Logger.h"
#include "decode/ImageRequest.h"

namespace K7Q {

namespace {
constexpr std::uint64_t kQueuedJobsStat = 170;

ZarnPerformanceMonitoring::ApplicationStats& stats()
{
    return Logger::Instance().stats();
}
} // namespace

void DecodeQueueManager::setHandler(Handler handler)
{
    boost::unique_lock<boost::mutex> lock(m_lock);
    m_handler = std::move(handler);
}

void DecodeQueueManager::enqueue(boost::shared_ptr<ImageRequest> request)
{
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        m_queue.push_back(std::move(request));
        stats().incrementStat(kQueuedJobsStat, 1);
    }
    // The block above has released m_lock, because processQueue takes it again and boost::mutex is
    // not recursive.
    processQueue();
}

void DecodeQueueManager::processQueue()
{
    boost::unique_lock<boost::mutex> lock(m_lock);
    while (!m_queue.empty()) {
        boost::shared_ptr<ImageRequest> request = m_queue.front();
        // An aborted request is dropped without being offered, so it cannot block those behind it.
        if (request->getDecodeState() == AsyncOperation::Aborted) {
            m_queue.pop_front();
            stats().decrementStat(kQueuedJobsStat, 1);
            continue;
        }
        // The handler runs under m_lock, so it must not call enqueue, processQueue or size on this
        // queue.
        if (!m_handler || !m_handler(request))
            return;
        m_queue.pop_front();
        stats().decrementStat(kQueuedJobsStat, 1);
    }
}

void DecodeQueueManager::resourceChangedNotify()
{
    processQueue();
}

DecodeQueueManager::Requests DecodeQueueManager::takeAll()
{
    boost::unique_lock<boost::mutex> lock(m_lock);
    Requests taken;
    taken.swap(m_queue);
    stats().decrementStat(kQueuedJobsStat, taken.size());
    return taken;
}

void DecodeQueueManager::abortRequests(Requests const& requests)
{
    for (auto const& request : requests)
        request->decodeAborted(request);
}

void DecodeQueueManager::abortAll()
{
    // A listener may resubmit from inside decodeAborted; the lock must be free by then.
    abortRequests(takeAll());
}

std::size_t DecodeQueueManager::size() const
{
    boost::unique_lock<boost::mutex> lock(m_lock);
    return m_queue.size();
}

} // namespace K7Q
