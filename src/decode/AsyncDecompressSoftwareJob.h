#pragma once

#include "decode/PerformanceTimer.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>

namespace K7Q {

class ImageRequest;

// One slot of the asynchronous decoder: the request being decompressed, the SDK job made from it, the
// start time and the started and completed signals.
class AsyncDecompressSoftwareJob
{
public:
    using RequestSignal = boost::signals2::signal<void(boost::shared_ptr<ImageRequest>)>;

    explicit AsyncDecompressSoftwareJob(unsigned long index);
    AsyncDecompressSoftwareJob(const AsyncDecompressSoftwareJob&) = delete;
    AsyncDecompressSoftwareJob& operator=(const AsyncDecompressSoftwareJob&) = delete;

    // The decoder calls it under its own lock.
    bool acquire();
    bool isAcquired() const { return m_acquired.load(); }
    // Acquired, or freed but still handing its request back: the job must outlive that and stay connected.
    // The acquired flag is read first, as complete() raises the count before it clears the flag.
    bool isHeld() const { return m_acquired.load() || m_handingBack.load() > 0; }
    bool setRequest(boost::shared_ptr<ImageRequest> request);
    bool start();
    bool complete(K7QSDK::DecodeStatus status);

    K7QSDK::AsyncDecompressJob& sdkJob() { return m_job; }
    boost::shared_ptr<ImageRequest> request() const { return m_request; }
    unsigned long index() const { return m_index; }

    RequestSignal started;
    RequestSignal completed;

private:
    K7QSDK::AsyncDecompressJob m_job;
    ZarnPerformanceMonitoring::Timer m_startTime;
    unsigned long m_index;
    boost::shared_ptr<ImageRequest> m_request;
    // Cleared by complete() on a library thread while the decoder reads it under its lock.
    std::atomic<bool> m_acquired{false};
    std::atomic<int> m_handingBack{0};
};

} // namespace K7Q
