/*
 * Shared helpers for the decode tests: they start the SDK, generate clips with known content,
 * capture log lines, count completions, hold back allocations and decode a frame directly for
 * comparison. Log lines, completions and allocations can arrive on decoder threads, so each of
 * these helpers guards its state with a mutex, and those that wait use a condition variable with a
 * time limit.
 */
#include "DecodeTestSupport.h"

#include "core/Logger.h"
#include "decode/sdk/Sdk.h"
#include "support/K7QFixture.h"

#include <cstdlib>

namespace decodetest {

bool sdkReady(std::string* reason)
{
    // A local static is initialized once, even with several threads calling. A failure is
    // remembered too, and a later change of the environment variable has no effect.
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    if (code != 0 && reason)
        *reason = "InitializeSdk answered " + std::to_string(code);
    return code == 0;
}

namespace {
// Used both to write the clip and to compute the expected mosaic, so the two cannot drift apart.
k7q::ClipSpec specOf(unsigned width, unsigned height, unsigned tracks)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = width;
    spec.height = height;
    spec.imageTracks = tracks;
    return spec;
}
} // namespace

GeneratedClip::GeneratedClip(unsigned w, unsigned h, unsigned n, unsigned t)
    : width(w), height(h), frames(n), tracks(t)
{
    path = pellix::test::makeK7QClip(dir.path(), specOf(w, h, t), n);
    clip.LoadFrom(path.c_str());
}

std::vector<uint16_t> GeneratedClip::mosaic(unsigned track, unsigned frame) const
{
    // Computed from the specification and not read from the clip, so it can serve as a reference
    // for decoded frames.
    return pellix::test::fixtureMosaic(specOf(width, height, tracks), track, frame);
}

struct LogCapture::Sink : LogSink
{
    void log(int level, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(level, line);
    }
    void flush() override {}
    mutable std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
};

LogCapture::LogCapture() : m_sink(new Sink), m_oldLevel(Logger::Instance().logLevel())
{
    // Raised so that messages logged at level 11 reach the sink; the earlier level was saved by
    // the initializer list above.
    Logger::Instance().setLogLevel(11);
    Logger::Instance().addSink(m_sink);
}

LogCapture::~LogCapture()
{
    // Removes every sink, not just this one, so two captures must not overlap.
    Logger::Instance().removeAllSinks();
    Logger::Instance().setLogLevel(m_oldLevel);
}

bool LogCapture::contains(std::string const& text) const
{
    // levelOf answers -1 for no match, so a line at level 0 still counts as found.
    return levelOf(text) >= 0;
}

int LogCapture::levelOf(std::string const& text) const
{
    std::lock_guard<std::mutex> lock(m_sink->mutex);
    // The first matching line decides, even if later ones have another level.
    for (auto const& [level, line] : m_sink->lines)
        if (line.find(text) != std::string::npos)
            return level;
    return -1;
}

std::size_t LogCapture::count(std::string const& text) const
{
    std::lock_guard<std::mutex> lock(m_sink->mutex);
    std::size_t n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (auto const& entry : m_sink->lines)
        n += entry.second.find(text) != std::string::npos;
    return n;
}

} // namespace decodetest

namespace decodetest {

void Completions::operator()(boost::shared_ptr<K7Q::ImageRequest> const& request, AsyncOperation::State state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Any state other than Finished counts as aborted.
    if (state == AsyncOperation::Finished)
        ++m_finished;
    else
        ++m_aborted;
    m_order.push_back(request->frame());
    m_condition.notify_all();
}

void Completions::watch(boost::shared_ptr<K7Q::ImageRequest> const& request)
{
    // The listener keeps a pointer to this object, which therefore has to outlive the request's
    // last notification.
    request->stateChanged.connect(
        [this](boost::shared_ptr<K7Q::ImageRequest> r, AsyncOperation::State state) { (*this)(r, state); });
}

bool Completions::waitFor(std::size_t count, int seconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The counts are totals since construction and are checked before sleeping, so completions
    // that came earlier satisfy the wait at once. A timeout gives false.
    return m_condition.wait_for(lock, std::chrono::seconds(seconds),
                                [&] { return m_finished + m_aborted >= count; });
}

std::size_t Completions::finished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

std::size_t Completions::aborted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_aborted;
}

std::vector<std::uint64_t> Completions::order() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_order;
}

boost::shared_ptr<void> pageAlignedBlock(unsigned long size)
{
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 5000 becomes 2 *
    // 4096 = 8192. Such memory is released with free.
    return boost::shared_ptr<void>(std::aligned_alloc(4096, (size + 4095) / 4096 * 4096), std::free);
}

K7Q::ImageRequest::BufferAllocator GatedAllocator::function()
{
    // Each call is counted before it waits, so calls() includes blocked ones. Waiting releases the
    // mutex, which lets open() in; after 30 seconds the call allocates anyway, so a gate left
    // closed cannot hang a test for good. The gate must outlive the returned function.
    return [this](K7Q::Context*, unsigned long size, unsigned long) {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_calls;
        ++m_blocked;
        m_condition.notify_all();
        m_condition.wait_for(lock, std::chrono::seconds(30), [&] { return !m_closed; });
        --m_blocked;
        return pageAlignedBlock(size);
    };
}

void GatedAllocator::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nobody needs waking here, as closing only concerns calls that have yet to arrive.
    m_closed = true;
}

void GatedAllocator::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = false;
    m_condition.notify_all();
}

int GatedAllocator::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

bool GatedAllocator::waitForBlockedCall(int seconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // With the gate open, a call raises and lowers m_blocked under one lock, so only a call that
    // is really held makes this true.
    return m_condition.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_blocked > 0; });
}

std::vector<unsigned char> decodeDirectly(K7QSDK::Clip& clip, unsigned long frame,
                                          K7QSDK::VideoDecodeMode mode, K7QSDK::VideoPixelType type,
                                          K7QSDK::ImageProcessingSettings* settings)
{
    // Never submitted; it only supplies the image size and row length for the requested mode and
    // pixel type.
    K7Q::ImageRequest_Software request(nullptr, mode, type, &clip, frame, 0, false, "", nullptr, nullptr);
    unsigned long width = 0, height = 0;
    request.getSize(width, height);
    std::vector<unsigned char> out(width * height * request.bytesPerPixel());
    K7QSDK::VideoDecodeJob job;
    job.mode = mode;
    job.pixelType = type;
    // The job writes straight into the vector, which must not be resized until the decode has
    // returned.
    job.outputBuffer = out.data();
    job.outputBufferSize = out.size();
    job.bytesPerRow = request.calculateBytesPerRow();
    job.imageProcessingSettings = settings;
    const K7QSDK::DecodeStatus status = clip.VideoTrackDecodeFrame(0, frame, job);
    if (status != K7QSDK::DecodeOK)
        out.clear();
    return out;
}

} // namespace decodetest
