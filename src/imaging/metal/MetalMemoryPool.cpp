/*
 * Recycles Metal buffers and textures, so that repeated requests of the same shape need no new
 * allocation. A request goes through getAuto to the shared Private state, which looks for an idle
 * block that matches exactly and otherwise creates a registered Metal object. The result is
 * wrapped in a shared pointer whose deleter does not free the block but moves it from the used map
 * to the unused list. Idle buffers are really freed when a later request finds them stale or needs
 * their room under the cap. One mutex guards the lists and byte counters, and the helpers expect
 * it to be held already.
 */
#include "imaging/metal/MetalMemoryPool.h"

#include "core/Logger.h"
#include "imaging/metal/MetalMemoryManager.h"
#include "platform/metal/BlitCommandEncoder.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/Device.h"
#include "platform/metal/PixelFormat.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <mutex>

namespace Metal {

namespace {

enum Statistic : std::uint64_t
{
    // Allocated bytes as a share of the cap, whereas the next one is bytes in use as a share of
    // the allocated bytes.
    StatAllocatedPercent = 110,
    StatInUsePercent = 111,
    StatLiveBuffers = 112,
    // Counts new and recycled buffers as well as recycled textures; a new texture is counted under
    // StatTexturesCreated instead.
    StatServed = 113,
    StatLiveTextures = 114,
    StatTexturesCreated = 115,
};

ZarnPerformanceMonitoring::ApplicationStats& stats()
{
    return Logger::Instance().stats();
}

// A share of a whole, truncated; 0 while the whole is 0.
std::uint64_t percent(std::uint64_t part, std::uint64_t whole)
{
    if (whole == 0)
        return 0;
    // For example, 1 of 3 gives 33.33 and is cut to 33. The work is done in float so that
    // multiplying a large 64-bit part by 100 cannot overflow.
    return static_cast<std::uint64_t>(static_cast<float>(part) * 100.0f / static_cast<float>(whole));
}

boost::posix_time::ptime localNow()
{
    return boost::posix_time::microsec_clock::local_time();
}

} // namespace

struct MemoryPool::Private
{
    // The pool's record of one object; it travels with the handle between the used map and the
    // unused list.
    struct Block
    {
        BUFFER* buffer = nullptr;
        // The length as requested, which is what later requests are compared with. It stays 0 for
        // textures, so they do not count towards mAllocated or mInUse.
        std::uint64_t size = 0;
        bool used = false;
        boost::posix_time::ptime lastUsed;
    };

    Private(MTL::DevicePtr dev, std::uint64_t cap) : device(std::move(dev)), mMaxSize(cap) {}
    // Runs only after the pool and its handles are gone, because each handle's deleter shares
    // ownership of this object. By then the used maps are empty and just the idle blocks remain to
    // be deleted.
    ~Private()
    {
        for (Block& b : mUnusedBuffers)
            delete b.buffer;
        for (Block& b : mUnusedImages)
            delete b.buffer;
    }

    // The deleter of every handle: the block goes back to the unused list.
    void release(BUFFER* handle)
    {
        if (!handle)
            return;
        std::lock_guard lock(mMutex);
        auto& used = handle->bufferType() == ImageType ? mUsedImages : mUsedBuffers;
        auto& unused = handle->bufferType() == ImageType ? mUnusedImages : mUnusedBuffers;
        const auto it = used.find(handle);
        // A handle that is not on record as used is ignored, so a block cannot enter the unused
        // list twice.
        if (it == used.end())
            return;
        // Copied because erasing the map entry below destroys the original.
        Block block = it->second;
        block.used = false;
        block.lastUsed = clock ? clock() : localNow();
        // Clamped so that the unsigned counter cannot wrap below zero; for a texture this
        // subtracts 0.
        mInUse -= std::min(mInUse, block.size);
        // Appending keeps the list ordered by time of return, with the longest idle block in
        // front. Eviction relies on that order.
        unused.push_back(block);
        used.erase(it);
    }

