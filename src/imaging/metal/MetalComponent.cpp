/*
 * Runs one Metal processing step on a stream. The outer process() takes the stream from the
 * available resources or makes one, then the inner process() collects result destinations, calls
 * processMetal, converts the results if asked and waits for the GPU when the host needs the data.
 * The allocation helpers register what they create with the resource, and KernelHelper encodes a
 * kernel call argument by argument. Allocation and kernel errors travel as MetalException up to
 * the outer process(), which turns them into false.
 */
#include "imaging/metal/MetalComponent.h"

#include "core/Logger.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/metal/MetalResource.h"
#include "platform/metal/BlitCommandEncoder.h"
#include "platform/metal/ComputeCommandEncoder.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace ZarnImageProcessing {

namespace {

// Only -5 is reported as exhausted GPU memory; other codes become the general error.
ImageProcCS allocationStatus(int error)
{
    return error == -5 ? ImageProcCS_OutOfGPUMemory : ImageProcCS_Error;
}

} // namespace

MetalComponent::MetalComponent(Context* processingContext, Metal::Context* context)
    : ImageProcessingComponent(processingContext), metalContext(context)
{
    // getOneImageParameter yields nothing while parameterSets holds fewer sets than this.
    requiredInputs = 1;
}

MetalComponent::~MetalComponent() = default;

void MetalComponent::setup(bool copyResultsToHost, PixelType pixelType)
{
    transferToHost = copyResultsToHost;
    outputPixelType = pixelType;
}

// Sets resource and streamIndex before anything is allocated or encoded, as the helpers depend on
// both. Only MetalException is caught here; other exceptions pass to the caller.
bool MetalComponent::process(const ResourceList& available, ResourceList& produced)
{
    try {
        if (auto stream = boost::dynamic_pointer_cast<MetalResource>(getResource(available, "MetalStream"))) {
            resource = stream;
            streamIndex = stream->streamIndex;
        } else {
            auto made = boost::make_shared<MetalResource>(metalContext);
            made->initialize(0);
            resource = made;
            streamIndex = made->streamIndex;
            // Handed out so that the caller can offer the same stream to later steps.
            produced.push_back(made);
        }
        return process();
    } catch (const MetalException& error) {
        Logger::Instance().log(1, "%s", error.what());
        // Nothing of the failed run is handed on or kept for the next one.
        results.clear();
        resultBuffer.reset();
        resultHostImage.reset();
        return false;
    }
}

// Binds a parameter named "result_buffer" as the destination, in GPU or host memory according to
// its type, and renames it to "result". The search ends with the first set that holds a host
// image; later sets are not looked at.
void MetalComponent::takeResultDestinations()
{
    for (ParameterSet& set : parameterSets) {
        bool hostFound = false;
        boost::shared_ptr<HostImageParameter> host;
        for (const boost::shared_ptr<Parameter>& parameter : set) {
            auto asHost = boost::dynamic_pointer_cast<HostImageParameter>(parameter);
            if (parameter && parameter->name == "result_buffer") {
                if (auto metal = boost::dynamic_pointer_cast<MetalMemImageParameter>(parameter)) {
                    resultBuffer = metal;
                    parameter->name = "result";
                } else if (asHost) {
                    resultHostImage = asHost;
                    parameter->name = "result";
                }
            }
            // Only the first host image of the set counts, and it may be the result destination
            // bound just above.
            if (asHost && !host) {
                host = asHost;
                hostFound = true;
            }
        }
        if (!hostFound)
            continue;
        if (gpuDecode) {
            // The undecoded frame goes on in host memory; the debayer reads it from there.
            auto undecoded = boost::make_shared<MetalMemImageParameter>(host->name);
            undecoded->width = host->width;
            undecoded->height = host->height;
            undecoded->stride = host->stride;
            undecoded->numChannels = host->numChannels;
            undecoded->bitDepth = host->bitDepth;
            undecoded->pixelType = host->pixelType;
            undecoded->pixelSize = host->pixelSize;
            undecoded->bufferSize = host->bufferSize;
            undecoded->hostBuffer = host->buffer;
            // Appended after the loop over the set has ended, since growing a container during
            // iteration can invalidate its iterators.
            set.push_back(undecoded);
        }
        break;
    }
}

