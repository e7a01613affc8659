/*
 * Decodes frames one after another on a single thread of its own. handleRequest binds a request to
 * a free job and queues it; softwareDecodeThread takes jobs from the front and decodes them with
 * the request's clip. Completed jobs go through jobCompleted to a separate completion thread,
 * which hands the requests back. m_setupLock serialises setup, while m_pendingLock guards the job
 * queue and the running flag.
 */
#include "decode/SoftwareDecoder.h"

#include "platform/os/WorkerPriority.h"

#include "core/Logger.h"
#include "decode/ImageRequest.h"
#include "decode/ThreadSetName.h"
#include "decode/sdk/Clip.h"

#include <boost/bind/bind.hpp>

namespace K7Q {

SoftwareDecoder::SoftwareDecoder() = default;

SoftwareDecoder::~SoftwareDecoder()
{
    {
        boost::unique_lock<boost::mutex> lock(m_pendingLock);
        m_running = false;
        m_pendingCondition.notify_all();
    }
    // The decode thread is joined first, since it still works off queued jobs and so feeds the
    // completion thread, which stops after it.
    if (m_decodeThread.joinable())
        m_decodeThread.join();
    m_completions.stop();
}

bool SoftwareDecoder::initialize(unsigned long jobCount)
{
    boost::unique_lock<boost::mutex> lock(m_setupLock);
    updateNumJobs(jobCount);
    // The completion thread starts first, so it is there before any frame is decoded.
    return m_completions.start("SoftDecodeComplete", [this] { return m_jobs.isBusy(); }) && startDecoding();
}

bool SoftwareDecoder::setNumJobs(unsigned long jobCount)
{
    boost::unique_lock<boost::mutex> lock(m_setupLock);
    // The decode thread is stopped before the job pool changes, and queued jobs are worked off
    // first. A count of 0 then leaves it stopped.
    stopDecoding();
    updateNumJobs(jobCount);
    return jobCount == 0 || startDecoding();
}

void SoftwareDecoder::updateNumJobs(unsigned long jobCount)
{
    m_jobs.update(jobCount, boost::bind(&SoftwareDecoder::jobCompleted, this, boost::placeholders::_1));
}

bool SoftwareDecoder::startDecoding()
{
    boost::unique_lock<boost::mutex> lock(m_pendingLock);
    if (m_decodeThread.joinable())
        return true;
    m_running = true;
    try {
        m_decodeThread = boost::thread(&SoftwareDecoder::softwareDecodeThread, this);
    } catch (boost::thread_resource_error const& e) {
        // Taken back so that the flag does not claim a thread that never started.
        m_running = false;
        Logger::Instance().log(Logger::LevelError, "SoftwareDecoder: the decode thread did not start: %s",
                               e.what());
        return false;
    }
    return true;
}

void SoftwareDecoder::stopDecoding()
{
    {
        boost::unique_lock<boost::mutex> lock(m_pendingLock);
        if (!m_decodeThread.joinable())
            return;
        m_running = false;
        m_pendingCondition.notify_all();
    }
    // Joined without m_pendingLock, which the thread needs to drain its queue and see the flag.
    m_decodeThread.join();
}

bool SoftwareDecoder::handleRequest(boost::shared_ptr<ImageRequest> request)
{
    boost::shared_ptr<SoftwareJob> job = m_jobs.getAvailableJob();
    if (!job)
        return false;
    job->setRequest(std::move(request));
    boost::unique_lock<boost::mutex> lock(m_pendingLock);
    m_pending.push_back(job);
    m_pendingCondition.notify_all();
    return true;
}

void SoftwareDecoder::softwareDecodeThread()
{
    ThreadSetName("SoftDecodeThread");
    zarn::os::lowerCurrentThreadToWorkerPriority();
    for (;;) {
        boost::shared_ptr<SoftwareJob> job;
        {
            boost::unique_lock<boost::mutex> lock(m_pendingLock);
            if (m_pending.empty()) {
                // Ends only when stopped, with nothing queued and no job busy, so a busy job that
                // is yet to be queued is not left behind.
                if (!m_running && !m_jobs.isBusy())
                    return;
                if (m_running)
                    m_pendingCondition.wait(lock);
                else
                    m_pendingCondition.timed_wait(lock, boost::posix_time::milliseconds(1));
                continue;
            }
            job = m_pending.front();
            m_pending.pop_front();
        }
        // A frame that finds no memory fails alone; the thread goes on with the next.
        try {
            // Runs without m_pendingLock, so new requests can be queued during a decode.
            decode(job);
        } catch (std::bad_alloc const&) {
            // Completing the job may itself run out of memory, and an exception leaving the thread
            // function would end the process.
            try {
                job->complete(K7QSDK::DecodeOutOfMemory);
            } catch (std::bad_alloc const&) {
            }
        }
    }
}

void SoftwareDecoder::decode(boost::shared_ptr<SoftwareJob> const& job)
{
    boost::shared_ptr<ImageRequest> request = job->request();
    // Checked here because the request may have been aborted while it waited in the queue.
    if (!request || request->getDecodeState() == AsyncOperation::Aborted) {
        job->complete(K7QSDK::DecodeCancelled);
        return;
    }
    request->decodeStarted(request);
    job->start();
    jobStartedSignal(request);
    // This status stands when the request has no clip.
    K7QSDK::DecodeStatus status = K7QSDK::DecodeClipNotOpen;
    if (K7QSDK::Clip* clip = request->clip())
        status = clip->VideoTrackDecodeFrame(static_cast<unsigned long>(request->track()),
                                             static_cast<unsigned long>(request->frame()), *job->getJob());
    job->complete(status);
}

void SoftwareDecoder::jobCompleted(boost::shared_ptr<ImageRequest> request)
{
    // Signalled before it is queued: the request is not handed back before its listeners have run.
    jobCompletedSignal(request);
    m_completions.push(std::move(request));
}

} // namespace K7Q
