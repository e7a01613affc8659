/*
 * Submits image requests to the SDK's asynchronous CPU or GPU decoder and brings the results back.
 * handleRequest takes a free job from the pool, binds the request to it and submits its SDK job;
 * the SDK answers through AsyncDecompressCallback, which finds the job again by its private data
 * and completes it. The pool's jobs carry jobCompleted as their handler, and that queues the
 * request for the completion thread. Setup calls are serialised by m_setupLock, and the destructor
 * must close the SDK decoders before it stops the completion thread.
 */
#include "decode/RawAsyncSoftwareDecoder.h"

#include "core/Logger.h"
#include "decode/ImageRequest.h"
#include "decode/sdk/AsyncDecoder.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace K7Q {

namespace {

// Index of the counter that goes up before a submission and down in the callback or on refusal, so
// it follows the jobs inside the SDK.
constexpr std::uint64_t kAsyncCountStat = 150;

struct FailureText
{
    char const* text;
    int level;
};

// Reached only for real failures, since the callback filters out success and cancellation first.
// The texts are string literals, so the returned pointer stays valid.
FailureText failureTextOf(int status)
{
    switch (status) {
    case 1:
        return {"null pointer, too small or not aligned.", Logger::LevelSevere};
    case 2:
        return {"too small or not aligned (video decode only).", Logger::LevelSevere};
    case 3:
        return {"the requested frame does not exist in the clip.", Logger::LevelSevere};
    case 4:
        return {"one of the supplied parameters is not valid.", Logger::LevelSevere};
    case 5:
        return {"the requested frame is a dropped frame and can't be decoded (video decode only).",
                Logger::LevelSevere};
    // Logged as information instead of severe, because trimming can meet such frames in normal
    // use.
    case 6:
        return {"decode failed because of a corrupt frame. (Acceptable error during K7Q Trim)",
                Logger::LevelInfo};
    case 7:
        return {"no more memory could be allocated.", Logger::LevelSevere};
    case 8:
        return {"unknown error (shouldn't happen).", Logger::LevelSevere};
    case 9:
        return {"open a clip first before trying to decode a frame.", Logger::LevelSevere};
    case 10:
        return {"I/O error reading the frame.", Logger::LevelSevere};
    case 11:
        return {"cannot decode to specified pixel type.", Logger::LevelSevere};
    case 12:
        return {"cannot decode Duospan as this is not an Duospan clip.", Logger::LevelSevere};
    default:
        return {"this error has no description; please send the log file to support.", Logger::LevelSevere};
    }
}

} // namespace

void AsyncDecompressCallback(K7QSDK::AsyncDecompressJob* job, K7QSDK::DecodeStatus status)
{
    Logger& logger = Logger::Instance();
    // Counted down before the null check, so that a callback without a job still balances the
    // increment in handleRequest.
    logger.stats().decrementStat(kAsyncCountStat, 1);
    if (!job) {
        logger.log(Logger::LevelWarning, "VQ Callback - item returned is NULL!!! Error: %d", int(status));
        return;
    }
    // A cancelled job is not logged as a failure, but it is still completed below.
    if (status != K7QSDK::DecodeOK && status != K7QSDK::DecodeCancelled) {
        const FailureText failure = failureTextOf(status);
        // The mode prints as four characters, highest byte first: 0x41424344 gives 'ABCD'.
        const auto mode = static_cast<std::uint32_t>(job->mode);
        logger.log(
            failure.level,
            "Async Decompress Callback - Decode Failed - Frame: %d Item: %p Mode: '%c%c%c%c' ImageBuffer: "
            "%p bufferSize: 0x%08X DecodeError: %d - %s",
            int(job->frame), static_cast<void*>(job), char(mode >> 24), char(mode >> 16), char(mode >> 8),
            char(mode), job->outputBuffer, unsigned(job->outputBufferSize), int(status), failure.text);
    }
    // The private data must hold a pointer to exactly this job type, as the cast from void* checks
    // nothing. Success, failure and cancellation alike go on to complete, which is how the request
    // gets back.
    if (auto* slot = static_cast<AsyncDecompressSoftwareJob*>(job->privateData))
        slot->complete(status);
}

RawAsyncSoftwareDecoder::RawAsyncSoftwareDecoder()
    : m_gpuDecoder(new K7QSDK::GpuDecoder()), m_cpuDecoder(new K7QSDK::AsyncDecoder())
{
}

RawAsyncSoftwareDecoder::~RawAsyncSoftwareDecoder()
{
    Logger::Instance().log(Logger::LevelVerbose, "Closing Async %p", static_cast<void*>(this));
    // Closing drains the SDK: every job still inside it gets its callback first.
    if (m_gpuDecoding)
        m_gpuDecoder->Close();
    m_cpuDecoder->Close();
    m_gpuDecoder.reset();
    m_cpuDecoder.reset();
    // Stopped last: callbacks made during the closes above still push requests, and stop hands
    // these back before the thread ends.
    m_completions.stop();
}

