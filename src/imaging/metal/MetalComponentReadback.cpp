// The read-back step of the Metal component base: Metal results into the output pixel type.
#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/metal/MetalComponent.h"
#include "imaging/metal/MetalPixelConversion.h"
#include "imaging/metal/MetalResource.h"
#include "platform/metal/BlitCommandEncoder.h"
#include "platform/metal/Device.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace ZarnImageProcessing {

namespace {

namespace conversion = MetalPixelConversion;

// One value serves as both the alignment and the rounding unit of the host block in
// conversionOutput, so a change here moves the two together.
constexpr std::uint64_t kPage = 4096;

// Rounds up to a multiple of kPage: 5000 gives (5000 + 4095) / 4096 = 2 pages, so 8192, while 4096
// stays 4096. Zero stays zero, which is why the caller raises its size to at least 1 first.
std::uint64_t wholePages(std::uint64_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

// A threadgroup count of 0 would leave the output unwritten.
std::uint32_t atLeastOne(std::uint64_t size)
{
    // The halved grids in convertOne can reach zero: a width of 1 gives 1 / 2 = 0, raised here to
    // 1.
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(size, 1));
}

// Only records the copy; the bytes move once the command buffer has been committed and the GPU has
// run it. If either buffer is missing, nothing is encoded and no error is raised.
void blitCopy(const MTL::CommandBufferPtr& commandBuffer, const Metal::Context::BufferRef& source,
              const Metal::Context::BufferRef& destination, std::uint64_t bytes)
{
    if (!source || !source->mtlMem() || !destination || !destination->mtlMem())
        return;
    // Never past either end.
    bytes = std::min({bytes, source->mtlMem()->length(), destination->mtlMem()->length()});
    MTL::BlitCommandEncoderPtr blit = commandBuffer->blitCommandEncoder();
    blit->copyFromBuffer(source->mtlMem(), 0, destination->mtlMem(), 0, bytes);
    // Metal allows one open encoder per command buffer, so this one must end before a later result
    // encodes its own work or the buffer is committed.
    blit->endEncoding();
}

} // namespace

// Where the converted pixels go: page-rounded host memory shared with the GPU, or a pooled buffer.
Metal::Context::BufferRef MetalComponent::conversionOutput(std::uint64_t bytes)
{
    if (!transferToHost)
        return allocateBuffer(bytes, nullptr);
    const std::uint64_t rounded = wholePages(std::max<std::uint64_t>(bytes, 1));
    // A missing context or memory pool yields an empty pointer, so it ends in the same
    // out-of-memory exception as a failed allocation.
    hostBlock = context && context->memoryPool ? context->memoryPool->getAuto(rounded, kPage)
                                               : boost::shared_ptr<void>();
    if (!hostBlock)
        throw MetalException("Error allocating buffer.", ImageProcCS_OutOfMemory, -6);
    // The GPU writes straight into hostBlock, so no separate download is needed. The null
    // deallocator means that Metal never frees the memory: hostBlock owns it and has to outlive
    // the GPU's use of this buffer.
    MTL::BufferPtr shared = metalContext->getDevice()->newBufferWithBytesNoCopy(
        hostBlock.get(), rounded, MTL::ResourceStorageModeShared, nullptr);
    if (!shared)
        throw MetalException("Error allocating buffer.", ImageProcCS_Error, -1);
    auto handle = boost::shared_ptr<Metal::MemoryPool::BUFFER>(new Metal::MemoryPool::BUFFER());
    // The handle reports the rounded size, not the requested one, and convertOne passes that on as
    // the image's bufferSize.
    handle->setSize(rounded);
    handle->flags = 0;
    handle->setMTLMem(std::move(shared));
    return handle;
}

