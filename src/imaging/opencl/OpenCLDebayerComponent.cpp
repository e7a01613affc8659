#include "imaging/opencl/OpenCLDebayerComponent.h"

#include "core/Logger.h"
#include "decode/sdk/ZARNCL.h"
#include "imaging/opencl/OCLResource.h"

#include <boost/make_shared.hpp>

#include <cstring>

namespace ZarnImageProcessing {

namespace {
// The part of the settings record the library reads for a debayer.
constexpr std::size_t kSettingsBytes = 393;
static_assert(sizeof(K7QSDK::ImageProcessingSettings) >= kSettingsBytes);
} // namespace

void OpenCLDebayerComponent::setup(bool copyResultsToHost, K7QSDK::VideoDecodeMode mode,
                                   K7QSDK::ImageProcessingSettings& settings, PixelType pixelType)
{
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    decodeMode = mode;
    std::memcpy(static_cast<void*>(&decodeSettings), &settings, kSettingsBytes);
}

K7QSDK::VideoPixelType OpenCLDebayerComponent::jobPixelType(PixelType pixelType)
{
    if (pixelType == PixelType_RBHF)
        return K7QSDK::PixelRBHF;
    if (pixelType == PixelType_RBHA)
        return K7QSDK::PixelRBHA;
    return K7QSDK::PixelRB6I;
}

bool OpenCLDebayerComponent::processOpenCL()
{
    if (!isReady() || parameterSets.empty())
        throw OpenCLException(std::string(), ImageProcCS_NotReady, 0);
    boost::shared_ptr<CLMemImageParameter> raw;
    for (const ParameterSet& set : parameterSets) {
        for (const boost::shared_ptr<Parameter>& parameter : set)
            if ((raw = boost::dynamic_pointer_cast<CLMemImageParameter>(parameter)))
                break;
        if (raw)
            break;
    }
    if (!raw || !raw->buffer)
        throw OpenCLException(std::string(), ImageProcCS_InvalidImage, 0);

    // Without the library there is no debayer: a frame that cannot be developed is a failure, not an
    // empty picture.
    boost::shared_ptr<K7QSDK::ZARNCL> debayer = OpenCL::Context::getZARNCL();
    K7QSDK::DebayerOpenCLJob* job = debayer ? debayer->createDebayerJob() : nullptr;
    if (!job) {
        Logger::Instance().log(1, "The OpenCL debayer of the raw-clip library is not available.");
        throw OpenCLException("OpenCL debayer not available", ImageProcCS_Error, 0);
    }
    job->mode = decodeMode;
    job->settings = &decodeSettings;
    job->pixelType = jobPixelType(outputPixelType);
    job->rawDevice = raw->buffer->clMem();
    job->rawHost = raw->hostData.get();
    const std::uint64_t outputSize = K7QSDK::DebayerOpenCLJob::ResultFrameSize(*job);

    OpenCL::Context::BufferRef output;
    try {
        output = allocateBuffer(CL_MEM_READ_WRITE, outputSize, nullptr);
    } catch (...) {
        debayer->releaseDebayerJob(job);
        throw;
    }
    job->output = output->clMem();
    job->outputSize = output->size();

    int clStatus = 0;
    const int result = debayer->processAsync(openclContext->getOpenCLContext(),
                                             openclContext->stream_command_queue(streamId), job, clStatus);
    if (result != 0) {
        debayer->releaseDebayerJob(job);
        Logger::Instance().log(3, "OpenCL debayer failed: %d (%s)", result,
                               OpenCL::Context::print_err(clStatus));
        throw OpenCLException("OpenCL debayer failed", ImageProcCS_KernelExecutionError, clStatus);
    }
    // The resource keeps one pending job: one the frame started earlier (the other exposure of a
    // two-track clip) is completed and freed here rather than lost.
    if (resource->debayerJob && resource->debayerJob != job) {
        resource->debayerJob->completeAsync();
        debayer->releaseDebayerJob(resource->debayerJob);
    }
    resource->debayerJob = job;

    auto image = boost::make_shared<CLMemImageParameter>();
    image->buffer = output;
    image->width = static_cast<std::uint64_t>(static_cast<std::int32_t>(raw->width));
    image->height = static_cast<std::uint64_t>(static_cast<std::int32_t>(raw->height));
    image->numChannels = 3;
    image->bitDepth = 16;
    image->pixelSize = 6;
    image->stride = image->width * 6;
    image->bufferSize = output->size();
    // Half floats are labelled as what they are, so no later stage reads them as 16-bit integers.
    image->pixelType = static_cast<PixelType>(jobPixelType(outputPixelType));
    results.push_back(image);
    return true;
}

} // namespace ZarnImageProcessing