// Commits an empty command buffer behind the stream's earlier work and blocks until it completes,
// relying on the queue to run buffers in commit order. Work that is encoded but not yet committed
// is not covered.
void MetalComponent::waitForStream(const char* label)
{
    MTL::CommandBufferPtr last = metalContext->createCommandBuffer(streamIndex, label);
    if (!last)
        return;
    last->commit();
    last->waitUntilCompleted();
}

// The return value depends on whether results holds anything at the end. A false from processMetal
// is only logged, so results decides whether output is handed on.
bool MetalComponent::process()
{
    if (!isReady() || parameterSets.empty() || streamIndex == -1)
        return false;
    takeResultDestinations();
    if (!processMetal())
        Logger::Instance().log(8, "Failure within processMetal");
    else if (convertResults && !results.empty())
        convertResultsToOutput();
    resultBuffer.reset();
    // Without a host transfer the method returns while GPU work may still be running.
    // resultHostImage is released only after this point, so the component keeps it referenced
    // during the wait.
    if (transferToHost || doDtoH()) {
        waitForStream("Complete");
        // A conversion the GPU could not run leaves host memory unwritten: hand nothing on.
        if (m_conversionCommands && m_conversionCommands->status() == MTL::CommandBufferStatus::Error) {
            Logger::Instance().log(3, "Pixel conversion failed: %s",
                                   m_conversionCommands->error().description.c_str());
            results.clear();
        }
    }
    m_conversionCommands.reset();
    resultHostImage.reset();
    if (results.empty())
        return false;
    ImageProcessingComponent::process();
    return true;
}

// Looks at the first Metal image only: if it has no GPU buffer, for example because it carries
// just host memory, the result is empty and later images are not tried.
boost::shared_ptr<MetalMemImageParameter> MetalComponent::getOneImageParameter()
{
    if (!isReady() || parameterSets.size() < requiredInputs)
        return {};
    for (const ParameterSet& set : parameterSets)
        for (const boost::shared_ptr<Parameter>& parameter : set)
            if (auto image = boost::dynamic_pointer_cast<MetalMemImageParameter>(parameter))
                return image->buffer ? image : boost::shared_ptr<MetalMemImageParameter>();
    return {};
}

// Never returns null: failure throws. A null bytes asks for a buffer without initial contents, as
// makeResultLike does.
Metal::Context::BufferRef MetalComponent::allocateBuffer(std::uint64_t size, const void* bytes)
{
    int error = 0;
    Metal::Context::BufferRef buffer = metalContext->createBuffer(size, bytes, error);
    if (error != 0 || !buffer)
        throw MetalException("Error allocating buffer.", allocationStatus(error), error);
    // The resource keeps its own reference, so the buffer does not depend on the caller's handle
    // while commands still use it.
    if (resource)
        resource->buffers.push_back(buffer);
    return buffer;
}

// Only the GPU buffer is new. Geometry, format and hostBuffer come from the input, so the result
// must keep the input's layout; a step that changes size or pixel type has to set those fields and
// allocate for itself.
boost::shared_ptr<MetalMemImageParameter> MetalComponent::makeResultLike(const MetalMemImageParameter& input,
                                                                         const std::string& name)
{
    auto result = boost::make_shared<MetalMemImageParameter>(name);
    result->width = input.width;
    result->height = input.height;
    result->stride = input.stride;
    result->numChannels = input.numChannels;
    result->bitDepth = input.bitDepth;
    result->pixelType = input.pixelType;
    result->pixelSize = input.pixelSize;
    result->bufferSize = input.bufferSize;
    result->hostBuffer = input.hostBuffer;
    result->buffer = allocateBuffer(input.bufferSize, nullptr);
    return result;
}