// True when the step may run; logs and answers false for a source it cannot read, raises for a target it
// cannot make. Checked before any command buffer exists.
bool MetalComponent::checkConversion() const
{
    // Both sides are compared in normalised form, here and in convertOne, so a result skipped by
    // this loop is also one that needs no conversion target there.
    const std::uint32_t wanted = conversion::normalised(outputPixelType);
    for (const boost::shared_ptr<Parameter>& result : results) {
        auto image = boost::dynamic_pointer_cast<MetalMemImageParameter>(result);
        if (!image || conversion::normalised(image->pixelType) == wanted)
            continue;
        // Half floats going to a half-float output are exempt from the source prefix test, as
        // convertOne can copy their bytes without a kernel.
        const bool halfCopy = conversion::isHalf(image->pixelType) && conversion::isHalf(outputPixelType);
        if (!halfCopy && !conversion::sourcePrefix(image->pixelType)) {
            Logger::Instance().log(4, "Unsupported pixel type for transferring back to host (1)");
            return false;
        }
        if (!conversion::target(outputPixelType))
            throw MetalException("Unsupported destination pixel type for transferring back to host (2)",
                                 ImageProcCS_PixelTypeConversionError, 0);
    }
    return true;
}

// Encodes all results into one command buffer and replaces the list only at the end. If convertOne
// throws midway, results keeps its old contents and the scoped buffer still commits what was
// encoded.
void MetalComponent::convertResultsToOutput()
{
    if (!checkConversion())
        return;
    ScopedCommandBuffer commandBuffer(metalContext->createCommandBuffer(streamIndex, "Pixel Conversion"));
    if (!commandBuffer)
        throw MetalException("Error getting command buffer", ImageProcCS_Error, -36);
    ParameterSet converted;
    for (const boost::shared_ptr<Parameter>& result : results) {
        auto image = boost::dynamic_pointer_cast<MetalMemImageParameter>(result);
        // Results that are not Metal images pass through unchanged in their old position, so the
        // order of the list is kept.
        converted.push_back(image ? convertOne(image, commandBuffer.get()) : result);
    }
    // Committing does not wait. Host images in the new list have their memory already, but their
    // pixels are valid only after the GPU has finished this buffer.
    commandBuffer.commit();
    m_conversionCommands = commandBuffer.get();
    results = std::move(converted);
}

