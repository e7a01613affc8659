/*
 * Holds the process-wide state that the entries share. Most work goes through instance():
 * configure() sets the atomic trace switch and options, and pool() makes workers on demand. One
 * mutex guards the pool pointer, the decoder set and the noted values, and finalize() takes them
 * down in a fixed order.
 */
#include "LibraryState.h"

#include "AsyncDecoder.h"
#include "ClipTrimmer.h"

#include <cstdarg>
#include <cstdio>
#include <thread>
#include <vector>

namespace k7qlib {

LibraryState& LibraryState::instance()
{
    // A function-local static is initialised once even when several threads arrive together.
    static LibraryState* state = new LibraryState();
    return *state;
}

void LibraryState::configure(unsigned long long traceLevel, unsigned long long options, const char*)
{
    // Only the exact level 255 turns tracing on; 254 or 256 leaves it off. The third argument is
    // ignored.
    traceOn_ = traceLevel == 255;
    options_ = options;
}

void LibraryState::trace(const char* format, ...) const
{
    if (!traceOn_)
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void LibraryState::warn(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    if (traceOn_) {
        va_list copy;
        // A va_list is spent once vprintf has walked it, so the trace gets a copy and stderr keeps
        // the original.
        va_copy(copy, args);
        std::vprintf(format, copy);
        va_end(copy);
        std::fflush(stdout);
    }
    std::vfprintf(stderr, format, args);
    va_end(args);
}

k7q::WorkerPool& LibraryState::pool()
{
    std::lock_guard lock(mutex_);
    if (!pool_) {
        // With 8 usable CPUs this makes 7 workers; with 1 it makes none. The returned reference is
        // valid only until finalize().
        const unsigned hw = k7q::usableCpuCount();
        // The caller works on its own frame too, so one thread fewer keeps every core busy.
        pool_ = std::make_unique<k7q::WorkerPool>(hw > 1 ? hw - 1 : 0);
    }
    return *pool_;
}

void LibraryState::registerDecoder(AsyncDecoder* d)
{
    std::lock_guard lock(mutex_);
    decoders_.insert(d);
}

void LibraryState::unregisterDecoder(AsyncDecoder* d)
{
    std::lock_guard lock(mutex_);
    decoders_.erase(d);
}

void LibraryState::noteUnknownSetting(const char* what, int value)
{
    {
        // The lock ends before trace(), so printing never holds up pool() or decoder registration.
        // emplace reports false for a pair already in the set.
        std::lock_guard lock(mutex_);
        if (!noted_.emplace(what, value).second)
            return;
    }
    trace("[K7Q] unknown %s %d, using the default\n", what, value);
}

void LibraryState::finalize()
{
    std::vector<AsyncDecoder*> open;
    std::unique_ptr<k7q::WorkerPool> pool;
    {
        std::lock_guard lock(mutex_);
        // Work on a copy, outside the lock: the mutex is not recursive, so a close() that reached
        // unregisterDecoder() with it held would deadlock, and an erase would upset iteration over
        // the set itself.
        open.assign(decoders_.begin(), decoders_.end());
        pool = std::move(pool_);
        noted_.clear();
    }
    // Decoders stay allocated (their owners still hold the handles) but lose their threads.
    for (AsyncDecoder* d : open)
        d->close();
    ClipTrimmer::instance().stopAll();
    // Workers go after the decoders and trims that may still use them, and before the LUTs and
    // buffers their jobs may read.
    pool.reset();
    colourLuts_.clear();
    luts_.clear();
    blockBuffers_.clear();
    mosaicBuffers_.clear();
}

} // namespace k7qlib
