#include "MetalDebayer.h"

#include "platform/metal/MetalBufferView.h"

namespace k7qmetal {

namespace {

// The raw frame and how many bytes of it may be read.
const void* rawOf(const K7QSDK::DebayerMetalJob& job, uint64_t& size)
{
    if (job.rawHost) {
        // A frame's header may claim more than its buffer holds: only the bytes the caller gives are read.
        size = job.size >= sizeof(K7QSDK::DebayerMetalJob) ? job.rawHostSize : 0;
        return size ? job.rawHost : nullptr;
    }
    const PellixMetalBufferView* view = pellixMetalBufferView(job.rawDevice);
    size = view && view->contents ? view->length : 0;
    return size ? view->contents : nullptr;
}

// Marks the jobs this library made, so that release never frees a record the caller owns.
const char kJobTag = 0;

} // namespace

std::unique_ptr<MetalDebayer> MetalDebayer::create(const K7QSDK::EXT_METAL_API* api)
{
    if (!api)
        return nullptr;
    return std::unique_ptr<MetalDebayer>(new MetalDebayer());
}

unsigned long MetalDebayer::resultFrameSize(const K7QSDK::DebayerMetalJob& job)
{
    uint64_t size = 0;
    const void* raw = rawOf(job, size);
    return raw ? k7qgpu::HandoffDeveloper::resultFrameSize(raw, size, job.mode) : 0;
}

K7QSDK::DebayerMetalJob* MetalDebayer::createJob() const
{
    auto* job = new K7QSDK::DebayerMetalJob();
    job->libraryState[0] = const_cast<char*>(&kJobTag);
    return job;
}

void MetalDebayer::releaseJob(K7QSDK::DebayerMetalJob* job)
{
    if (job && job->libraryState[0] == &kJobTag)
        delete job;
}

int MetalDebayer::process(K7QSDK::MetalCommandQueue queue, K7QSDK::DebayerMetalJob& job)
{
    if (!queue)
        return K7QSDK::DecodeInvalidParameter;
    uint64_t rawSize = 0;
    const void* raw = rawOf(job, rawSize);
    if (!raw)
        return K7QSDK::DecodeInvalidBuffer;
    // Only the caller's buffer bounds the write: the job's own size cannot exceed it.
    const PellixMetalBufferView* out = pellixMetalBufferView(job.output);
    if (!out || !out->contents)
        return K7QSDK::DecodeInvalidBuffer;
    const uint64_t capacity = job.outputSize < out->length ? job.outputSize : out->length;
    uint64_t written = 0;
    return developer_.develop(raw, rawSize, job.mode, job.settings, job.pixelType, out->contents, capacity,
                              written);
}

} // namespace k7qmetal
