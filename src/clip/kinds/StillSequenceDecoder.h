#pragma once

#include <QSize>
#include <QString>

#include "clip/DecodeJobQueue.h"

#include <boost/shared_ptr.hpp>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ZARNGLUE {
class FIFODecodeJobQueue;
} // namespace ZARNGLUE

namespace TOVA {

class StillSequenceClip;
class TovaZarnImage;

// The record of a finished job; it keeps the clip and the image alive until a completion thread drops it.
struct frame_target_result
{
    boost::shared_ptr<StillSequenceClip> clip;
    boost::shared_ptr<TovaZarnImage> image;
    std::int32_t requestType = 0;
    std::int64_t frame = 0;
    std::int64_t keyValue = 0;
    bool success = false;
    bool secondFlag = false;
    bool thirdFlag = false;
    QString message;
    std::uint64_t cacheSession = 0;
};

// The process-wide reader of still-sequence frames: a first-in first-out queue worker reads each frame's
// file into its image and ends the image's decode state; completion threads drop the finished records.
// A job names its clip as the request's source.
class StillSequenceDecoder : public ZARNGLUE::Decoder
{
public:
    // Completion threads: half the hardware threads, at least one (a count of 0 is taken as 1).
    explicit StillSequenceDecoder(unsigned hardwareThreads);
    ~StillSequenceDecoder() override;
    StillSequenceDecoder(StillSequenceDecoder const&) = delete;
    StillSequenceDecoder& operator=(StillSequenceDecoder const&) = delete;

    // Made on first use, never during static initialisation.
    static StillSequenceDecoder& Instance();
    static void DestroyInstance();

    // Queues the job; always true. A stopped decoder ends the job's image with failure at once.
    bool getFrameAsImage(boost::shared_ptr<ZARNGLUE::DecodeJobQueueItem> const& job);
    // Drops every queued job (ending its image) and waits until the worker is idle.
    void waitTillDone();
    // Stops the worker after its current job; jobs still queued are dropped and their images ended.
    void endAndWait();
    bool canDecodeAnotherFrame(ZARNGLUE::DecodeJobQueue*) override { return true; }
    // Decodes one job on the calling thread and ends its image's decode state, whatever the outcome;
    // true when the frame was decoded.
    bool decodeFrame(boost::shared_ptr<ZARNGLUE::DecodeJobQueueItem> const& job) override;
    void addFinishedDecodeJob(frame_target_result const& result);

    std::size_t completionThreadCount() const { return m_threads.size(); }
    // Records waiting for a completion thread (for tests).
    std::size_t finishedJobCount();

private:
    void runCompletion();
    void stopCompletionThreads();
    bool decode(ZARNGLUE::DecodeJobQueueItem const& job, QString& message);
    static void dropJob(ZARNGLUE::DecodeJobQueueItem const& job);

    std::mutex m_queueMutex;
    bool m_queueEnd = false;
    std::unique_ptr<ZARNGLUE::FIFODecodeJobQueue> m_queue;

    bool m_stop = false;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::list<frame_target_result> m_finished;
};

} // namespace TOVA
