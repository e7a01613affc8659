#pragma once
// A video quad engine over a timeline of a given length whose frame lists the test decodes (at once or
// when it chooses), and a drawing loop that stands in for the render thread.

#include "viewer/render/VideoQuadEngine.h"

#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "timeline/TimeLine_Core.h"

#include "platform/os/WorkerPriority.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pellix::test {

inline boost::shared_ptr<TIMELINE::TimeLine_Core> makeTimeline(bool viewer = false)
{
    return boost::make_shared<TIMELINE::TimeLine_Core>(viewer);
}

struct RequestRecord
{
    uint64_t frame = 0;
    TOVA::FrameRequestType type = TOVA::RequestDefault;
    std::vector<TOVA::frame_type> outputs;
    boost::shared_ptr<TOVA::TovaZarnImage> image;
    // The nice value of the thread that asked for the frame.
    int threadNice = 0;
};

class FakeFrameSource
{
public:
    // Frames decode at once unless held; held ones finish with release().
    std::atomic<bool> hold{false};
    // Requests from this many on are held too.
    std::atomic<size_t> holdFrom{size_t(-1)};
    // Writes the timeline frame into the first eight bytes of every image, so that a picture tells its frame.
    std::atomic<bool> stampFrames{false};
    int width = 64, height = 36;
    // When set, each BGRA picture comes in a host image from this pool, handed to the image as the decode
    // graph's output hands it.
    ZarnImageProcessing::CpuMemoryPool* hostPool = nullptr;

    TOVA::FrameList make(TIMELINE::frame_t const& request)
    {
        TOVA::FrameList list;
        std::lock_guard<std::mutex> lock(mutex);
        list.number = ++serial;
        RequestRecord record;
        record.frame = request.frame;
        record.type = request.requestType;
        record.outputs = request.outputs;
        record.threadNice = zarn::os::threadNiceValue(pid_t(syscall(SYS_gettid)));
        for (TOVA::frame_type const& out : request.outputs) {
            int const w = out.width > 0 ? out.width : width, h = out.height > 0 ? out.height : height;
            auto image = boost::make_shared<TOVA::TovaZarnImage>(uint64_t(w), uint64_t(h), out.pixelType);
            if (stampFrames.load()) {
                unsigned long size = 0;
                if (unsigned short* bytes = image->getDecodeBuffer(size); bytes && size >= sizeof(uint64_t)) {
                    uint64_t const stamp = request.frame;
                    std::memcpy(bytes, &stamp, sizeof stamp);
                }
            }
            if (hostPool && out.pixelType == ZarnImage::BGRA8) {
                auto host = boost::make_shared<ZarnImageProcessing::HostImageParameter>();
                host->width = uint64_t(w);
                host->height = uint64_t(h);
                host->stride = uint64_t(w) * 4;
                host->numChannels = 4;
                host->bitDepth = 8;
                host->pixelSize = 4;
                host->pixelType = ZarnImageProcessing::PixelType_BRA8;
                host->bufferSize = uint64_t(w) * uint64_t(h) * 4;
                host->buffer = hostPool->getAuto(host->bufferSize, 16);
                image->setHostImage(host);
            }
            image->beginAsync();
            TOVA::Frame frame;
            frame.image = image;
            list.append(frame);
            if (!record.image)
                record.image = image;
            if (hold.load() || records.size() >= holdFrom.load())
                pending.push_back({record.frame, image});
            else
                image->endAsync(true, {});
        }
        records.push_back(record);
        return list;
    }
    void release(bool success = true)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto const& held : pending)
            finish(*held.image, success);
        pending.clear();
    }
    // Finishes the held decodes of one frame only.
    void releaseFrame(uint64_t frame)
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto const of = [&](Held const& held) { return held.frame == frame; };
        for (auto const& held : pending)
            if (of(held))
                finish(*held.image, true);
        pending.erase(std::remove_if(pending.begin(), pending.end(), of), pending.end());
    }
    std::vector<RequestRecord> requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return records;
    }
    size_t inFlight()
    {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (auto const& held : pending)
            n += held.image->isDecoding() && !held.image->isAbortRequested();
        return n;
    }

