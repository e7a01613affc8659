#pragma once

#include "platform/metal/Buffer.h"
#include "platform/metal/Texture.h"
#include "platform/metal/TextureDescriptor.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace Metal {

// Pooled Metal buffers and textures of one device. Released blocks are kept and handed out again to the
// next request of exactly the same kind; idle blocks of other sizes go after half a second.
class MemoryPool
{
public:
    enum BufferTypes : int
    {
        BufferType = 0,
        ImageType = 1
    };

    class BUFFER
    {
    public:
        BUFFER() = default;
        virtual ~BUFFER() = default;
        BUFFER(const BUFFER&) = delete;
        BUFFER& operator=(const BUFFER&) = delete;

        virtual void setSize(std::uint64_t bytes) { m_size = bytes; }
        virtual std::uint64_t size() const { return m_size; }
        virtual void setHostMemPtr(void* pointer) { m_hostMemPtr = pointer; }
        virtual void* hostMemPtr() const { return m_hostMemPtr; }
        virtual void setMTLMem(MTL::BufferPtr buffer) { m_buffer = std::move(buffer); }
        virtual const MTL::BufferPtr& mtlMem() const { return m_buffer; }
        // The CPU-visible contents; null for private storage or without a buffer.
        virtual void* ptr() const { return m_buffer ? m_buffer->contents() : nullptr; }
        virtual int bufferType() const { return BufferType; }
        // Copies `length` bytes from source + offset to the start of the contents (clamped to the size).
        virtual void copyFrom(const void* source, std::uint32_t offset, std::uint64_t length);
        // Makes device writes to managed storage visible to the CPU; waits until done.
        void synchronize();
        static bool SaveToDisk(const boost::shared_ptr<BUFFER>& buffer, const char* path);

        std::uint64_t flags = 0;

    private:
        std::uint64_t m_size = 0;
        void* m_hostMemPtr = nullptr;
        MTL::BufferPtr m_buffer;
    };

    class IMAGE : public BUFFER
    {
    public:
        int bufferType() const override { return ImageType; }
        void setMTLTex(MTL::TexturePtr texture) { m_texture = std::move(texture); }
        const MTL::TexturePtr& mtlTex() const { return m_texture; }
        bool matches(const MTL::TextureDescriptor& descriptor) const;

        std::uint64_t width = 0;
        std::uint64_t height = 0;
        std::uint64_t depth = 0;
        // The bytes of one texel of the pixel format (uploads take their row pitch from it).
        std::uint64_t bytesPerPixel = 16;
        std::uint64_t textureType = 0;
        std::uint64_t usage = 0;
        std::uint64_t pixelFormat = 0;

    private:
        MTL::TexturePtr m_texture;
    };

    // Local wall-clock time; replaceable so that tests can drive the idle rule.
    using Clock = std::function<boost::posix_time::ptime()>;

    MemoryPool(MTL::DevicePtr device, std::uint64_t maxSize);
    virtual ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A handle that goes back to this pool when its last reference goes. Null with -4 when the device
    // cannot make the texture.
    virtual boost::shared_ptr<IMAGE> getAuto(const MTL::TextureDescriptor& descriptor, int& error);
    // Null with -1 when the device cannot make the buffer.
    virtual boost::shared_ptr<BUFFER> getAuto(std::uint64_t length, MTL::ResourceOptions options,
                                              const void* bytes, int& error);

    const MTL::DevicePtr& device() const;
    std::uint64_t allocated() const;
    std::uint64_t inUse() const;
    std::uint64_t maxSize() const;
    std::size_t unusedBufferCount() const;
    void setClock(Clock clock);

    struct Private;

private:
    std::shared_ptr<Private> d;
};

} // namespace Metal
