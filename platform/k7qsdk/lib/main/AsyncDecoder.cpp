/*
 * Moves decode jobs from callers to worker threads. A caller's job is checked and queued under
 * mutex_, which also guards both flags and the thread list; a worker takes the oldest job and
 * decodes it with the lock released. Closing clears open_ and sets draining_ in one locked step,
 * so nothing is queued after that and the workers empty the queue before they exit.
 */
#include "AsyncDecoder.h"

#include "platform/os/WorkerPriority.h"

#include "ClipHandle.h"
#include "FrameDecode.h"
#include "LibraryState.h"
#include "k7q/WorkerPool.h"

#include <pthread.h>

#include <algorithm>
#include <exception>

namespace k7qlib {

AsyncDecoder::AsyncDecoder()
{
    LibraryState::instance().registerDecoder(this);
}

AsyncDecoder::~AsyncDecoder()
{
    LibraryState::instance().unregisterDecoder(this);
    close();
}

int AsyncDecoder::open(unsigned threads)
{
    // close() takes mutex_ itself, so it has to run before the lock below; the mutex is not
    // recursive.
    close();
    if (threads == 0)
        threads = k7q::usableCpuCount();
    std::lock_guard lock(mutex_);
    draining_ = false;
    open_ = true;
    // A worker the system cannot start is left out; with none the decoder is not open.
    try {
        threads_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] { workerLoop(); });
    } catch (std::exception const&) {
    }
    if (threads_.empty()) {
        open_ = false;
        return K7QSDK::DecodeOutOfMemory;
    }
    return K7QSDK::DecodeOK;
}

void AsyncDecoder::close()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        if (!open_)
            return;
        open_ = false;
        draining_ = true;
        // The threads are joined outside the lock, since each worker needs mutex_ to see draining_
        // and leave. A callback runs on a worker, so closing from one would make that thread join
        // itself.
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& t : threads)
        t.join();
    std::lock_guard lock(mutex_);
    draining_ = false;
}

int AsyncDecoder::enqueue(K7QSDK::AsyncDecompressJob* job)
{
    if (!job || job->size < sizeof(K7QSDK::AsyncDecompressJob))
        return K7QSDK::DecodeInvalidParameter;
    ClipHandle* clip = ClipHandle::from(job->clip);
    if (!clip || !clip->isOpen())
        return K7QSDK::DecodeClipNotOpen;
    if (!job->outputBuffer || job->outputBufferSize < rawHandoffSize(*clip))
        return K7QSDK::DecodeInvalidBuffer;
    {
        std::lock_guard lock(mutex_);
        // open_ is tested under the same lock as the push; otherwise a job could slip in after the
        // workers had left and get no callback.
        if (!open_)
            return K7QSDK::DecodeInvalidParameter;
        queue_.push_back(job);
    }
    wake_.notify_one();
    return K7QSDK::DecodeOK;
}

void AsyncDecoder::complete(K7QSDK::AsyncDecompressJob* job, int status)
{
    // The callback may free the working copy: nothing touches the job after it.
    if (job->callback)
        job->callback(job, K7QSDK::DecodeStatus(status));
}

void AsyncDecoder::run(K7QSDK::AsyncDecompressJob* job)
{
    if (K7QSDK::CallerJobAborted(*job)) {
        complete(job, K7QSDK::DecodeCancelled);
        return;
    }
    const ClipHandle* clip = ClipHandle::from(job->clip);
    const int status = guardedDecode([&] {
        return decodeRawHandoff(*clip, job->videoTrack, job->frame, job->outputBuffer, job->outputBufferSize,
                                job->metadata);
    });
    complete(job, status);
}

void AsyncDecoder::workerLoop()
{
    pthread_setname_np(pthread_self(), "K7QAsyncDecode");
    zarn::os::lowerCurrentThreadToWorkerPriority();
    for (;;) {
        K7QSDK::AsyncDecompressJob* job = nullptr;
        bool drained = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return draining_ || !queue_.empty(); });
            // An empty queue after the wait means draining_ is set, so a worker leaves only once
            // no queued job remains.
            if (queue_.empty())
                return;
            job = queue_.front();
            queue_.pop_front();
            drained = draining_;
        }
        if (drained)
            complete(job, K7QSDK::DecodeCancelled);
        else
            run(job);
    }
}

} // namespace k7qlib
