// The engine behind the asynchronous CPU decoder and the GPU-queue decoder: a queue of working copies and
// a set of threads, each decoding one frame at a time into the raw hand-off. Every queued job gets exactly
// one callback: its decode status, or 13 when it was aborted or drained before it started.
#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace k7qlib {

class AsyncDecoder
{
public:
    AsyncDecoder();
    ~AsyncDecoder(); // closes
    AsyncDecoder(const AsyncDecoder&) = delete;
    AsyncDecoder& operator=(const AsyncDecoder&) = delete;

    static AsyncDecoder* from(void* d) { return static_cast<AsyncDecoder*>(d); }

    // Starts `threads` workers (0: one per hardware thread); an open decoder is closed first.
    int open(unsigned threads);
    // Completes every queued job with 13, lets running ones finish and joins the workers.
    void close();
    // 0 when queued; otherwise the status, and the job gets no callback.
    int enqueue(K7QSDK::AsyncDecompressJob* workingCopy);

private:
    void workerLoop();
    static void run(K7QSDK::AsyncDecompressJob* job);
    static void complete(K7QSDK::AsyncDecompressJob* job, int status);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<K7QSDK::AsyncDecompressJob*> queue_;
    bool draining_ = false;
    bool open_ = false;
    std::vector<std::thread> threads_;
};

} // namespace k7qlib
