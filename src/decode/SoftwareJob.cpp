/*
 * Carries one software decode request at a time through a reusable slot: acquire, setRequest,
 * start, then complete, which frees the slot again. Starting fills the SDK job that getJob
 * exposes, and completing reports the status and the time since start. Both refuse to work on a
 * slot that is not acquired.
 */
#include "decode/SoftwareJob.h"

#include "core/Logger.h"
#include "decode/DecodeStats.h"
#include "decode/ImageRequest.h"

namespace K7Q {

namespace {
constexpr std::uint64_t kSoftwareDecodeTimeStat = 7;
constexpr std::uint64_t kSoftwareDecodeErrorStat = 8;
} // namespace

SoftwareJob::SoftwareJob(unsigned long index) : m_index(index) {}

SoftwareJob::~SoftwareJob() = default;

bool SoftwareJob::setRequest(boost::shared_ptr<ImageRequest> request)
{
    m_request = std::move(request);
    return true;
}

bool SoftwareJob::acquire()
{
    if (m_acquired.load())
        return false;
    m_acquired.store(true);
    return true;
}

bool SoftwareJob::start()
{
    // After a false return the slot stays acquired and keeps its request; complete is what
    // releases both.
    Logger& logger = Logger::Instance();
    if (!m_acquired.load()) {
        logger.log(Logger::LevelVerbose, "Software Job start attempted without being aquired!");
        return false;
    }
    if (!m_request) {
        logger.log(Logger::LevelVerbose, "Software Job start attempted without an image to request!");
        return false;
    }
    m_timer.start();
    auto* software = dynamic_cast<ImageRequest_Software*>(m_request.get());
    if (!software)
        m_job = K7QSDK::VideoDecodeJob(); // never decode into the buffer of an earlier request
    const bool filled = software && software->toDecodeJob(m_job);
    if (filled && !started.empty())
        started(m_request);
    return filled;
}

bool SoftwareJob::complete(K7QSDK::DecodeStatus status)
{
    Logger& logger = Logger::Instance();
    if (!m_acquired.load()) {
        logger.log(Logger::LevelVerbose, "Software Job complete attempted without being aquired!");
        return false;
    }
    DecodeStats::record(status, m_timer.elapsedMilliseconds(), kSoftwareDecodeTimeStat,
                        kSoftwareDecodeErrorStat);
    // This copy keeps the request alive through the handlers, and the status is set first so they
    // can read it.
    boost::shared_ptr<ImageRequest> request = m_request;
    if (request)
        request->setDecodeStatus(status);
    if (!completed.empty() && request)
        completed(request);
    // The request is dropped before the flag, because acquire can succeed as soon as the flag is
    // false.
    m_request.reset();
    m_acquired.store(false);
    return true;
}

} // namespace K7Q
