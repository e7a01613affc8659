#pragma once

#include "decode/PerformanceTimer.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>

namespace K7Q {

class ImageRequest;

// One slot of the software decoder: the request being served and the SDK's description of its decode.
class SoftwareJob
{
public:
    using RequestSignal = boost::signals2::signal<void(boost::shared_ptr<ImageRequest>)>;

    explicit SoftwareJob(unsigned long index);
    ~SoftwareJob();
    SoftwareJob(const SoftwareJob&) = delete;
    SoftwareJob& operator=(const SoftwareJob&) = delete;

    bool setRequest(boost::shared_ptr<ImageRequest> request);
    bool acquire();
    bool isAcquired() const { return m_acquired.load(); }
    // It hands its request back before it frees itself, so acquired covers it.
    bool isHeld() const { return isAcquired(); }
    bool start();
    bool complete(K7QSDK::DecodeStatus status);
    K7QSDK::VideoDecodeJob* getJob() { return &m_job; }
    boost::shared_ptr<ImageRequest> request() const { return m_request; }
    unsigned long index() const { return m_index; }

    RequestSignal started;
    RequestSignal completed;

private:
    K7QSDK::VideoDecodeJob m_job;
    ZarnPerformanceMonitoring::Timer m_timer;
    unsigned long m_index;
    boost::shared_ptr<ImageRequest> m_request;
    std::atomic<bool> m_acquired{false};
};

} // namespace K7Q
