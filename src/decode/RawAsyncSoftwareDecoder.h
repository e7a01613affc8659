#pragma once

#include "decode/AsyncDecompressSoftwareJob.h"
#include "decode/DecoderJobs.h"
#include "decode/RequestCompletionQueue.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>

#include <memory>

namespace K7QSDK {
class AsyncDecoder;
class GpuDecoder;
} // namespace K7QSDK

namespace K7Q {

class ImageRequest;

// Hands asynchronous requests to the SDK's asynchronous CPU decoder (or its GPU decoder), which decodes
// on its own threads and calls back; the requests go back on this decoder's completion thread.
class RawAsyncSoftwareDecoder
{
public:
    using RequestSignal = boost::signals2::signal<void(boost::shared_ptr<ImageRequest>)>;

    RawAsyncSoftwareDecoder();
    virtual ~RawAsyncSoftwareDecoder();
    RawAsyncSoftwareDecoder(const RawAsyncSoftwareDecoder&) = delete;
    RawAsyncSoftwareDecoder& operator=(const RawAsyncSoftwareDecoder&) = delete;

    bool initialize(unsigned long jobCount, bool accelerator, bool gpuDecoding);
    bool setNumJobs(unsigned long jobCount);
    bool handleRequest(boost::shared_ptr<ImageRequest> request);
    void jobCompleted(boost::shared_ptr<ImageRequest> request);
    boost::shared_ptr<AsyncDecompressSoftwareJob> getAvailableJob() { return m_jobs.getAvailableJob(); }
    bool isBusy() const { return m_jobs.isBusy(); }
    void allTasksComplete() const { m_jobs.allTasksComplete(); }
    void getJobInfo(unsigned long& total, unsigned long& used) const { m_jobs.getJobInfo(total, used); }
    unsigned long getAvailableJobCount() const { return m_jobs.getAvailableJobCount(); }
    unsigned long getMaxDecodeBuffers() const { return 1; }

    bool isGpuDecoding() const { return m_gpuDecoding; }
    bool isAccelerator() const { return m_accelerator; }
    // The SDK's GPU decoder, or null when the library gave none.
    K7QSDK::GpuDecoder* gpuDecoder() const;

    // Threads for the SDK's CPU decoder: one less than it reports, at most the job count, at least 1
    // (the job count when it reports none).
    static unsigned long openThreadCount(unsigned long jobCount, unsigned long threadsAvailable);

    RequestSignal jobStartedSignal;
    RequestSignal jobCompletedSignal;

private:
    void updateNumJobs(unsigned long jobCount);

    boost::mutex m_setupLock;
    bool m_gpuDecoding = true;
    bool m_gpuDecoderOpen = false;
    std::unique_ptr<K7QSDK::GpuDecoder> m_gpuDecoder;
    std::unique_ptr<K7QSDK::AsyncDecoder> m_cpuDecoder;
    DecoderJobs<AsyncDecompressSoftwareJob> m_jobs;
    RequestCompletionQueue m_completions;
    bool m_accelerator = false;
};

// The SDK's completion callback of every submitted job; runs on an SDK thread.
void AsyncDecompressCallback(K7QSDK::AsyncDecompressJob* job, K7QSDK::DecodeStatus status);

} // namespace K7Q