// A depth of 0 or 1 makes a two-dimensional image, a larger one a volume. The data is written only
// if creation succeeded, and a failed write throws just like a failed creation.
Metal::Context::ImageRef MetalComponent::allocateImage(MTL::PixelFormat format, MTL::TextureUsage usage,
                                                       std::uint64_t width, std::uint64_t height,
                                                       std::uint64_t depth, const void* data)
{
    int error = 0;
    Metal::Context::ImageRef image =
        depth > 1 ? metalContext->createImage(width, height, depth, format, usage, error)
                  : metalContext->createImage(width, height, format, usage, error);
    if (image && data && error == 0)
        error = metalContext->writeImage(image, width, height, depth, data);
    if (error != 0 || !image)
        throw MetalException("Error allocating image", allocationStatus(error), error);
    if (resource)
        resource->images.push_back(image);
    return image;
}

// Rejects an error code or a null kernel, but a kernel without a pipeline passes; getEncoder tests
// for that before encoding.
Metal::Context::KERNEL* MetalComponent::getKernel(const std::string& name)
{
    int error = 0;
    Metal::Context::KERNEL* kernel = metalContext->createKernel(name, error);
    if (error != 0 || !kernel)
        throw MetalException("Error getting kernel " + name, ImageProcCS_Error, error);
    return kernel;
}

MTL::ComputeCommandEncoderPtr MetalComponent::getEncoder(const MTL::CommandBufferPtr& commandBuffer,
                                                         const std::string& name)
{
    Metal::Context::KERNEL* kernel = getKernel(name);
    // Nothing is dispatched without a pipeline: a name the library lacks is an error here.
    if (!kernel->pipeline || !commandBuffer)
        throw MetalException("Error getting kernel " + name, ImageProcCS_Error, 0);
    return metalContext->createEncoder(commandBuffer, kernel, false);
}

// A null handle is passed on as a null binding, not refused.
void MetalComponent::setKernelArg(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t index,
                                  const Metal::Context::BufferRef& buffer, std::uint64_t offset)
{
    encoder->setBuffer(buffer ? buffer->mtlMem() : nullptr, offset, index);
}

void MetalComponent::setKernelArg(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t index,
                                  std::uint64_t length, const void* value)
{
    encoder->setBytes(value, length, index);
}

void MetalComponent::setKernelArg(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t index,
                                  const Metal::Context::ImageRef& image)
{
    encoder->setTexture(image ? image->mtlTex() : nullptr, index);
}

// Rounds up to a multiple of 16, which Metal requires for threadgroup memory: 20 gives 35 / 16 =
// 2, so 32 bytes, while 16 stays 16 and 0 stays 0.
void MetalComponent::setKernelThreadGroupArg(const MTL::ComputeCommandEncoderPtr& encoder,
                                             std::uint32_t index, std::uint64_t bytes)
{
    encoder->setThreadgroupMemoryLength((bytes + 15) / 16 * 16, index);
}

// Without locals the group size is 16 per used dimension, or 8 when there are three; unused
// dimensions stay 1. A 1920 by 1080 call thus gets global {1920, 1080, 1} and local {16, 16, 1}. A
// dimension count of 0 is raised to 1, so globals must hold at least one value.
void MetalComponent::enqueueKernel(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t dimensions,
                                   const std::uint32_t* globals, const std::uint32_t* locals)
{
    dimensions = std::clamp<std::uint32_t>(dimensions, 1, 3);
    std::uint32_t global[3] = {1, 1, 1};
    std::uint32_t local[3] = {1, 1, 1};
    for (std::uint32_t i = 0; i < dimensions; ++i) {
        global[i] = globals[i];
        local[i] = locals ? locals[i] : (dimensions < 3 ? 16 : 8);
    }
    metalContext->execute_async(encoder, local, global);
}

// Clears the buffer's whole Metal length. The fill is only encoded here and takes effect once the
// caller commits the command buffer.
void MetalComponent::zeroMemory(const Metal::Context::BufferRef& buffer,
                                const MTL::CommandBufferPtr& commandBuffer)
{
    if (!buffer || !buffer->mtlMem() || !commandBuffer)
        return;
    MTL::BlitCommandEncoderPtr blit = commandBuffer->blitCommandEncoder();
    blit->fillBuffer(buffer->mtlMem(), {0, buffer->mtlMem()->length()}, 0);
    // Metal allows one open encoder per command buffer, so this one must end before the next is
    // created; for the same reason no other may be open on entry.
    blit->endEncoding();
}

