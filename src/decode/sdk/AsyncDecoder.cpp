#include "decode/sdk/AsyncDecoder.h"

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/Forward.h"
#include "decode/sdk/Metadata.h"

#include <memory>

namespace K7QSDK {

namespace {

// Runs on a library thread: forward to the caller's callback with the caller's own job, then free the copy.
void completionTrampoline(AsyncDecompressJob* copy, DecodeStatus status)
{
    std::unique_ptr<AsyncDecompressJob> owned(copy);
    if (!copy)
        return;
    auto* caller = static_cast<AsyncDecompressJob*>(copy->privateData);
    if (caller && caller->callback)
        caller->callback(caller, status);
}

template <class Entry> int handOff(Entry entry, void* decoder, AsyncDecompressJob& job)
{
    std::unique_ptr<AsyncDecompressJob> copy(CreateTempAsyncJob(job));
    const int result = forwardOr<int>(DecodeUnsupported, entry, decoder, copy.get());
    if (result == 0)
        copy.release(); // the library owns it until the trampoline runs
    return result;
}

template <class Entry> unsigned long sizeNeeded(Entry entry, AsyncDecompressJob const& job)
{
    AsyncDecompressJob copy = job;
    copy.clip = static_cast<Clip*>(ClipHandleOf(job.clip));
    return forwardOr(0ul, entry, &copy);
}

} // namespace

AsyncDecompressJob* CreateTempAsyncJob(AsyncDecompressJob& job)
{
    auto* copy = new AsyncDecompressJob(job);
    copy->clip = static_cast<Clip*>(ClipHandleOf(job.clip));
    copy->metadata = static_cast<Metadata*>(MetadataHandleOf(job.metadata));
    copy->privateData = &job;
    copy->callback = completionTrampoline;
    return copy;
}

AsyncDecoder::AsyncDecoder() : m_handle(forwardOr<void*>(nullptr, entryOf(g_async, &AsyncDecoderApi::CAB))) {}

AsyncDecoder::~AsyncDecoder()
{
    if (m_handle)
        forwardVoid(entryOf(g_async, &AsyncDecoderApi::CAA), m_handle);
    m_handle = nullptr;
}

int AsyncDecoder::Open(unsigned long threads, bool accelerator)
{
    return forwardOr<int>(DecodeUnsupported, entryOf(g_async, &AsyncDecoderApi::CAH), m_handle, threads,
                          accelerator);
}

int AsyncDecoder::Close()
{
    return forwardOr<int>(DecodeUnsupported, entryOf(g_async, &AsyncDecoderApi::CAD), m_handle);
}

int AsyncDecoder::DecodeForGpuSdk(AsyncDecompressJob& job)
{
    return handOff(entryOf(g_async, &AsyncDecoderApi::CAE), m_handle, job);
}

unsigned long AsyncDecoder::ThreadsAvailable()
{
    return forwardOr(0ul, entryOf(g_async, &AsyncDecoderApi::CAF));
}

unsigned long AsyncDecoder::GetSizeBufferNeeded(AsyncDecompressJob const& job)
{
    return sizeNeeded(entryOf(g_async, &AsyncDecoderApi::CAG), job);
}

GpuDecoder::GpuDecoder() : m_handle(forwardOr<void*>(nullptr, entryOf(g_gpu, &GpuDecoderApi::CGB))) {}

GpuDecoder::~GpuDecoder()
{
    if (m_handle)
        forwardVoid(entryOf(g_gpu, &GpuDecoderApi::CGA), m_handle);
    m_handle = nullptr;
}

int GpuDecoder::Open()
{
    return forwardOr<int>(DecodeUnsupported, entryOf(g_gpu, &GpuDecoderApi::CGC), m_handle);
}

int GpuDecoder::Close()
{
    return forwardOr<int>(DecodeUnsupported, entryOf(g_gpu, &GpuDecoderApi::CGD), m_handle);
}

int GpuDecoder::DecodeForGpuSdk(AsyncDecompressJob& job)
{
    return handOff(entryOf(g_gpu, &GpuDecoderApi::CGE), m_handle, job);
}

int GpuDecoder::DecodeSupportedForClip(Clip const& clip)
{
    return forwardOr<int>(DecodeUnsupported, entryOf(g_gpu, &GpuDecoderApi::CGF), m_handle, &clip);
}

unsigned long GpuDecoder::GetSizeBufferNeeded(AsyncDecompressJob const& job)
{
    return sizeNeeded(entryOf(g_gpu, &GpuDecoderApi::CGG), job);
}

} // namespace K7QSDK
