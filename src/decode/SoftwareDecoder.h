#pragma once

#include "decode/DecoderJobs.h"
#include "decode/RequestCompletionQueue.h"
#include "decode/SoftwareJob.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <deque>

namespace K7Q {

class ImageRequest;

// Decodes software requests one after another on its decode thread through the SDK's synchronous frame
// decode, and hands each request back on its completion thread. A request enters only when a job is free.
class SoftwareDecoder
{
public:
    using RequestSignal = boost::signals2::signal<void(boost::shared_ptr<ImageRequest>)>;

    SoftwareDecoder();
    virtual ~SoftwareDecoder();
    SoftwareDecoder(const SoftwareDecoder&) = delete;
    SoftwareDecoder& operator=(const SoftwareDecoder&) = delete;

    // False when a thread could not be started.
    bool initialize(unsigned long jobCount);
    bool setNumJobs(unsigned long jobCount);
    bool startDecoding();
    void stopDecoding();
    bool handleRequest(boost::shared_ptr<ImageRequest> request);
    void jobCompleted(boost::shared_ptr<ImageRequest> request);
    boost::shared_ptr<SoftwareJob> getAvailableJob() { return m_jobs.getAvailableJob(); }
    bool isBusy() const { return m_jobs.isBusy(); }
    void allTasksComplete() const { m_jobs.allTasksComplete(); }
    void getJobInfo(unsigned long& total, unsigned long& used) const { m_jobs.getJobInfo(total, used); }
    unsigned long getAvailableJobCount() const { return m_jobs.getAvailableJobCount(); }
    unsigned long getMaxDecodeBuffers() const { return 1; }

    RequestSignal jobStartedSignal;
    RequestSignal jobCompletedSignal;

private:
    void updateNumJobs(unsigned long jobCount);
    void softwareDecodeThread();
    void decode(boost::shared_ptr<SoftwareJob> const& job);

    boost::thread m_decodeThread;
    bool m_running = false;
    boost::mutex m_setupLock;
    DecoderJobs<SoftwareJob> m_jobs;
    RequestCompletionQueue m_completions;
    std::deque<boost::shared_ptr<SoftwareJob>> m_pending;
    boost::condition_variable m_pendingCondition;
    boost::mutex m_pendingLock;
};

} // namespace K7Q
