#include "imaging/metal/MetalDebayerComponent.h"

#include "decode/sdk/ZARNMetal.h"
#include "imaging/metal/MetalResource.h"
#include "platform/metal/CommandQueue.h"

#include <boost/make_shared.hpp>

#include <cstring>

namespace ZarnImageProcessing {

MetalDebayerComponent::~MetalDebayerComponent()
{
    lastCommandBuffer.reset();
}

void MetalDebayerComponent::setup(bool copyResultsToHost, K7QSDK::VideoDecodeMode mode,
                                  const K7QSDK::ImageProcessingSettings& settings, PixelType pixelType)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    decodeMode = mode;
    // The whole record: every byte goes into cache keys, so none may be left from an older setup.
    std::memcpy(static_cast<void*>(&decodeSettings), &settings, sizeof decodeSettings);
}

PixelType MetalDebayerComponent::jobPixelType(PixelType pixelType)
{
    return pixelType == PixelType_RBHF || pixelType == PixelType_RBHA ? pixelType : PixelType_RB6I;
}

void MetalDebayerComponent::abort()
{
    if (lastCommandBuffer)
        lastCommandBuffer->waitUntilCompleted();
    aborted = true;
}

bool MetalDebayerComponent::processMetal()
{
    if (!isReady() || parameterSets.empty())
        throw MetalException(std::string(), ImageProcCS_NotReady, -1);
    boost::shared_ptr<MetalMemImageParameter> input;
    for (const ParameterSet& set : parameterSets) {
        for (const boost::shared_ptr<Parameter>& parameter : set)
            if ((input = boost::dynamic_pointer_cast<MetalMemImageParameter>(parameter)))
                break;
        if (input)
            break;
    }
    if (!input)
        throw MetalException(std::string(), ImageProcCS_InvalidImage, -1);

    // Without the library there is no debayer: the frame fails instead of carrying an undeveloped buffer.
    boost::shared_ptr<K7QSDK::ZARNMetal> debayer = Metal::Context::getZARNMetal();
    K7QSDK::DebayerMetalJob* job = debayer ? debayer->createDebayerJob() : nullptr;
    if (!job)
        throw MetalException("The Metal debayer of the raw-clip library is not available.", ImageProcCS_Error,
                             -1);
    // A job the run started earlier (the other exposure of a two-track clip) is completed, not lost.
    if (resource && resource->debayerJob && resource->debayerJob != job) {
        resource->debayerJob->completeAsync();
        debayer->releaseDebayerJob(resource->debayerJob);
    }
    if (resource)
        resource->debayerJob = job;
    else
        throw MetalException("Metal debayer without a stream", ImageProcCS_Error, -1);

    const PixelType produced = jobPixelType(outputPixelType);
    job->mode = decodeMode;
    job->settings = &decodeSettings;
    job->pixelType = static_cast<K7QSDK::VideoPixelType>(produced);
    job->rawHost = input->hostBuffer.get();
    job->rawHostSize = job->rawHost ? input->bufferSize : 0;
    // The library sizes the frame from its raw data, wherever that lies.
    MTL::Buffer* rawDevice =
        input->buffer && input->buffer->mtlMem() ? input->buffer->mtlMem().get() : nullptr;
    job->rawDevice = rawDevice;
    const std::uint64_t outputSize = K7QSDK::DebayerMetalJob::ResultFrameSize(*job);
    if (outputSize == 0)
        throw MetalException("The Metal debayer cannot develop this frame.", ImageProcCS_KernelExecutionError,
                             -1);

    Metal::Context::BufferRef output =
        resultBuffer && resultBuffer->buffer ? resultBuffer->buffer : allocateBuffer(outputSize, nullptr);
    job->output = output->mtlMem().get();
    job->outputSize = output->size();
    job->rawDevice = rawDevice ? static_cast<void*>(rawDevice) : job->output;

    MTL::CommandQueuePtr queue = metalContext->getCommandQueue(streamIndex);
    int error = 0;
    const int status = debayer->processAsync(queue.get(), job, error);
    // A failed debayer leaves the buffer as it was: hand on no frame rather than a stale one.
    if (status != 0)
        throw MetalException("The Metal debayer failed.", ImageProcCS_KernelExecutionError, status);
    lastCommandBuffer = queue->commandBuffer();
    lastCommandBuffer->commit();
    debayer->flush(queue.get(), error);

    if (resultBuffer && resultBuffer->buffer) {
        results.push_back(resultBuffer);
        return true;
    }
    auto image = boost::make_shared<MetalMemImageParameter>();
    image->buffer = output;
    image->width = input->width;
    image->height = input->height;
    image->stride = input->width * 6;
    image->numChannels = 3;
    image->bitDepth = 16;
    image->pixelType = produced;
    image->pixelSize = 6;
    image->bufferSize = output->size();
    results.push_back(image);
    return true;
}

} // namespace ZarnImageProcessing
