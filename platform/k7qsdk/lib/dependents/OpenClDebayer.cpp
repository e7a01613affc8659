/*
 * Takes a job through fixed steps: finish its earlier write, fetch the raw frame, size the result,
 * develop into host memory, then enqueue the upload. The job's DebayerJobState carries the buffers
 * and the pending event from one call to the next, so a job serves one process call at a time.
 * After a non-blocking call the output is ready only once the state's complete() has returned. The
 * OpenCL entries are bound once in create and copied into each job's state.
 */
#include "OpenClDebayer.h"

#include "k7q/RawHandoff.h"

#include <cstring>
#include <new>

namespace k7qcl {

namespace {

template <typename F> bool bindEntry(F& out, void* entry)
{
    out = reinterpret_cast<F>(entry);
    return entry != nullptr;
}

} // namespace

bool OpenClCalls::bind(const K7QSDK::EXT_OCLAPI_1_1& api)
{
    // The size is tested before any entry is read, so a shorter table is not read past its end.
    if (api.version < 3 || api.size < sizeof(K7QSDK::EXT_OCLAPI_1_1))
        return false;
    // `&=` does not short-circuit: the remaining entries are still bound after one is found
    // missing, and a single null makes the result false.
    bool ok = bindEntry(enqueueWriteBuffer, api.clEnqueueWriteBuffer);
    ok &= bindEntry(enqueueReadBuffer, api.clEnqueueReadBuffer);
    ok &= bindEntry(waitForEvents, api.clWaitForEvents);
    ok &= bindEntry(releaseEvent, api.clReleaseEvent);
    ok &= bindEntry(flush, api.clFlush);
    return ok;
}

DebayerJobState* DebayerJobState::of(const K7QSDK::DebayerOpenCLJob* job)
{
    return job ? static_cast<DebayerJobState*>(job->libraryState) : nullptr;
}

// The wait comes first because the write may still be reading staging_. Clearing event_ makes a
// second call, such as the destructor's, harmless. Swapping with an empty vector gives the memory
// back, where clear() would keep the capacity.
void DebayerJobState::complete()
{
    if (event_) {
        cl_.waitForEvents(1, &event_);
        cl_.releaseEvent(event_);
        event_ = nullptr;
    }
    std::vector<uint8_t>().swap(staging_);
}

std::unique_ptr<OpenClDebayer> OpenClDebayer::create(const K7QSDK::EXT_OCLAPI_1_1* api, const char* folder)
{
    OpenClCalls calls;
    if (!api || !calls.bind(*api))
        return nullptr;
    return std::unique_ptr<OpenClDebayer>(new OpenClDebayer(calls, folder ? folder : ""));
}

OpenClDebayer::OpenClDebayer(const OpenClCalls& calls, std::string folder)
    : cl_(calls), developer_(std::move(folder))
{
}

OpenClDebayer::~OpenClDebayer() = default;

unsigned long OpenClDebayer::resultFrameSize(const K7QSDK::DebayerOpenCLJob& job)
{
    // The host frame's size is not in the job; the header's own size is trusted, as for a process.
    return k7qgpu::HandoffDeveloper::resultFrameSize(job.rawHost, ~uint64_t(0), job.mode);
}

K7QSDK::DebayerOpenCLJob* OpenClDebayer::createJob() const
{
    auto* job = new K7QSDK::DebayerOpenCLJob();
    // The state holds its own copy of the entries, so the static releaseJob can wait for a write
    // without needing the debayer.
    job->libraryState = new DebayerJobState(cl_);
    return job;
}

void OpenClDebayer::releaseJob(K7QSDK::DebayerOpenCLJob* job)
{
    if (!job)
        return;
    delete DebayerJobState::of(job); // waits for a write still pending
    delete job;
}

void OpenClDebayer::stopAllThreads()
{
    k7qgpu::HandoffDeveloper::stopAllThreads();
}

int OpenClDebayer::readRaw(cl_command_queue queue, K7QSDK::DebayerOpenCLJob& job, DebayerJobState& state,
                           const void*& raw, uint64_t& rawSize)
{
    if (job.rawHost) {
        raw = job.rawHost;
        rawSize = ~uint64_t(0);
        return K7QSDK::DecodeOK;
    }
    if (!job.rawDevice)
        return K7QSDK::DecodeInvalidBuffer;
    // The header first, for the size of the rest.
    auto* mem = static_cast<cl_mem>(job.rawDevice);
    std::vector<uint8_t>& buffer = state.raw();
    // Both reads block, so the header can be examined as soon as the first returns. The later
    // resize keeps these bytes, and the second read continues right behind them, at the same
    // offset in the device buffer and in host memory.
    buffer.resize(k7q::RawHandoff::kHeaderSize);
    if (cl_.enqueueReadBuffer(queue, mem, CL_TRUE, 0, buffer.size(), buffer.data(), 0, nullptr, nullptr) !=
        CL_SUCCESS)
        return K7QSDK::DecodeIOError;
    k7q::RawHandoffHeader h;
    std::memcpy(&h, buffer.data(), sizeof h);
    // The dimensions come from device memory and decide the next allocation, so they are bounded
    // first: at most 65536 by 65536, or 2^32 pixels.
    if (h.magic != k7q::RawHandoff::kMagic || h.width == 0 || h.height == 0 || h.width > 65536 ||
        h.height > 65536)
        return K7QSDK::DecodeInvalidParameter;
    const uint64_t size = k7q::RawHandoff::sizeFor(h.width, h.height);
    buffer.resize(size);
    const size_t rest = size - k7q::RawHandoff::kHeaderSize;
    if (cl_.enqueueReadBuffer(queue, mem, CL_TRUE, k7q::RawHandoff::kHeaderSize, rest,
                              buffer.data() + k7q::RawHandoff::kHeaderSize, 0, nullptr,
                              nullptr) != CL_SUCCESS)
        return K7QSDK::DecodeIOError;
    // Points into the job's state, so it holds only until that buffer is resized or dropped.
    raw = buffer.data();
    rawSize = size;
    return K7QSDK::DecodeOK;
}

int OpenClDebayer::process(cl_command_queue queue, K7QSDK::DebayerOpenCLJob& job, bool blocking)
{
    DebayerJobState* state = DebayerJobState::of(&job);
    if (!state || !queue)
        return K7QSDK::DecodeInvalidParameter;
    if (!k7qgpu::HandoffDeveloper::isDebayerType(job.pixelType))
        return K7QSDK::DecodeInvalidPixelType;
    // A job used again first lets its earlier write finish.
    state->complete();
    // The C entries that call process have no catch of their own, so exceptions must become
    // statuses here.
    try {
        const void* raw = nullptr;
        uint64_t rawSize = 0;
        if (const int st = readRaw(queue, job, *state, raw, rawSize))
            return st;
        // For example, a 4096 by 2160 frame at a shift of 1 gives 2048 * 1080 * 6 = 13271040
        // bytes.
        const unsigned long size = k7qgpu::HandoffDeveloper::resultFrameSize(raw, rawSize, job.mode);
        if (size == 0)
            return K7QSDK::DecodeInvalidParameter;
        if (!job.output || job.outputSize < size)
            return K7QSDK::DecodeInvalidBuffer;
        // The image lives in the state and not in a local, because a non-blocking write reads it
        // after this method has returned.
        std::vector<uint8_t>& staging = state->staging();
        staging.resize(size);
        uint64_t written = 0;
        if (const int st = developer_.develop(raw, rawSize, job.mode, job.settings, job.pixelType,
                                              staging.data(), staging.size(), written))
            return st;
        // Developing is done with the raw frame, so a pending job holds on to the image alone.
        std::vector<uint8_t>().swap(state->raw());
        cl_event event = nullptr;
        if (cl_.enqueueWriteBuffer(queue, static_cast<cl_mem>(job.output), blocking ? CL_TRUE : CL_FALSE, 0,
                                   size, staging.data(), 0, nullptr, &event) != CL_SUCCESS)
            return K7QSDK::DecodeIOError;
        state->setPending(event);
        // After a blocking write, complete() just releases the finished event and the image.
        // Otherwise the flush submits the write to the device, and both stay until complete()
        // runs.
        if (blocking)
            state->complete();
        else
            cl_.flush(queue);
        return K7QSDK::DecodeOK;
    } catch (const std::bad_alloc&) {
        return K7QSDK::DecodeOutOfMemory;
    } catch (...) {
        return K7QSDK::DecodeUnknownError;
    }
}

} // namespace k7qcl