private:
    struct Held
    {
        uint64_t frame;
        boost::shared_ptr<TOVA::TovaZarnImage> image;
    };
    static void finish(TOVA::TovaZarnImage& image, bool success)
    {
        image.endAsync(success && !image.isAbortRequested(), {});
    }

    std::mutex mutex;
    uint64_t serial = 1000;
    std::vector<RequestRecord> records;
    std::vector<Held> pending;
};

// The bytes the precache counts for a frame of one BGRA picture of this size.
inline uint64_t countedFrameBytes(int width = 64, int height = 36)
{
    TOVA::FrameList list;
    TOVA::Frame frame;
    frame.image =
        boost::make_shared<TOVA::TovaZarnImage>(uint64_t(width), uint64_t(height), ZarnImage::BGRA8);
    list.append(frame);
    return SCENE::VideoQuadEngine::heldBytes(list);
}

class FakeEngine : public SCENE::VideoQuadEngine
{
public:
    FakeEngine() : VideoQuadEngine(nullptr) {}
    ~FakeEngine() override { shutdownThreads(); }

    FakeFrameSource source;
    std::atomic<uint64_t> frames{10};
    std::atomic<uint64_t> videoFrames{0};
    uint64_t pool = uint64_t(64) << 30;
    uint64_t decoders = 4;
    std::vector<int> pauses;

    using VideoQuadEngine::computeTimelineTotal;

protected:
    TOVA::FrameList requestFrameList(TIMELINE::frame_t const& request) override
    {
        return source.make(request);
    }
    uint64_t memoryPoolMaxSize() const override { return pool; }
    uint64_t recommendedDecodeCount() const override { return decoders; }
    uint64_t rawTotal(TimelinePtr const&, bool video) const override
    {
        return video ? videoFrames.load() : frames.load();
    }
    void pauseExports(int milliseconds) override { pauses.push_back(milliseconds); }
};

// The render thread's share of a pass without the Metal upload. Like the Metal quad, each pass reports the
// frame it draws: a new one, or the one still on screen.
class DrawPass
{
public:
    explicit DrawPass(SCENE::VideoQuadEngine& engine) : m_engine(engine) {}
    void pass()
    {
        m_engine.updateDisplayParameters();
        bool ends = false;
        if (SCENE::FrameDisplayInfoPtr frame = m_engine.takeNextFrame(ends)) {
            m_engine.runStopTest(*frame);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current = frame;
            m_shown.push_back(frame->frame);
        }
        if (m_current)
            m_engine.frameShown(*m_current);
    }
    std::vector<uint64_t> shown()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }
    // The record drawn last.
    SCENE::FrameDisplayInfoPtr current()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_current;
    }

private:
    SCENE::VideoQuadEngine& m_engine;
    SCENE::FrameDisplayInfoPtr m_current;
    std::mutex m_mutex;
    std::vector<uint64_t> m_shown;
};

// Draw passes on a thread of their own, as the render thread runs them.
class DrawLoop
{
public:
    // One pass every `interval`: 2 ms runs as fast as the engine allows, a frame period paces playback.
    explicit DrawLoop(SCENE::VideoQuadEngine& engine,
                      std::chrono::milliseconds interval = std::chrono::milliseconds(2))
        : m_pass(engine)
    {
        m_thread = std::thread([this, interval] {
            while (!m_stop.load()) {
                m_pass.pass();
                std::this_thread::sleep_for(interval);
            }
        });
    }
    ~DrawLoop()
    {
        m_stop.store(true);
        m_thread.join();
    }
    std::vector<uint64_t> shown() { return m_pass.shown(); }
    SCENE::FrameDisplayInfoPtr current() { return m_pass.current(); }

private:
    DrawPass m_pass;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

inline bool eventually(std::function<bool()> const& condition, int milliseconds = 60000)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

} // namespace pellix::test
