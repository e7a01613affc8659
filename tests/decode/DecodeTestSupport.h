// Shared pieces of the decoding tests: the bound SDK, a generated clip opened through it, log capture.
#pragma once

#include "core/LogSink.h"
#include "decode/ImageRequest.h"
#include "decode/sdk/Clip.h"
#include "support/TempDir.h"

#include <boost/shared_ptr.hpp>

#include <condition_variable>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace decodetest {

// Binds our SDK library once for the whole test program; false (with the reason) when it cannot.
bool sdkReady(std::string* reason = nullptr);

// A clip written by the K7Q writer into a temporary folder and opened through the SDK.
struct GeneratedClip
{
    GeneratedClip(unsigned width, unsigned height, unsigned frames, unsigned tracks = 1);
    pellix::test::TempDir dir;
    std::string path;
    unsigned width, height, frames, tracks;
    K7QSDK::Clip clip;
    // The mosaic the writer stored for (track, frame).
    std::vector<uint16_t> mosaic(unsigned track, unsigned frame) const;
};

// Collects every logged line while it lives, with the log level raised to 11.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    bool contains(std::string const& text) const;
    // The level of the first line containing the text, -1 when none.
    int levelOf(std::string const& text) const;
    std::size_t count(std::string const& text) const;

private:
    struct Sink;
    boost::shared_ptr<Sink> m_sink;
    int m_oldLevel;
};

} // namespace decodetest

#define REQUIRE_SDK()                                                                                        \
    do {                                                                                                     \
        std::string reason_;                                                                                 \
        ASSERT_TRUE(decodetest::sdkReady(&reason_)) << reason_;                                              \
    } while (0)

namespace decodetest {

// Counts final states of requests and lets a test wait for them (never for ever).
class Completions
{
public:
    void operator()(boost::shared_ptr<K7Q::ImageRequest> const& request, AsyncOperation::State state);
    // Connects to the request's state signal.
    void watch(boost::shared_ptr<K7Q::ImageRequest> const& request);
    bool waitFor(std::size_t count, int seconds = 20);
    std::size_t finished() const;
    std::size_t aborted() const;
    std::vector<std::uint64_t> order() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::size_t m_finished = 0, m_aborted = 0;
    std::vector<std::uint64_t> m_order;
};

// A heap block of `size` bytes rounded up to whole 4096-byte pages, page aligned, as request buffers are.
boost::shared_ptr<void> pageAlignedBlock(unsigned long size);

// A heap allocator for requests that can be held shut: the first call blocks until open() is called.
class GatedAllocator
{
public:
    K7Q::ImageRequest::BufferAllocator function();
    void close();
    void open();
    int calls() const;
    // Waits until a call is blocked inside the gate.
    bool waitForBlockedCall(int seconds = 20);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_closed = false;
    int m_calls = 0;
    int m_blocked = 0;
};

// The frame decoded directly through the SDK, as the reference for what a decoder delivers; without
// settings the library develops the clip as shot.
std::vector<unsigned char> decodeDirectly(K7QSDK::Clip& clip, unsigned long frame,
                                          K7QSDK::VideoDecodeMode mode, K7QSDK::VideoPixelType type,
                                          K7QSDK::ImageProcessingSettings* settings = nullptr);

} // namespace decodetest
