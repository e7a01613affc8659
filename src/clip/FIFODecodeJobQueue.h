#pragma once

#include "clip/DecodeJobQueue.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>

namespace ZARNGLUE {

// First in, first out: the worker takes the oldest job whenever the decoder can take one. A job whose
// image was aborted, or that the decoder refuses, is dropped and its image ended with failure.
class FIFODecodeJobQueue : public DecodeJobQueue
{
public:
    explicit FIFODecodeJobQueue(Decoder* decoder);
    ~FIFODecodeJobQueue() override;

    void endAndWait() override;
    void signalDecodeComplete() override;
    void signalDecodeEnabled() override;
    bool addDecodeJob(boost::shared_ptr<DecodeJobQueueItem> const& item) override;
    bool HasJobs() override;

    boost::shared_ptr<DecodeJobQueueItem> getFirstDecodeJob();
    boost::shared_ptr<DecodeJobQueueItem> getLastDecodeJob();
    // Aborts the image of every queued job and waits until the worker has dropped them and sleeps.
    void abortAndWaitUntilFinished();

protected:
    void run() override;

private:
    void setIdle(bool idle);
    static void dropJob(DecodeJobQueueItem const& item, char const* reason);

    QList<boost::shared_ptr<DecodeJobQueueItem>> m_jobs;
    QMutex m_jobsMutex;
    QMutex m_jobWaitMutex;
    QWaitCondition m_jobAdded;
    QMutex m_slotWaitMutex;
    QWaitCondition m_decoderReady;
    QMutex m_idleMutex;
    QWaitCondition m_idleReached;
};

} // namespace ZARNGLUE
