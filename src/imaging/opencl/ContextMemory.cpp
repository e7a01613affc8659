#include "imaging/opencl/Context.h"

#include "core/Logger.h"

#include <cstring>

namespace OpenCL {

namespace {

constexpr cl_mem_flags writeStagingFlags = CL_MEM_READ_ONLY | CL_MEM_ALLOC_HOST_PTR;
constexpr cl_mem_flags readStagingFlags = CL_MEM_WRITE_ONLY | CL_MEM_ALLOC_HOST_PTR;

void logCopyFailure(const char* what, cl_command_queue queue, cl_int status)
{
    Logger::Instance().log(4, what, static_cast<int>(reinterpret_cast<std::uintptr_t>(queue)));
    Logger::Instance().log(4, "Error: %s!\n", Context::print_err(status));
}

} // namespace

std::uint32_t Context::derivedBytesPerPixel(const cl_image_format& f)
{
    const cl_channel_order order = f.image_channel_order;
    const cl_channel_type type = f.image_channel_data_type;
    if (order == CL_RGBA && type == CL_FLOAT)
        return 16;
    if ((order == CL_INTENSITY || order == CL_LUMINANCE) && type == CL_FLOAT)
        return 4;
    if (order == CL_R && (type == CL_SIGNED_INT16 || type == CL_UNSIGNED_INT16))
        return 2;
    if (order == CL_R && (type == CL_SIGNED_INT32 || type == CL_UNSIGNED_INT32))
        return 4;
    return 0;
}

Context::BufferRef Context::createBuffer(cl_mem_flags flags, std::uint64_t size, void* hostPtr,
                                         StreamId stream, cl_int& status)
{
    // Without a flag that takes it, the driver refuses a host pointer: create, then write.
    const bool takesPointer = (flags & (CL_MEM_USE_HOST_PTR | CL_MEM_COPY_HOST_PTR)) != 0;
    BufferRef buffer = memoryPool->getAuto(clContext, flags, size, takesPointer ? hostPtr : nullptr, status);
    if (buffer && hostPtr && !takesPointer && stream != NoStream)
        status = writeBuffer(buffer, hostPtr, size, stream);
    return buffer;
}

Context::BufferRef Context::createBufferMapped(cl_mem_flags flags, std::uint64_t size, void* hostPtr,
                                               cl_command_queue queue, cl_map_flags mapFlags, StreamId,
                                               cl_int& status)
{
    BufferRef buffer = memoryPool->getAuto(clContext, flags, size, hostPtr, queue, mapFlags, status);
    if (buffer)
        buffer->map(queue, mapFlags);
    return buffer;
}

Context::ImageRef Context::createImage(cl_mem_flags flags, cl_image_format format, int width, int height,
                                       int rowPitch, int depth, StreamId stream, void* hostPtr,
                                       cl_int& status)
{
    return createImage(flags, format, width, height, rowPitch, depth, 0, stream, hostPtr, status);
}

Context::ImageRef Context::createImage(cl_mem_flags flags, cl_image_format format, int width, int height,
                                       int rowPitch, int depth, int slicePitch, StreamId, void* hostPtr,
                                       cl_int& status)
{
    auto widen = [](int v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); };
    return memoryPool->getAuto(clContext, flags, resolveImageFormat(format), widen(width), widen(height),
                               widen(rowPitch), widen(depth), widen(slicePitch), hostPtr, status);
}

Context::ImageRef Context::createImage(cl_mem_flags flags, cl_image_format format, int width, int height,
                                       void* hostPtr, StreamId stream, cl_int& status)
{
    const std::uint32_t bytes = derivedBytesPerPixel(format);
    if (bytes == 0) {
        Logger::Instance().log(4, "createImage error: rowPitch is zero");
        status = 1;
        return ImageRef();
    }
    const std::int32_t rowPitch = static_cast<std::int32_t>(static_cast<std::uint32_t>(width) * bytes);
    return createImage(flags, format, width, height, rowPitch, 0, 0, stream, hostPtr, status);
}

cl_int Context::writeBuffer(const BufferRef& buffer, const void* source, std::uint64_t count, StreamId stream)
{
    if (!source || !buffer)
        return CL_INVALID_VALUE;
    count = std::min(count, buffer->size());
    cl_command_queue queue = stream_command_queue(stream);
    if (count <= directWriteLimit)
        return oclApi.clEnqueueWriteBuffer(queue, buffer->clMem(), CL_TRUE, 0, count, source, 0, nullptr,
                                           nullptr);
    cl_int status = CL_SUCCESS;
    BufferRef staging = memoryPool->getAuto(clContext, writeStagingFlags, count, nullptr, status);
    void* mapped = oclApi.clEnqueueMapBuffer(queue, staging->clMem(), CL_TRUE, CL_MAP_WRITE, 0, count, 0,
                                             nullptr, nullptr, &status);
    if (status != CL_SUCCESS)
        return status;
    std::memcpy(mapped, source, count);
    status =
        oclApi.clEnqueueWriteBuffer(queue, buffer->clMem(), CL_TRUE, 0, count, mapped, 0, nullptr, nullptr);
    const cl_int unmapped =
        oclApi.clEnqueueUnmapMemObject(queue, staging->clMem(), mapped, 0, nullptr, nullptr);
    return status != CL_SUCCESS ? status : unmapped;
}

