/*
 * Holds a stream and a job slot for one graph run and gives them back in an order that respects
 * the GPU. release waits for the stream's submitted work before it drops the buffers that work may
 * still use, and the destructor calls it too.
 */
#include "imaging/metal/MetalResource.h"

#include "decode/sdk/ZARNMetal.h"
#include "platform/metal/CommandBuffer.h"

#include <thread>

namespace ZarnImageProcessing {

MetalResource::~MetalResource()
{
    release();
}

void MetalResource::initialize(unsigned long)
{
    if (!context)
        return;
    streamIndex = context->acquireAvailableStream(std::this_thread::get_id(), 0);
    if (streamIndex == -1)
        return;
    context->acquireJob();
    // Remembered separately because initialize can return early, and release must give back only a
    // job slot that was taken.
    holdsJob = true;
}

void MetalResource::release()
{
    if (released)
        return;
    // Set first, so the destructor does nothing after an explicit release.
    released = true;
    if (context && streamIndex != -1) {
        // The stream's buffers run in order: once this one has completed, all work of the run has.
        MTL::CommandBufferPtr last = context->createCommandBuffer(streamIndex, "Release Resources");
        if (last)
            last->commit();
        context->releaseStream(streamIndex);
        if (last)
            last->waitUntilCompleted();
    }
    if (debayerJob) {
        debayerJob->completeAsync();
        if (auto debayer = Metal::Context::getZARNMetal())
            debayer->releaseDebayerJob(debayerJob);
        debayerJob = nullptr;
    }
    buffers.clear();
    images.clear();
    if (holdsJob) {
        context->releaseJob();
        holdsJob = false;
    }
}

} // namespace ZarnImageProcessing
