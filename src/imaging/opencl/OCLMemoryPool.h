#pragma once

#include "imaging/opencl/OCLAPI.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace OpenCL {

class OCLAPI_1_2;

// One pooled device buffer (OCLMemoryPool::BUFFER).
class OCLBuffer
{
public:
    explicit OCLBuffer(OCLAPI_1_2& table) : api(&table) {}
    OCLBuffer(const OCLBuffer&) = delete;
    OCLBuffer& operator=(const OCLBuffer&) = delete;
    virtual ~OCLBuffer();

    virtual void setSize(std::uint64_t value) { bytes = value; }
    virtual std::uint64_t size() const { return bytes; }
    virtual void setMemType(std::uint64_t flags) { type = flags; }
    virtual std::uint64_t memType() const { return type; }
    virtual void setHostMemPtr(void* pointer) { host = pointer; }
    virtual void* hostMemPtr() const { return host; }
    virtual void setCLMem(cl_mem handle) { mem = handle; }
    virtual cl_mem clMem() const { return mem; }
    // -30 when the buffer has a host pointer or is mapped already.
    virtual cl_int map(cl_command_queue queue, cl_map_flags flags);
    virtual void unmap();
    virtual cl_command_queue commandQueue() { return queue; }
    virtual std::uint64_t mappedFlags() { return mapped; }
    virtual bool isMapped() { return queue != nullptr; }
    virtual void release();
    virtual int bufferType() { return 0; }

protected:
    std::uint64_t bytes = 0;
    std::uint64_t type = 0;
    void* host = nullptr;
    cl_mem mem = nullptr;
    cl_command_queue queue = nullptr;
    std::uint64_t mapped = 0;
    OCLAPI_1_2* api;
};

class OCLImage : public OCLBuffer
{
public:
    using OCLBuffer::OCLBuffer;
    ~OCLImage() override;
    int bufferType() override { return 1; }
    bool matches(std::uint64_t flags, const cl_image_format& fmt, int w, int h, int d, int) const;

    cl_image_format format{0, 0};
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t rowPitch = 0;
    std::uint64_t depth = 0;
    std::uint64_t slicePitch = 0;
};

// The device buffers and images of one OpenCL context, handed out again instead of being created anew,
// within a byte budget.
class OCLMemoryPool
{
public:
    // Named at namespace level so that headers below this module can forward-declare them.
    using BUFFER = OCLBuffer;
    using IMAGE = OCLImage;

    using Clock = std::function<std::int64_t()>; // microseconds

    OCLMemoryPool(OCLAPI_1_2& api, std::uint64_t capacity);
    OCLMemoryPool(const OCLMemoryPool&) = delete;
    OCLMemoryPool& operator=(const OCLMemoryPool&) = delete;
    virtual ~OCLMemoryPool();

    virtual IMAGE* get(cl_context context, std::uint64_t flags, const cl_image_format& format,
                       std::uint64_t width, std::uint64_t height, std::uint64_t rowPitch, std::uint64_t depth,
                       std::uint64_t slicePitch, void* hostPtr, cl_int& status);
    virtual void release(IMAGE* image);
    virtual boost::shared_ptr<IMAGE> getAuto(cl_context context, std::uint64_t flags,
                                             const cl_image_format& format, std::uint64_t width,
                                             std::uint64_t height, std::uint64_t rowPitch,
                                             std::uint64_t depth, std::uint64_t slicePitch, void* hostPtr,
                                             cl_int& status);
    virtual BUFFER* get(cl_context context, std::uint64_t flags, std::uint64_t size, void* hostPtr,
                        cl_int& status);
    virtual void release(BUFFER* buffer);
    virtual boost::shared_ptr<BUFFER> getAuto(cl_context context, std::uint64_t flags, std::uint64_t size,
                                              void* hostPtr, cl_int& status);
    virtual boost::shared_ptr<BUFFER> getAuto(cl_context context, std::uint64_t flags, std::uint64_t size,
                                              void* hostPtr, cl_command_queue queue, std::uint64_t mapFlags,
                                              cl_int& status);

    void clearUnused();
    void sweep();
    void setSweepTime(std::int32_t seconds);
    std::uint64_t bytesAllocated() const;
    std::uint64_t bytesInUse() const;
    std::uint64_t capacity() const;
    std::size_t blockCount() const;
    // Replaces the idle-time clock (tests drive it by hand).
    void setClock(Clock clock);

    static BUFFER* allocate_buffer(OCLAPI_1_2& api, cl_context context, std::uint64_t flags,
                                   std::uint64_t size, void* hostPtr, cl_int& status);
    static IMAGE* allocate_image(OCLAPI_1_2& api, cl_context context, std::uint64_t flags,
                                 const cl_image_format& format, std::uint64_t width, std::uint64_t height,
                                 std::uint64_t rowPitch, std::uint64_t depth, std::uint64_t slicePitch,
                                 void* hostPtr, cl_int& status);
    static void free_buffer(BUFFER* buffer);
    static void free_image(IMAGE* image);
    // Bytes of one pixel of a format; 0 for one it does not know.
    static std::uint64_t bytesPerPixel(const cl_image_format& format);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace OpenCL
