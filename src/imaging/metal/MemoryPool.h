#pragma once

// Stand-in until the Metal runtime is merged: the least of a pooled Metal buffer handle that the clip
// core reads (its size, its CPU-visible bytes and the synchronisation before a host read). The buffer
// here is plain host memory.

#include <cstdint>
#include <cstring>
#include <vector>

namespace Metal {

class MemoryPool
{
public:
    class BUFFER
    {
    public:
        BUFFER() = default;
        explicit BUFFER(std::uint64_t bytes) : m_bytes(bytes) {}
        virtual ~BUFFER() = default;

        virtual void setSize(std::uint64_t bytes) { m_bytes.resize(bytes); }
        virtual std::uint64_t size() const { return m_bytes.size(); }
        virtual void* ptr() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
        virtual int bufferType() const { return 0; }
        virtual void copyFrom(void const* source, std::uint32_t offset, std::uint64_t length)
        {
            std::memcpy(m_bytes.data(), static_cast<unsigned char const*>(source) + offset, length);
        }
        void synchronize() { ++m_synchronizations; }
        int synchronizations() const { return m_synchronizations; }

    private:
        std::vector<unsigned char> m_bytes;
        int m_synchronizations = 0;
    };
};

} // namespace Metal
