/*
 * Passes the memory requests of the effect caches on to the bound hooks and wraps sample blocks in
 * arrays that release themselves.
 */
#include "imaging/core/EffectMemoryPool.h"

namespace Effect {

void MemoryPool::setup(GetFunction get, ReleaseFunction release, SizeFunction memsize, AlignFunction memalign,
                       UsedFunction memused)
{
    getFunction = std::move(get);
    releaseFunction = std::move(release);
    sizeFunction = std::move(memsize);
    alignFunction = std::move(memalign);
    usedFunction = std::move(memused);
}

void MemoryPool::release(void* block) const
{
    releaseFunction(block);
}

std::uint64_t MemoryPool::memsize(void* block) const
{
    return sizeFunction ? sizeFunction(block) : 0;
}

std::uint64_t MemoryPool::memalign(void* block) const
{
    return alignFunction ? alignFunction(block) : 0;
}

bool MemoryPool::memused(void* block) const
{
    return usedFunction ? usedFunction(block) : false;
}

template <typename T> boost::shared_array<T> MemoryPool::getAutoSSE(std::uint64_t n, std::uint64_t m) const
{
    const std::uint64_t samples = n * m;
    // For 100 pixels of 3 floats this is (300 - 3) * 4 + 16 = 1204 bytes: the last pixel starts at
    // float 297 and a four-float load there ends at float 301. No pixels still give 16 bytes.
    const std::uint64_t bytes = (samples >= m % 4 ? samples - m % 4 : 0) * 4 + 16;
    void* block = getFunction(bytes, 16);
    if (!block)
        return boost::shared_array<T>();
    // The deleter holds its own copy of the hook, so a block outlives this object and ignores a
    // later setup.
    ReleaseFunction releaser = releaseFunction;
    return boost::shared_array<T>(static_cast<T*>(block), [releaser](T* p) {
        if (releaser)
            releaser(p);
    });
}

template boost::shared_array<float> MemoryPool::getAutoSSE<float>(std::uint64_t, std::uint64_t) const;

} // namespace Effect
