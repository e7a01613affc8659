#include "imaging/opencl/OCLResource.h"

#include "decode/sdk/ZARNCL.h"

namespace ZarnImageProcessing {

OCLResource::~OCLResource()
{
    dropMemory();
}

void OCLResource::dropMemory()
{
    while (!buffers.empty())
        buffers.pop_back();
    while (!images.empty())
        images.pop_back();
}

void OCLResource::initialize(OpenCL::StreamId stream)
{
    threadId = std::this_thread::get_id();
    streamId = stream != OpenCL::NoStream ? stream : context->streamIds().getStreamForThread(threadId);
}

void OCLResource::release()
{
    if (isReleased)
        return;
    // The debayer's write into the frame's output may still be pending: it must land before that buffer
    // can go back to the pool (and to another user) and before the stream is handed on.
    if (debayerJob) {
        debayerJob->completeAsync();
        if (auto debayer = OpenCL::Context::getZARNCL())
            debayer->releaseDebayerJob(debayerJob);
        debayerJob = nullptr;
    }
    dropMemory();
    context->streamIds().releaseThread(threadId);
    isReleased = true;
}

} // namespace ZarnImageProcessing
