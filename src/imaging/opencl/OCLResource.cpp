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
    dropMemory();
    context->streamIds().releaseThread(threadId);
    if (debayerJob) {
        debayerJob->completeAsync();
        if (auto debayer = OpenCL::Context::getZARNCL())
            debayer->releaseDebayerJob(debayerJob);
        debayerJob = nullptr;
    }
    isReleased = true;
}

} // namespace ZarnImageProcessing
