/*
 * Takes one decode slot through its cycle: acquire claims it, setRequest fills the SDK job from
 * the request, start begins the timing, and complete records the outcome, frees the slot and hands
 * the request back through the completed signal. start and complete refuse a slot that is not
 * acquired or holds no request.
 */
#include "decode/AsyncDecompressSoftwareJob.h"

#include "core/Logger.h"
#include "decode/DecodeStats.h"
#include "decode/ImageRequest.h"

namespace K7Q {

namespace {
constexpr std::uint64_t kAsyncDecodeTimeStat = 140;
constexpr std::uint64_t kAsyncErrorStat = 160;
} // namespace

AsyncDecompressSoftwareJob::AsyncDecompressSoftwareJob(unsigned long index) : m_index(index) {}

bool AsyncDecompressSoftwareJob::acquire()
{
    // The test and the store are separate steps, so only the caller's lock keeps two threads from
    // claiming one slot.
    if (m_acquired.load())
        return false;
    m_acquired.store(true);
    return true;
}

bool AsyncDecompressSoftwareJob::setRequest(boost::shared_ptr<ImageRequest> request)
{
    m_request = std::move(request);
    // The cast gives null for an empty pointer as well as for another kind of request, so both are
    // refused.
    auto* async = dynamic_cast<ImageRequest_AsyncSoftware*>(m_request.get());
    if (!async || !async->toDecodeJob(m_job))
        return false;
    m_job.privateData = this;
    return true;
}

bool AsyncDecompressSoftwareJob::start()
{
    Logger& logger = Logger::Instance();
    if (!m_acquired.load()) {
        logger.log(Logger::LevelVerbose, "Job start attempted without being aquired!");
        return false;
    }
    if (!m_request) {
        logger.log(Logger::LevelVerbose, "Job start attempted without an image to request!");
        return false;
    }
    m_startTime.start();
    if (!started.empty())
        started(m_request);
    return true;
}

bool AsyncDecompressSoftwareJob::complete(K7QSDK::DecodeStatus status)
{
    Logger& logger = Logger::Instance();
    if (!m_acquired.load()) {
        logger.log(Logger::LevelVerbose, "Job complete attempted without being aquired!");
        return false;
    }
    if (!m_request)
        return false;
    DecodeStats::record(status, m_startTime.elapsedMilliseconds(), kAsyncDecodeTimeStat, kAsyncErrorStat);
    // The local copy keeps this request at hand once the slot is free, when setRequest may already
    // replace m_request.
    boost::shared_ptr<ImageRequest> request = m_request;
    request->setDecodeStatus(status);
    // The slot may take another request as soon as it is free; this one must no longer point at it.
    if (auto* async = dynamic_cast<ImageRequest_AsyncSoftware*>(request.get()))
        async->jobEnded();
    // In the reverse order isHeld could find the flag clear and the count still 0 while the
    // listeners have yet to run.
    m_handingBack.fetch_add(1);
    m_acquired.store(false);
    if (!completed.empty())
        completed(request);
    // The last touch of this job: a replaced job list may delete it from here on.
    m_handingBack.fetch_sub(1);
    return true;
}

} // namespace K7Q
