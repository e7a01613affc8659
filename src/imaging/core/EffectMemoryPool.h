#pragma once

#include <boost/function.hpp>
#include <boost/shared_array.hpp>
#include <cstdint>

namespace Effect {

// Five bound allocation hooks through which the effect table caches take and give back memory.
class MemoryPool
{
public:
    using GetFunction = boost::function<void*(std::uint64_t size, std::uint64_t alignment)>;
    using ReleaseFunction = boost::function<void(void*)>;
    using SizeFunction = boost::function<std::uint64_t(void*)>;
    using AlignFunction = boost::function<std::uint64_t(void*)>;
    using UsedFunction = boost::function<bool(void*)>;

    MemoryPool() = default;
    virtual ~MemoryPool() = default;

    void setup(GetFunction get, ReleaseFunction release, SizeFunction memsize, AlignFunction memalign,
               UsedFunction memused);

    // Throws boost::bad_function_call when no release hook is bound.
    void release(void* block) const;
    std::uint64_t memsize(void* block) const;
    std::uint64_t memalign(void* block) const;
    bool memused(void* block) const;

    // A 16-byte aligned block for n pixels of m floats, with slack for a four-float load at the last
    // pixel; it goes back through the release hook when the last holder lets go. Empty when the get
    // hook gives nothing; throws boost::bad_function_call when no get hook is bound.
    template <typename T> boost::shared_array<T> getAutoSSE(std::uint64_t n, std::uint64_t m) const;

    GetFunction getFunction;
    ReleaseFunction releaseFunction;
    SizeFunction sizeFunction;
    AlignFunction alignFunction;
    UsedFunction usedFunction;
};

extern template boost::shared_array<float> MemoryPool::getAutoSSE<float>(std::uint64_t, std::uint64_t) const;

} // namespace Effect