cl_int Context::readBuffer(const BufferRef& buffer, void* destination, std::uint64_t count, StreamId stream)
{
    if (!destination || !buffer)
        return CL_INVALID_VALUE;
    count = std::min(count, buffer->size());
    cl_command_queue queue = stream_command_queue(stream);
    cl_int status = CL_SUCCESS;
    BufferRef staging = memoryPool->getAuto(clContext, readStagingFlags, count, nullptr, status);
    status = oclApi.clFinish(queue);
    if (status != CL_SUCCESS)
        return status;
    void* mapped = oclApi.clEnqueueMapBuffer(queue, staging->clMem(), CL_TRUE, CL_MAP_READ, 0, count, 0,
                                             nullptr, nullptr, &status);
    if (status != CL_SUCCESS)
        return status;
    status =
        oclApi.clEnqueueReadBuffer(queue, buffer->clMem(), CL_TRUE, 0, count, mapped, 0, nullptr, nullptr);
    if (status == CL_SUCCESS)
        std::memcpy(destination, mapped, count);
    const cl_int unmapped =
        oclApi.clEnqueueUnmapMemObject(queue, staging->clMem(), mapped, 0, nullptr, nullptr);
    return status != CL_SUCCESS ? status : unmapped;
}

cl_int Context::copyBuffer(const BufferRef& destination, const BufferRef& source, StreamId stream)
{
    return copyBuffer(destination, source, 0, 0, destination->size(), stream);
}

cl_int Context::copyBuffer(const BufferRef& destination, const BufferRef& source,
                           std::uint64_t destinationOffset, std::uint64_t sourceOffset, std::uint64_t count,
                           StreamId stream)
{
    cl_command_queue queue = stream_command_queue(stream);
    const cl_int status =
        oclApi.clEnqueueCopyBuffer(queue, source->clMem(), destination->clMem(), sourceOffset,
                                   destinationOffset, count, 0, nullptr, nullptr);
    if (status != CL_SUCCESS)
        logCopyFailure("Error: Failed to copy cl buffer! %d\n", queue, status);
    return status;
}

cl_int Context::copyBufferToImage2D(const BufferRef& source, const ImageRef& destination, StreamId stream)
{
    cl_command_queue queue = stream_command_queue(stream);
    const std::size_t origin[3] = {0, 0, 0};
    const std::size_t region[3] = {destination->width, destination->height, 1};
    const cl_int status = oclApi.clEnqueueCopyBufferToImage(queue, source->clMem(), destination->clMem(), 0,
                                                            origin, region, 0, nullptr, nullptr);
    if (status != CL_SUCCESS)
        logCopyFailure("Error: Failed to copy cl buffer to image! %d\n", queue, status);
    return status;
}

cl_int Context::mapBuffer(const BufferRef& buffer, void** mapped, StreamId stream)
{
    cl_int status = CL_SUCCESS;
    void* address = oclApi.clEnqueueMapBuffer(stream_command_queue(stream), buffer->clMem(), CL_TRUE,
                                              CL_MAP_WRITE, 0, buffer->size(), 0, nullptr, nullptr, &status);
    if (mapped)
        *mapped = status == CL_SUCCESS ? address : nullptr;
    if (status != CL_SUCCESS) {
        Logger::Instance().log(4, "clEnqueueMapBuffer matrix Error: %d", status);
        Logger::Instance().log(4, "Error: %s!\n", print_err(status));
    }
    return status;
}

cl_int Context::unmapBuffer(const BufferRef& buffer, void* mapped, StreamId stream)
{
    const cl_int status = oclApi.clEnqueueUnmapMemObject(stream_command_queue(stream), buffer->clMem(),
                                                         mapped, 0, nullptr, nullptr);
    if (status != CL_SUCCESS) {
        Logger::Instance().log(4, "clEnqueueUnmapMemObject matrix Error: %d", status);
        Logger::Instance().log(4, "Error: %s!\n", print_err(status));
    }
    return status;
}

cl_int Context::writeImage(const ImageRef& image, int width, int height, const void* source, StreamId stream)
{
    return writeImage(image, width, height, 1, source, stream);
}

cl_int Context::writeImage(const ImageRef& image, int width, int height, int depth, const void* source,
                           StreamId stream)
{
    if (reinterpret_cast<std::uintptr_t>(source) % 4 != 0)
        return CL_INVALID_HOST_PTR;
    if (!source)
        return CL_SUCCESS;
    const std::size_t origin[3] = {0, 0, 0};
    const std::size_t region[3] = {static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                                   static_cast<std::size_t>(depth)};
    return oclApi.clEnqueueWriteImage(stream_command_queue(stream), image->clMem(), CL_TRUE, origin, region,
                                      0, 0, source, 0, nullptr, nullptr);
}

} // namespace OpenCL
