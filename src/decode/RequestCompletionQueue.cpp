/*
 * Runs one thread that hands completed requests back to their owners. Decoders push from whichever
 * thread ends a job; run takes the requests out in order and reports them finished or aborted. The
 * queue and the stop flag are shared under m_lock, and stop returns only after the thread has
 * drained the queue and the busy check reports no more jobs.
 */
#include "decode/RequestCompletionQueue.h"

#include "platform/os/WorkerPriority.h"

#include "core/Logger.h"
#include "decode/ImageRequest.h"
#include "decode/ThreadSetName.h"

namespace K7Q {

RequestCompletionQueue::~RequestCompletionQueue()
{
    stop();
}

bool RequestCompletionQueue::start(char const* threadName, BusyCheck busy, Handler beforeHandBack)
{
    if (m_thread.joinable())
        return true;
    m_threadName = threadName;
    m_busy = std::move(busy);
    m_beforeHandBack = std::move(beforeHandBack);
    // Cleared so that a stopped queue can be started again.
    m_stop = false;
    try {
        m_thread = boost::thread(&RequestCompletionQueue::run, this);
    } catch (boost::thread_resource_error const& e) {
        Logger::Instance().log(Logger::LevelError, "%s: the completion thread did not start: %s", threadName,
                               e.what());
        return false;
    }
    return true;
}

void RequestCompletionQueue::push(boost::shared_ptr<ImageRequest> request)
{
    boost::unique_lock<boost::mutex> lock(m_lock);
    m_completed.push_back(std::move(request));
    m_condition.notify_all();
}

void RequestCompletionQueue::stop()
{
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        m_stop = true;
        m_condition.notify_all();
    }
    // The check makes a second stop harmless, such as the destructor's after an owner's own.
    if (m_thread.joinable())
        m_thread.join();
}

void RequestCompletionQueue::run()
{
    ThreadSetName(m_threadName.c_str());
    zarn::os::lowerCurrentThreadToWorkerPriority();
    bool stopSeen = false;
    for (;;) {
        boost::unique_lock<boost::mutex> lock(m_lock);
        // The busy check runs with m_lock held, so it must not push. A job has to count as busy
        // until its request is queued, or the thread could end without handing that request back.
        if (stopSeen && m_completed.empty() && !m_busy())
            return;
        if (!m_completed.empty()) {
            boost::shared_ptr<ImageRequest> request = m_completed.front();
            m_completed.pop_front();
            // Unlocked while the handlers run, so that other threads can go on pushing.
            lock.unlock();
            if (m_beforeHandBack)
                m_beforeHandBack(request);
            if (request->getDecodeStatus() == K7QSDK::DecodeOK)
                request->decodeFinished(request);
            else
                request->decodeAborted(request);
            lock.lock();
        } else if (!m_stop) {
            // A spurious wake-up does no harm, since the loop tests the queue again.
            m_condition.wait(lock);
        } else {
            // Jobs are still out: look again shortly for their requests.
            m_condition.timed_wait(lock, boost::posix_time::milliseconds(1));
        }
        stopSeen = m_stop;
    }
}

} // namespace K7Q