unsigned long RawAsyncSoftwareDecoder::openThreadCount(unsigned long jobCount, unsigned long threadsAvailable)
{
    // With 8 threads reported and 4 jobs this gives min(7, 4) = 4; with 4 reported and 8 jobs, 3.
    // One reported thread gives 0, which the next line raises to 1. Zero is tested first because
    // the unsigned subtraction would wrap.
    const unsigned long threads = threadsAvailable == 0 ? jobCount : std::min(threadsAvailable - 1, jobCount);
    return std::max(threads, 1ul);
}

bool RawAsyncSoftwareDecoder::initialize(unsigned long jobCount, bool accelerator, bool gpuDecoding)
{
    boost::unique_lock<boost::mutex> lock(m_setupLock);
    updateNumJobs(jobCount);
    m_gpuDecoding = gpuDecoding;
    m_accelerator = accelerator;
    Logger::Instance().log(Logger::LevelInfo, "RASD: Enabled Async %s%p, TMX: %s, Gpu Decoding: %s",
                           accelerator ? "W/TMX " : "", static_cast<void*>(this),
                           accelerator ? "Enabled" : "Disabled",
                           gpuDecoding ? "Enabled (unless overriden by clip or clip settings GPU decode "
                                         "compatability)"
                                       : "Disabled");
    // The flag keeps a repeated initialize from opening the GPU decoder twice.
    if (gpuDecoding && !m_gpuDecoderOpen) {
        m_gpuDecoder->Open();
        m_gpuDecoderOpen = true;
    }
    // Out of memory: the library could start none of its decode threads.
    if (m_cpuDecoder->Open(openThreadCount(jobCount, K7QSDK::AsyncDecoder::ThreadsAvailable()),
                           accelerator) == K7QSDK::DecodeOutOfMemory) {
        Logger::Instance().log(Logger::LevelError, "RASD: the raw-clip library's decoder could not start");
        return false;
    }
    // The busy check keeps the completion thread alive during a stop while jobs are out. The
    // second function raises jobCompletedSignal on that thread, just before the request is handed
    // back.
    return m_completions.start(
        "AsyncDecodeComplete", [this] { return m_jobs.isBusy(); },
        [this](boost::shared_ptr<ImageRequest> const& request) { jobCompletedSignal(request); });
}

bool RawAsyncSoftwareDecoder::setNumJobs(unsigned long jobCount)
{
    boost::unique_lock<boost::mutex> lock(m_setupLock);
    updateNumJobs(jobCount);
    return true;
}

// Callers hold m_setupLock. The handler binds a plain this, so no job may complete once this
// object is gone; the destructor's closes see to that.
void RawAsyncSoftwareDecoder::updateNumJobs(unsigned long jobCount)
{
    m_jobs.update(jobCount,
                  boost::bind(&RawAsyncSoftwareDecoder::jobCompleted, this, boost::placeholders::_1));
}

K7QSDK::GpuDecoder* RawAsyncSoftwareDecoder::gpuDecoder() const
{
    return m_gpuDecoder && m_gpuDecoder->handle() ? m_gpuDecoder.get() : nullptr;
}

// False means the request was not taken: it is null, already aborted, or no job is free. True
// means it was taken and its outcome arrives through the completion path, even when decoding never
// began.
bool RawAsyncSoftwareDecoder::handleRequest(boost::shared_ptr<ImageRequest> request)
{
    if (!request || request->getDecodeState() == AsyncOperation::Aborted)
        return false;
    boost::shared_ptr<AsyncDecompressSoftwareJob> job = m_jobs.getAvailableJob();
    if (!job)
        return false;
    if (!job->setRequest(request)) {
        // No output buffer: the request leaves the queue and is aborted through the completion path.
        job->complete(K7QSDK::DecodeOutOfMemory);
        return true;
    }
    K7QSDK::AsyncDecompressJob& sdkJob = job->sdkJob();
    sdkJob.callback = AsyncDecompressCallback;
    // The request, the job and the listeners are told of the start before the submission, because
    // the callback may run on an SDK thread before the submitting call returns. The counter goes
    // up early for the same reason.
    request->decodeStarted(request);
    job->start();
    jobStartedSignal(request);
    auto& stats = Logger::Instance().stats();
    stats.incrementStat(kAsyncCountStat, 1);
    const int status = request->useGpuDecoder() ? m_gpuDecoder->DecodeForGpuSdk(sdkJob)
                                                : m_cpuDecoder->DecodeForGpuSdk(sdkJob);
    if (status != 0) {
        // Refused: the SDK will not call back.
        stats.decrementStat(kAsyncCountStat, 1);
        job->complete(K7QSDK::DecodeStatus(status));
    }
    return true;
}

// Can be reached from an SDK thread or from the caller of handleRequest, so it only queues the
// request and leaves the handing back to the completion thread.
void RawAsyncSoftwareDecoder::jobCompleted(boost::shared_ptr<ImageRequest> request)
{
    m_completions.push(std::move(request));
}

} // namespace K7Q