// Encodes the work for one image and returns its new description, a host image when transferToHost
// is set and a Metal image otherwise. It relies on checkConversion having passed, since the target
// lookup below is dereferenced without a test.
boost::shared_ptr<Parameter>
MetalComponent::convertOne(const boost::shared_ptr<MetalMemImageParameter>& source,
                           const MTL::CommandBufferPtr& commandBuffer)
{
    // Working on a copy keeps the source's own type, stride and buffer intact while the fields are
    // rewritten below.
    auto copy = boost::make_shared<MetalMemImageParameter>(*source);
    const std::uint64_t w = copy->width;
    const std::uint64_t h = copy->height;
    if (conversion::normalised(copy->pixelType) == conversion::normalised(outputPixelType)) {
        // With matching types and no host transfer, nothing is encoded and the copy is returned as
        // it is.
        if (transferToHost) {
            outputBuffer = conversionOutput(source->bufferSize);
            blitCopy(commandBuffer, source->buffer, outputBuffer, source->bufferSize);
        }
    } else {
        const conversion::Target& t = *conversion::target(outputPixelType);
        if (outputPixelType == PixelType_BR12)
            Logger::Instance().log(3, "BGR12 conversion is not implemented.");
        const std::uint64_t bytes = conversion::outputBytes(t, w, h);
        outputBuffer = conversionOutput(bytes);
        const auto w32 = static_cast<std::int32_t>(w);
        const auto h32 = static_cast<std::int32_t>(h);
        const bool halfSource = conversion::isHalf(copy->pixelType);
        if (t.production == conversion::Production::ByteCopy && halfSource) {
            blitCopy(commandBuffer, source->buffer, outputBuffer,
                     source->buffer ? source->buffer->size() : 0);
        } else if (t.production == conversion::Production::OneKernel ||
                   t.production == conversion::Production::ByteCopy) {
            // A 16-bit source bound for half floats is converted, not copied as if it were halves.
            KernelHelper(*this, commandBuffer, conversion::kernelName(copy->pixelType, t))
                .arg(source->buffer)
                .arg(outputBuffer)
                .arg(w32)
                .arg(h32)
                .setGlobalSize(atLeastOne(w), atLeastOne(h))
                .setLocalSize(16)
                .setLocalSize(16)
                .enqueue();
        } else {
            // The remaining formats take two passes through this intermediate buffer. The RGB to
            // YUV pass must be encoded first, because the packing pass reads what it writes.
            yuvBuffer = allocateBuffer(std::max<std::uint64_t>(source->bufferSize, 1), nullptr);
            KernelHelper(*this, commandBuffer, "RGB16_To_YUV444")
                .arg(source->buffer)
                .arg(yuvBuffer)
                .arg(w32)
                .arg(h32)
                .setGlobalSize(atLeastOne(w), atLeastOne(h))
                .setLocalSize(16)
                .setLocalSize(16)
                .enqueue();
            const auto pixels = static_cast<std::int32_t>(w * h);
            if (t.production == conversion::Production::Planar420) {
                // The grid is halved both ways, one thread per 2x2 block of pixels: 1920x1080
                // dispatches 960x540.
                KernelHelper(*this, commandBuffer, "YUV444_16Bit_Interleaved_To_y420_8Bit_Planar")
                    .arg(yuvBuffer)
                    .arg(outputBuffer)
                    .arg(w32)
                    .arg(h32)
                    .arg(pixels)
                    .setGlobalSize(atLeastOne(w / 2), atLeastOne(h / 2))
                    .setLocalSize(16)
                    .setLocalSize(16)
                    .enqueue();
            } else if (t.production == conversion::Production::Uyvy422) {
                // Runs over a flat range with one thread per pair of pixels, so 1920x1080 gives
                // 1036800 threads and a single local size is set.
                KernelHelper(*this, commandBuffer, "YUV444_16Bit_Interleaved_To_UYUV422_8Bit_Interleaved")
                    .arg(yuvBuffer)
                    .arg(outputBuffer)
                    .arg(pixels)
                    .setGlobalSize(atLeastOne(w * h / 2))
                    .setLocalSize(16)
                    .enqueue();
            } else {
                // The row length also sets the grid width, one thread per 16 bytes of output: a
                // row of 5120 bytes gives 320 threads.
                const auto rowBytes = static_cast<std::int32_t>(conversion::outputStride(t, w));
                KernelHelper(*this, commandBuffer, "YUV444_16Bit_Interleaved_To_v210422_10Bit_Interleaved")
                    .arg(yuvBuffer)
                    .arg(outputBuffer)
                    .arg(w32)
                    .arg(h32)
                    .arg(rowBytes)
                    .setGlobalSize(atLeastOne(static_cast<std::uint64_t>(rowBytes) / 16), atLeastOne(h))
                    .setLocalSize(16)
                    .setLocalSize(16)
                    .enqueue();
            }
        }
        copy->buffer = outputBuffer;
        copy->numChannels = t.channels;
        copy->bitDepth = t.bitsPerChannel;
        // Taken from the buffer rather than from the computed byte count, so in the host case it
        // includes the page rounding: 5000 bytes of pixels are reported as 8192.
        copy->bufferSize = outputBuffer->size();
        copy->pixelType = outputPixelType;
        copy->pixelSize = conversion::outputPixelSize(t);
        copy->stride = conversion::outputStride(t, w);
    }
    if (!transferToHost)
        return copy;
    auto host = boost::make_shared<HostImageParameter>(copy->name);
    host->width = copy->width;
    host->height = copy->height;
    host->stride = copy->stride;
    host->numChannels = copy->numChannels;
    host->bitDepth = copy->bitDepth;
    host->pixelType = copy->pixelType;
    host->pixelSize = copy->pixelSize;
    host->bufferSize = copy->bufferSize;
    // The image shares ownership of the block, so its pixels survive when the next conversion puts
    // a new block into the member.
    host->buffer = hostBlock;
    return host;
}

} // namespace ZarnImageProcessing
