/*
 * Keeps one buffer and texture pool per Metal device and lends pool objects to the SDK as plain
 * pointers. A create call takes a handle from the device's pool and stores it under the raw Metal
 * pointer; the matching release call erases that entry, which sends the block back to the pool.
 * Separately, a process-wide registry holds a reference to the Metal objects that the pools
 * create. Locks nest in one direction, manager first, then pool, then registry, and new code has
 * to keep that order to avoid a deadlock.
 */
#include "imaging/metal/MetalMemoryManager.h"

#include "platform/metal/Device.h"

#include <cstdio>
#include <string>

namespace Metal {

namespace {

// The registry of live objects: each entry keeps its object alive until the pool frees it.
struct Registry
{
    // Buffers and textures have separate locks, so creating one kind does not hold up the other.
    std::mutex bufferMutex;
    std::map<std::string, MTL::BufferPtr> buffers;
    std::mutex textureMutex;
    std::map<std::string, MTL::TexturePtr> textures;
};

Registry& registry()
{
    // Allocated once and never deleted, so pools that are torn down during process exit can still
    // reach it.
    static Registry* r = new Registry();
    return *r;
}

std::string createKey(const void* device, const void* object)
{
    // Two 64-bit pointers in the usual 0x form take at most 18 characters each, so with the colon
    // and the terminator 38 of the 64 bytes are used.
    char text[64];
    std::snprintf(text, sizeof text, "%p:%p", device, object);
    return text;
}

} // namespace

MetalMemoryManager& MetalMemoryManager::instance()
{
    // Never deleted either, so the pools it holds last until the process ends.
    static MetalMemoryManager* manager = new MetalMemoryManager();
    return *manager;
}

// The caller must hold m_mutex. The returned reference stays valid while other devices are added,
// because a std::map does not move its elements.
MetalMemoryManager::Managed& MetalMemoryManager::getManaged(const MTL::DevicePtr& device)
{
    // The raw pointer is a stable key: the pool made for the entry holds a reference to the
    // device, so its address cannot be reused while the entry exists.
    Managed& managed = m_managed[device.get()];
    if (!managed.pool)
        managed.pool = boost::shared_ptr<MemoryPool>(new MemoryPool(device, kPoolCap));
    return managed;
}

boost::shared_ptr<MemoryPool> MetalMemoryManager::getMemoryPool(const MTL::DevicePtr& device)
{
    std::lock_guard lock(m_mutex);
    return getManaged(device).pool;
}

boost::shared_ptr<MemoryPool> MetalMemoryManager::createMemoryPool(const MTL::DevicePtr& device)
{
    // This pool is not entered in m_managed, so the SDK entry points never draw from it.
    return boost::shared_ptr<MemoryPool>(new MemoryPool(device, kPoolCap));
}

void MetalMemoryManager::getMetalApi(K7QSDK::EXT_METAL_API& api)
{
    api.createBuffer = &MetalMemoryManager::createMTLBuffer;
    api.createTexture = &MetalMemoryManager::createMTLTexture;
    api.releaseBuffer = &MetalMemoryManager::releaseMTLBuffer;
    api.releaseTexture = &MetalMemoryManager::releaseMTLTexture;
}

void* MetalMemoryManager::createMTLBuffer(void* device, std::uint64_t length, const void* bytes,
                                          std::uint64_t options, int& error)
{
    return instance().intCreateMTLBuffer(device, length, bytes, options, error);
}

void* MetalMemoryManager::createMTLTexture(void* device, void* descriptor, int& error)
{
    return instance().intCreateMTLTexture(device, descriptor, error);
}

void MetalMemoryManager::releaseMTLBuffer(void* buffer)
{
    instance().intReleaseMTLBuffer(buffer);
}

void MetalMemoryManager::releaseMTLTexture(void* texture)
{
    instance().intReleaseMTLTexture(texture);
}

void* MetalMemoryManager::intCreateMTLBuffer(void* device, std::uint64_t length, const void* bytes,
                                             std::uint64_t options, int& error)
{
    error = 0;
    if (!device)
        return nullptr;
    std::lock_guard lock(m_mutex);
    // The opaque pointer has to refer to a device already owned by a shared pointer, since
    // shared_from_this depends on that.
    Managed& managed = getManaged(static_cast<MTL::Device*>(device)->shared_from_this());
    boost::shared_ptr<MemoryPool::BUFFER> handle = managed.pool->getAuto(length, options, bytes, error);
    if (!handle)
        return nullptr;
    void* buffer = handle->mtlMem().get();
    // The stored handle is what keeps the block marked as used. Without it the handle would die at
    // the end of this function, and the pool could give the same buffer to someone else.
    managed.buffers[buffer] = handle;
    return buffer;
}

void* MetalMemoryManager::intCreateMTLTexture(void* device, void* descriptor, int& error)
{
    error = 0;
    if (!device || !descriptor)
        return nullptr;
    std::lock_guard lock(m_mutex);
    Managed& managed = getManaged(static_cast<MTL::Device*>(device)->shared_from_this());
    boost::shared_ptr<MemoryPool::IMAGE> handle =
        managed.pool->getAuto(*static_cast<const MTL::TextureDescriptor*>(descriptor), error);
    if (!handle || error != 0)
        return nullptr;
    void* texture = handle->mtlTex().get();
    managed.images[texture] = handle;
    return texture;
}

void MetalMemoryManager::intReleaseMTLBuffer(void* buffer)
{
    std::lock_guard lock(m_mutex);
    // The entry point receives no device, so the maps of all devices are searched; a pointer that
    // is not on loan changes nothing. Erasing the handle runs the pool's deleter, which keeps the
    // Metal buffer for reuse instead of freeing it.
    for (auto& [device, managed] : m_managed)
        managed.buffers.erase(buffer);
}

void MetalMemoryManager::intReleaseMTLTexture(void* texture)
{
    std::lock_guard lock(m_mutex);
    for (auto& [device, managed] : m_managed)
        managed.images.erase(texture);
}

std::size_t MetalMemoryManager::lentBufferCount()
{
    // Counts buffers only; textures on loan are not included.
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (auto& [device, managed] : m_managed)
        n += managed.buffers.size();
    return n;
}

MTL::BufferPtr MetalMemoryManager::createRegisteredBuffer(const MTL::DevicePtr& device, std::uint64_t length,
                                                          const void* bytes, std::uint64_t options,
                                                          int& error)
{
    Registry& r = registry();
    std::lock_guard lock(r.bufferMutex);
    // The initial bytes can be handed over at creation only if the CPU can reach the storage, so a
    // buffer in private storage is created without them.
    MTL::BufferPtr buffer = bytes && MTL::storageModeOf(options) != MTL::StorageMode::Private
                                ? device->newBufferWithBytes(bytes, length, options)
                                : device->newBuffer(length, options);
    if (!buffer) {
        error = -1;
        return nullptr;
    }
    if (bytes)
        buffer->didModifyRange({0, length});
    r.buffers[createKey(device.get(), buffer.get())] = buffer;
    return buffer;
}

MTL::TexturePtr MetalMemoryManager::createRegisteredTexture(const MTL::DevicePtr& device,
                                                            const MTL::TextureDescriptor& descriptor, int&)
{
    Registry& r = registry();
    std::lock_guard lock(r.textureMutex);
    MTL::TexturePtr texture = device->newTexture(descriptor);
    // A failed creation is not registered. The error argument is left untouched here, so the
    // caller has to test the returned pointer.
    if (texture)
        r.textures[createKey(device.get(), texture.get())] = texture;
    return texture;
}

void MetalMemoryManager::releaseRegisteredBuffer(const MTL::Buffer* buffer, const MTL::Device* device)
{
    Registry& r = registry();
    std::lock_guard lock(r.bufferMutex);
    // The key must be built from the same device and object as at creation; an unknown pair erases
    // nothing. The Metal object itself lives on while another reference to it remains.
    r.buffers.erase(createKey(device, buffer));
}

void MetalMemoryManager::releaseRegisteredTexture(const MTL::Texture* texture, const MTL::Device* device)
{
    Registry& r = registry();
    std::lock_guard lock(r.textureMutex);
    r.textures.erase(createKey(device, texture));
}

std::size_t MetalMemoryManager::registeredBufferCount()
{
    Registry& r = registry();
    std::lock_guard lock(r.bufferMutex);
    // Includes buffers that lie idle in a pool, because an entry outlives the return of its
    // handle.
    return r.buffers.size();
}

} // namespace Metal
