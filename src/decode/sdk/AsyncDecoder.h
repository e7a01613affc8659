#pragma once

#include "decode/sdk/k7qsdk_abi.h"

namespace K7QSDK {

// The library's asynchronous CPU decoder. A job given to DecodeForGpuSdk must stay alive, with its output
// buffer, until its completion callback has run; the callback runs on a library thread.
class AsyncDecoder
{
public:
    AsyncDecoder();
    ~AsyncDecoder();
    AsyncDecoder(const AsyncDecoder&) = delete;
    AsyncDecoder& operator=(const AsyncDecoder&) = delete;

    int Open(unsigned long threads, bool accelerator);
    int Close();
    // 0 when queued; otherwise the library's answer, and the callback is not called.
    int DecodeForGpuSdk(AsyncDecompressJob& job);
    static unsigned long ThreadsAvailable();
    static unsigned long GetSizeBufferNeeded(AsyncDecompressJob const& job);

    void* handle() const { return m_handle; }

private:
    void* m_handle = nullptr;
};

// The library's decoder for the GPU path (raw hand-off to the debayer).
class GpuDecoder
{
public:
    GpuDecoder();
    ~GpuDecoder();
    GpuDecoder(const GpuDecoder&) = delete;
    GpuDecoder& operator=(const GpuDecoder&) = delete;

    int Open();
    int Close();
    int DecodeForGpuSdk(AsyncDecompressJob& job);
    int DecodeSupportedForClip(Clip const& clip);
    static unsigned long GetSizeBufferNeeded(AsyncDecompressJob const& job);

    void* handle() const { return m_handle; }

private:
    void* m_handle = nullptr;
};

// The working copy handed to the library in place of the caller's job: library handles instead of the clip
// and metadata objects, the caller's job in privateData and the completion trampoline as callback.
AsyncDecompressJob* CreateTempAsyncJob(AsyncDecompressJob& job);

} // namespace K7QSDK
