#pragma once

#include <QSize>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

class ClipFramingSettings;
class ZarnImage;

namespace TOVA {

// What the decoder needs of a still-sequence clip: its frame size, the file of a frame and its framing.
class StillSequenceFrameSource
{
public:
    virtual ~StillSequenceFrameSource() = default;
    virtual QSize source_size() const = 0;
    // Empty for a frame outside the file map.
    virtual QString getFilenameForFrame(std::int64_t frame) const = 0;
    virtual boost::shared_ptr<ClipFramingSettings> getFramingSettings() const = 0;
};

// One frame to decode into its target image.
struct StillSequenceDecodeJob
{
    boost::shared_ptr<StillSequenceFrameSource> clip;
    std::int64_t frame = 0;
    std::int32_t keyValue = 0;
    boost::shared_ptr<ZarnImage> image;
    std::int32_t customWidth = -1;
    std::int32_t customHeight = -1;
    bool flags[3] = {false, false, false};
    std::int32_t requestType = 0;
    std::uint64_t cacheSession = 0;
    // Ends the image's decode state. Called exactly once for every job: decoded, failed, or dropped
    // unread, so that nobody waits for ever on a frame.
    std::function<void(bool success, QString const& error)> finished;
};

// The record of a finished job; it keeps the clip and the image alive until a completion thread drops it.
struct frame_target_result
{
    boost::shared_ptr<StillSequenceFrameSource> clip;
    boost::shared_ptr<ZarnImage> image;
    std::int32_t requestType = 0;
    std::int64_t frame = 0;
    std::int64_t keyValue = 0;
    bool success = false;
    bool secondFlag = false;
    bool thirdFlag = false;
    QString message;
    std::uint64_t cacheSession = 0;
};

// The process-wide reader of still-sequence frames: one worker takes jobs first in first out and reads
// each frame's file into its image; completion threads drop the finished records.
class StillSequenceDecoder
{
public:
    // Completion threads: half the hardware threads, at least one (a count of 0 is taken as 1).
    explicit StillSequenceDecoder(unsigned hardwareThreads);
    ~StillSequenceDecoder();
    StillSequenceDecoder(StillSequenceDecoder const&) = delete;
    StillSequenceDecoder& operator=(StillSequenceDecoder const&) = delete;

    // Made on first use, never during static initialisation.
    static StillSequenceDecoder& Instance();
    static void DestroyInstance();

    // Queues the job; always true.
    bool getFrameAsImage(boost::shared_ptr<StillSequenceDecodeJob> const& job);
    // Drops every queued job (ending its state) and waits until the worker is idle.
    void waitTillDone();
    // Stops the worker after its current job; jobs still queued are dropped.
    void endAndWait();
    bool canDecodeAnotherFrame() const { return true; }
    // Decodes one job on the calling thread; true when the frame was decoded.
    bool decodeFrame(boost::shared_ptr<StillSequenceDecodeJob> const& job);
    void addFinishedDecodeJob(frame_target_result const& result);

    std::size_t completionThreadCount() const { return m_threads.size(); }
    // Records waiting for a completion thread (for tests).
    std::size_t finishedJobCount();

private:
    void runQueue();
    void runCompletion();
    bool decode(StillSequenceDecodeJob& job, QString& message);
    static void dropJob(StillSequenceDecodeJob& job);

    std::mutex m_queueMutex;
    std::condition_variable m_queueCondition;
    std::deque<boost::shared_ptr<StillSequenceDecodeJob>> m_jobs;
    bool m_queueEnd = false;
    bool m_busy = false;
    std::thread m_worker;

    bool m_stop = false;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::list<frame_target_result> m_finished;
};

} // namespace TOVA
