// Everything ZARNK7Q.so keeps between calls: the options seen at phase 0, the trace switch, the worker
// pool (made on first use), the LUT handles, the baked colour LUTs and the open asynchronous decoders.
// Finalisation empties it and joins every thread, so the loader may unload the library at any time after.
#pragma once

#include "k7q/BufferPool.h"
#include "k7q/ColourPipeline.h"
#include "k7q/CubeLut.h"
#include "k7q/WorkerPool.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace k7qlib {

class AsyncDecoder;

class LibraryState
{
public:
    // The one state of the library. Made on first use and never destroyed by the process exit, so no
    // thread is joined from a static destructor.
    static LibraryState& instance();

    void configure(unsigned long long traceLevel, unsigned long long options, const char* folder);
    unsigned long long options() const { return options_.load(); }
    bool traceOn() const { return traceOn_.load(); }
    void trace(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // What a user must learn about their media (a damaged or incomplete clip): on stderr whether or not
    // the trace is on, and in the trace too.
    void warn(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    k7q::WorkerPool& pool();
    k7q::LutRegistry& luts() { return luts_; }
    k7q::ColourLutCache& colourLuts() { return colourLuts_; }
    // The image-block and mosaic buffers of synchronous frame decodes, reused from frame to frame.
    k7q::BufferPool<uint8_t>& blockBuffers() { return blockBuffers_; }
    k7q::BufferPool<uint16_t>& mosaicBuffers() { return mosaicBuffers_; }

    void registerDecoder(AsyncDecoder* d);
    void unregisterDecoder(AsyncDecoder* d);

    // Logs an unknown colour space or gamma number once per value.
    void noteUnknownSetting(const char* what, int value);

    // Closes every decoder, joins the pool and frees the LUTs.
    void finalize();

private:
    LibraryState() = default;

    std::atomic<unsigned long long> options_{0};
    std::atomic<bool> traceOn_{false};
    std::mutex mutex_;
    std::unique_ptr<k7q::WorkerPool> pool_;
    std::set<AsyncDecoder*> decoders_;
    std::set<std::pair<std::string, int>> noted_;
    k7q::LutRegistry luts_;
    k7q::ColourLutCache colourLuts_;
    // A few frames' worth: one per decode running at once in a usual player.
    k7q::BufferPool<uint8_t> blockBuffers_{2};
    k7q::BufferPool<uint16_t> mosaicBuffers_{3};
};

} // namespace k7qlib
