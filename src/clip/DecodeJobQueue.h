#pragma once

#include "decode/PerformanceTimer.h"
#include "frames/FrameRequest.h"

#include <QThread>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

namespace ZARNGLUE {

class DecodeJobQueue;

// One frame request for a decode queue; the queue reads only the frame number and the image.
struct DecodeJobQueueItem
{
    boost::shared_ptr<void> requester;
    std::int64_t frame = 0;
    std::int64_t requestValue = 0;
    boost::shared_ptr<TOVA::TovaZarnImage> image;
    CLIP::frame_t request;
    ZarnPerformanceMonitoring::Timer timer;
};

// What a decode queue drives.
class Decoder
{
public:
    virtual ~Decoder() = default;
    // Whether the decoder can take one more job now.
    virtual bool canDecodeAnotherFrame(DecodeJobQueue* queue) = 0;
    // True when the decoder took the job.
    virtual bool decodeFrame(boost::shared_ptr<DecodeJobQueueItem> const& item) = 0;
};

// A worker thread that hands decode jobs to a decoder, one at a time, while the decoder can take them.
class DecodeJobQueue : public QThread
{
public:
    explicit DecodeJobQueue(Decoder* decoder);
    ~DecodeJobQueue() override;

    virtual void endAndWait();
    virtual void signalDecodeComplete() = 0;
    virtual void signalDecodeEnabled() = 0;
    virtual bool addDecodeJob(boost::shared_ptr<DecodeJobQueueItem> const& item) = 0;
    virtual bool HasJobs() { return false; }

    std::int64_t jobCount() const { return m_jobCount; }

protected:
    Decoder* m_decoder;
    std::atomic<std::int64_t> m_jobCount{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_idle{false};
};

} // namespace ZARNGLUE