    void recordAllocated() { stats().addStat(StatAllocatedPercent, percent(mAllocated, mMaxSize)); }
    void recordInUse() { stats().addStat(StatInUsePercent, percent(mInUse, mAllocated)); }

    // The caller holds mMutex and erases the list entry afterwards. The registry entry has to go
    // before the handle is deleted, because its key is built from the Metal pointer that the
    // handle holds.
    void freeBlock(const Block& block)
    {
        if (auto* image = dynamic_cast<IMAGE*>(block.buffer)) {
            MetalMemoryManager::releaseRegisteredTexture(image->mtlTex().get(), device.get());
            stats().decrementStat(StatLiveTextures, 1);
        } else {
            MetalMemoryManager::releaseRegisteredBuffer(block.buffer->mtlMem().get(), device.get());
            stats().decrementStat(StatLiveBuffers, 1);
        }
        delete block.buffer;
        mAllocated -= std::min(mAllocated, block.size);
        recordAllocated();
    }

    // Trims buffers with the same options but another size once they have been idle for at least
    // half a second. If 4096 bytes are requested, an idle 8192-byte block returned 600 ms ago is
    // freed, while one returned 400 ms ago stays.
    void clearUnusedBlocksWithFlagsAndDifferentSize(std::uint64_t length, std::uint64_t options)
    {
        for (auto it = mUnusedBuffers.begin(); it != mUnusedBuffers.end();) {
            const bool candidate = !it->used && it->buffer->flags == options && it->size != length;
            if (candidate) {
                const boost::posix_time::ptime now = clock ? clock() : localNow();
                // A block without a return time has no measurable age and is kept.
                if (!it->lastUsed.is_not_a_date_time() &&
                    (now - it->lastUsed).total_microseconds() > 499999) {
                    freeBlock(*it);
                    // Erasing yields the next element, so the increment at the end of the loop
                    // must be skipped or one block would go unchecked.
                    it = mUnusedBuffers.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }

    bool fits(std::uint64_t length) const
    {
        // The second test catches wrap-around: with 0x1000 bytes allocated and a length of
        // 0xFFFFFFFFFFFFF800, the sum wraps to 0x800, which is below the cap but also below the
        // length, so it is refused.
        return mAllocated + length <= mMaxSize && mAllocated + length >= length;
    }

    // Frees idle buffers from the front, longest idle first and whatever their options or age, and
    // stops as soon as the new length fits. Idle textures are left alone, since their recorded
    // size of 0 would gain no room.
    bool clearUnusedBlocksForNewBlockOfSize(std::uint64_t length)
    {
        for (auto it = mUnusedBuffers.begin(); it != mUnusedBuffers.end() && !fits(length);) {
            if (it->used) {
                ++it;
                continue;
            }
            freeBlock(*it);
            it = mUnusedBuffers.erase(it);
        }
        return fits(length);
    }

    // Returns a pointer the pool still owns; getAuto adds the deleter that brings it back. The
    // lock is held throughout, so two threads cannot pick the same idle block.
    BUFFER* getBuffer(std::uint64_t length, MTL::ResourceOptions options, const void* bytes, int& error)
    {
        std::lock_guard lock(mMutex);
        error = 0;
        for (auto it = mUnusedBuffers.begin(); it != mUnusedBuffers.end(); ++it) {
            // Size and options must match exactly. A larger idle block is not used for a smaller
            // request, so a handle's block never exceeds what was asked for.
            if (!it->used && it->size == length && it->buffer->flags == options &&
                it->buffer->bufferType() == BufferType) {
                Block block = *it;
                block.used = true;
                mUnusedBuffers.erase(it);
                mUsedBuffers[block.buffer] = block;
                stats().incrementStat(StatServed, 1);
                mInUse += length;
                recordInUse();
                return block.buffer;
            }
        }
        // Reached only when nothing could be recycled, so the cost of trimming falls on requests
        // that allocate anyway.
        clearUnusedBlocksWithFlagsAndDifferentSize(length, options);
        if (!fits(length) && !clearUnusedBlocksForNewBlockOfSize(length))
            Logger::Instance().log(
                4, "Out of Metal Memory: Allocated %lu Trying to allocate an additional %lu",
                static_cast<unsigned long>(mAllocated), static_cast<unsigned long>(length));
        MTL::BufferPtr mtl =
            MetalMemoryManager::createRegisteredBuffer(device, length, bytes, options, error);
        if (!mtl) {
            // Nothing has been counted or recorded yet, so a failed creation leaves the pool's
            // totals as they were.
            error = -1;
            return nullptr;
        }
        auto* handle = new BUFFER();
        handle->setSize(mtl->length());
        handle->flags = options;
        handle->setHostMemPtr(const_cast<void*>(bytes));
        handle->setMTLMem(std::move(mtl));
        Block block;
        block.buffer = handle;
        // The requested length is stored rather than the Metal buffer's own length, so that an
        // identical request finds this block again.
        block.size = length;
        block.used = true;
        mUsedBuffers[handle] = block;
        mAllocated += length;
        stats().incrementStat(StatLiveBuffers, 1);
        stats().incrementStat(StatServed, 1);
        recordAllocated();
        mInUse += length;
        recordInUse();
        return handle;
    }

    // Works like getBuffer, but without the cap check or any eviction, so idle textures stay until
    // the pool's state is destroyed.
    IMAGE* getImage(const MTL::TextureDescriptor& descriptor, int& error)
    {
        std::lock_guard lock(mMutex);
        error = 0;
        for (auto it = mUnusedImages.begin(); it != mUnusedImages.end(); ++it) {
            auto* image = dynamic_cast<IMAGE*>(it->buffer);
            if (!it->used && image && image->matches(descriptor)) {
                Block block = *it;
                block.used = true;
                mUnusedImages.erase(it);
                mUsedImages[image] = block;
                stats().incrementStat(StatServed, 1);
                recordInUse();
                return image;
            }
        }
        MTL::TexturePtr texture = MetalMemoryManager::createRegisteredTexture(device, descriptor, error);
        if (!texture) {
            // A handle without a texture would only fail later, at the first upload or dispatch.
            error = -4;
            return nullptr;
        }
        auto* image = new IMAGE();
        // These values are what matches() compares later; a property left out here could not be
        // matched on reuse.
        image->width = descriptor.width;
        image->height = descriptor.height;
        image->depth = descriptor.depth;
        image->textureType = static_cast<std::uint64_t>(descriptor.textureType);
        image->pixelFormat = static_cast<std::uint64_t>(descriptor.pixelFormat);
        image->usage = descriptor.usage;
        image->flags = descriptor.resourceOptions;
        image->bytesPerPixel = MTL::pixelFormatInfo(descriptor.pixelFormat).bytesPerPixel;
        image->setMTLTex(std::move(texture));
        Block block;
        block.buffer = image;
        block.used = true;
        mUsedImages[image] = block;
        stats().incrementStat(StatLiveTextures, 1);
        stats().incrementStat(StatTexturesCreated, 1);
        recordAllocated();
        recordInUse();
        return image;
    }

    MTL::DevicePtr device;
    std::map<BUFFER*, Block> mUsedBuffers;
    std::map<BUFFER*, Block> mUsedImages;
    std::list<Block> mUnusedBuffers;
    std::list<Block> mUnusedImages;
    // Not recursive: code that already holds it must not call the public accessors, which lock it
    // themselves.
    mutable std::mutex mMutex;
    std::uint64_t mMaxSize;
    // Requested bytes of all live buffers, lent or idle; it drops only when a block is freed.
    std::uint64_t mAllocated = 0;
    // The part of mAllocated that is currently lent out.
    std::uint64_t mInUse = 0;
    // Replaces the local time when set. It is called with mMutex held, so it must not call back
    // into the pool.
    Clock clock;
};

void MemoryPool::BUFFER::copyFrom(const void* source, std::uint32_t offset, std::uint64_t length)
{
    void* contents = ptr();
    if (!contents || !source)
        return;
    const std::uint64_t n = std::min(length, size());
    std::memcpy(contents, static_cast<const unsigned char*>(source) + offset, n);
    m_buffer->didModifyRange({offset, n});
}

// Brings the CPU's copy of a managed buffer up to date with what the GPU wrote, and blocks until
// that is done. The blit runs on a queue of its own, so the work that fills the buffer must have
// finished before this is called.
void MemoryPool::BUFFER::synchronize()
{
    if (!m_buffer)
        return;
    MTL::CommandQueuePtr queue = m_buffer->device()->newCommandQueue();
    MTL::CommandBufferPtr commands = queue->commandBuffer();
    MTL::BlitCommandEncoderPtr blit = commands->blitCommandEncoder();
    blit->synchronizeResource(m_buffer);
    blit->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
}

bool MemoryPool::BUFFER::SaveToDisk(const boost::shared_ptr<BUFFER>& buffer, const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    // A null buffer, or one whose ptr() is null, leaves an empty file and still counts as success.
    if (buffer && buffer->ptr())
        std::fwrite(buffer->ptr(), 1, buffer->size(), file);
    std::fclose(file);
    return true;
}

bool MemoryPool::IMAGE::matches(const MTL::TextureDescriptor& d) const
{
    // bytesPerPixel is not compared because it follows from the pixel format.
    return flags == d.resourceOptions && textureType == static_cast<std::uint64_t>(d.textureType) &&
           pixelFormat == static_cast<std::uint64_t>(d.pixelFormat) && usage == d.usage && width == d.width &&
           height == d.height && depth == d.depth;
}

MemoryPool::MemoryPool(MTL::DevicePtr device, std::uint64_t maxSize)
    : d(std::make_shared<Private>(std::move(device), maxSize))
{
}

MemoryPool::~MemoryPool() = default;

boost::shared_ptr<MemoryPool::IMAGE> MemoryPool::getAuto(const MTL::TextureDescriptor& descriptor, int& error)
{
    error = 0;
    IMAGE* image = d->getImage(descriptor, error);
    if (!image)
        return {};
    // The deleter holds the Private state and not the MemoryPool, so a handle may outlive the pool
    // object and still be returned properly.
    std::shared_ptr<Private> owner = d;
    return boost::shared_ptr<IMAGE>(image, [owner](IMAGE* p) { owner->release(p); });
}

boost::shared_ptr<MemoryPool::BUFFER> MemoryPool::getAuto(std::uint64_t length, MTL::ResourceOptions options,
                                                          const void* bytes, int& error)
{
    error = 0;
    BUFFER* buffer = d->getBuffer(length, options, bytes, error);
    if (!buffer)
        return {};
    std::shared_ptr<Private> owner = d;
    return boost::shared_ptr<BUFFER>(buffer, [owner](BUFFER* p) { owner->release(p); });
}

const MTL::DevicePtr& MemoryPool::device() const
{
    // Needs no lock, because the device is set at construction and does not change afterwards; the
    // same goes for the cap in maxSize().
    return d->device;
}

std::uint64_t MemoryPool::allocated() const
{
    std::lock_guard lock(d->mMutex);
    return d->mAllocated;
}

std::uint64_t MemoryPool::inUse() const
{
    std::lock_guard lock(d->mMutex);
    return d->mInUse;
}

std::uint64_t MemoryPool::maxSize() const
{
    return d->mMaxSize;
}

std::size_t MemoryPool::unusedBufferCount() const
{
    std::lock_guard lock(d->mMutex);
    // Idle textures are not included.
    return d->mUnusedBuffers.size();
}

void MemoryPool::setClock(Clock clock)
{
    std::lock_guard lock(d->mMutex);
    // An empty clock switches back to the local time.
    d->clock = std::move(clock);
}

} // namespace Metal
