#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/metal/MetalMemoryPool.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <mutex>

namespace Metal {

// One memory pool per Metal device for the whole process, also lent to the raw-clip SDK's Metal debayer
// through the four entry points of its Metal API table.
class MetalMemoryManager
{
public:
    // The cap of every pool: the largest 64-bit size less 350 MiB.
    static constexpr std::uint64_t kPoolCap = 0xFFFFFFFFEA1FFFFFull;

    static MetalMemoryManager& instance();

    boost::shared_ptr<MemoryPool> getMemoryPool(const MTL::DevicePtr& device);
    // A new pool with the same cap, owned by the caller.
    boost::shared_ptr<MemoryPool> createMemoryPool(const MTL::DevicePtr& device);
    void getMetalApi(K7QSDK::EXT_METAL_API& api);

    // The SDK's entry points; devices, buffers and textures are platform/metal objects as opaque pointers.
    static void* createMTLBuffer(void* device, std::uint64_t length, const void* bytes, std::uint64_t options,
                                 int& error);
    static void* createMTLTexture(void* device, void* descriptor, int& error);
    static void releaseMTLBuffer(void* buffer);
    static void releaseMTLTexture(void* texture);

    // The registry of live pooled Metal objects, keyed by device and object.
    static MTL::BufferPtr createRegisteredBuffer(const MTL::DevicePtr& device, std::uint64_t length,
                                                 const void* bytes, std::uint64_t options, int& error);
    static MTL::TexturePtr createRegisteredTexture(const MTL::DevicePtr& device,
                                                   const MTL::TextureDescriptor& descriptor, int& error);
    static void releaseRegisteredBuffer(const MTL::Buffer* buffer, const MTL::Device* device);
    static void releaseRegisteredTexture(const MTL::Texture* texture, const MTL::Device* device);
    static std::size_t registeredBufferCount();

    // How many objects the SDK holds at the moment.
    std::size_t lentBufferCount();

private:
    struct Managed
    {
        boost::shared_ptr<MemoryPool> pool;
        std::map<const void*, boost::shared_ptr<MemoryPool::BUFFER>> buffers;
        std::map<const void*, boost::shared_ptr<MemoryPool::IMAGE>> images;
    };

    MetalMemoryManager() = default;
    Managed& getManaged(const MTL::DevicePtr& device);
    void* intCreateMTLBuffer(void* device, std::uint64_t length, const void* bytes, std::uint64_t options,
                             int& error);
    void* intCreateMTLTexture(void* device, void* descriptor, int& error);
    void intReleaseMTLBuffer(void* buffer);
    void intReleaseMTLTexture(void* texture);

    std::mutex m_mutex;
    std::map<const MTL::Device*, Managed> m_managed;
};

} // namespace Metal
