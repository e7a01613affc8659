// Trimmed copies and one-frame snapshots of an open clip, written with our clip writer. The stored image
// blocks are copied untouched; a trim runs on its own thread, which finalisation stops and joins.
#pragma once

#include "ClipHandle.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace k7qlib {

class ClipTrimmer
{
public:
    static ClipTrimmer& instance();

    // Checks, then starts the trim; 0 when it started (its outcome goes through the callback).
    int startTrim(const ClipHandle& source, const char* folder, unsigned long first, unsigned long last,
                  bool audio, void* privateData, K7QSDK::CreateCallback callback);
    // CreateDone (2) on success.
    int snapshot(const ClipHandle& source, const char* path, unsigned long frame);

    // Stops running trims (their files are removed) and joins their threads.
    void stopAll();

private:
    struct Job;
    static int copyFrames(const k7q::ClipReader& reader, const std::string& path, unsigned long first,
                          unsigned long last, bool audio, bool singleFrame, const std::atomic<bool>* stop,
                          void* privateData, K7QSDK::CreateCallback callback);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Job>> jobs_;
};

} // namespace k7qlib