// Does nothing if a handle is null. Callers must keep both ranges inside their buffers, and the
// copy runs only when the command buffer is committed.
void MetalComponent::copyBuffers(const Metal::Context::BufferRef& destination,
                                 std::uint64_t destinationOffset, const Metal::Context::BufferRef& source,
                                 std::uint64_t sourceOffset, std::uint64_t bytes,
                                 const MTL::CommandBufferPtr& commandBuffer)
{
    if (!destination || !source || !commandBuffer)
        return;
    MTL::BlitCommandEncoderPtr blit = commandBuffer->blitCommandEncoder();
    blit->copyFromBuffer(source->mtlMem(), sourceOffset, destination->mtlMem(), destinationOffset, bytes);
    blit->endEncoding();
}

// Opens the encoder at once, so a missing pipeline throws here, before any argument is set. The
// component is held by reference and must outlive the helper.
MetalComponent::KernelHelper::KernelHelper(MetalComponent& component,
                                           const MTL::CommandBufferPtr& commandBuffer,
                                           const std::string& name)
    : m_component(component), m_encoder(component.getEncoder(commandBuffer, name))
{
}

// The arg and bytes calls share one counter and take consecutive slots, so their order must match
// the kernel's buffer indices.
MetalComponent::KernelHelper& MetalComponent::KernelHelper::arg(const Metal::Context::BufferRef& buffer,
                                                                std::uint64_t offset)
{
    m_component.setKernelArg(m_encoder, m_index++, buffer, offset);
    return *this;
}

MetalComponent::KernelHelper& MetalComponent::KernelHelper::arg(std::int32_t value)
{
    // Pointing at the by-value parameter works because Metal's setBytes copies the value while
    // encoding. The kernel must declare a 4-byte type in this slot.
    m_component.setKernelArg(m_encoder, m_index++, sizeof value, &value);
    return *this;
}

MetalComponent::KernelHelper& MetalComponent::KernelHelper::arg(float value)
{
    m_component.setKernelArg(m_encoder, m_index++, sizeof value, &value);
    return *this;
}

MetalComponent::KernelHelper& MetalComponent::KernelHelper::bytes(const void* value, std::uint64_t length)
{
    m_component.setKernelArg(m_encoder, m_index++, length, value);
    return *this;
}

// Threadgroup memory and textures have index spaces of their own in Metal, so both take an
// explicit index and leave the argument counter alone.
MetalComponent::KernelHelper& MetalComponent::KernelHelper::threadgroupMemory(std::uint32_t index,
                                                                              std::uint64_t bytes)
{
    m_component.setKernelThreadGroupArg(m_encoder, index, bytes);
    return *this;
}

MetalComponent::KernelHelper& MetalComponent::KernelHelper::texture(std::uint32_t index,
                                                                    const Metal::Context::ImageRef& image)
{
    m_component.setKernelArg(m_encoder, index, image);
    return *this;
}

// Appends one dimension instead of replacing the size: a width and height call followed by this
// one gives three dimensions.
MetalComponent::KernelHelper& MetalComponent::KernelHelper::setGlobalSize(std::uint32_t size)
{
    m_globals.push_back(size);
    return *this;
}

MetalComponent::KernelHelper& MetalComponent::KernelHelper::setGlobalSize(std::uint32_t width,
                                                                          std::uint32_t height)
{
    m_globals.push_back(width);
    m_globals.push_back(height);
    return *this;
}

MetalComponent::KernelHelper& MetalComponent::KernelHelper::setLocalSize(std::uint32_t size)
{
    m_locals.push_back(size);
    return *this;
}

// At least one global size must be set first; the number of global values gives the dimension
// count.
void MetalComponent::KernelHelper::enqueue()
{
    std::vector<std::uint32_t> locals = m_locals;
    const bool withLocals = !locals.empty();
    // Missing local sizes are filled with 1: globals {640, 480} with local {32} run in groups of
    // {32, 1}. With no local size at all a null pointer goes on, which selects enqueueKernel's
    // defaults.
    locals.resize(std::max(locals.size(), m_globals.size()), 1);
    m_component.enqueueKernel(m_encoder, static_cast<std::uint32_t>(m_globals.size()), m_globals.data(),
                              withLocals ? locals.data() : nullptr);
}

} // namespace ZarnImageProcessing
