#pragma once

#include "platform/metal/ArgumentTable.h"

#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

namespace MTL {

class ThreadContext;

// What a kernel sees while it runs one threadgroup. The threads of a group run one after another on one
// CPU thread; a kernel that needs a barrier between phases runs each phase with its own forEachThread.
class ThreadgroupContext : public ArgumentAccess
{
public:
    ThreadgroupContext(const ArgumentTable& arguments, Size threadgroupPosition, Size threadsPerThreadgroup,
                       Size threadgroupsPerGrid, unsigned char* const* threadgroupMemory)
        : ArgumentAccess(arguments), m_position(threadgroupPosition),
          m_threadsPerThreadgroup(threadsPerThreadgroup), m_threadgroupsPerGrid(threadgroupsPerGrid),
          m_threadgroupMemory(threadgroupMemory)
    {
    }

    const Size& threadgroupPositionInGrid() const { return m_position; }
    const Size& threadsPerThreadgroup() const { return m_threadsPerThreadgroup; }
    const Size& threadgroupsPerGrid() const { return m_threadgroupsPerGrid; }
    Size threadsPerGrid() const
    {
        return {m_threadgroupsPerGrid.width * m_threadsPerThreadgroup.width,
                m_threadgroupsPerGrid.height * m_threadsPerThreadgroup.height,
                m_threadgroupsPerGrid.depth * m_threadsPerThreadgroup.depth};
    }

    // This group's threadgroup memory at the index, zeroed when the group starts.
    template <class T = unsigned char> T* threadgroupMemory(uint64_t index) const
    {
        return reinterpret_cast<T*>(threadgroupBytes(index));
    }
    uint64_t threadgroupMemoryLength(uint64_t index) const;

    // Runs f(const ThreadContext&) for every thread of the group, x fastest, then y, then z.
    template <class F> void forEachThread(F&& f) const;

private:
    unsigned char* threadgroupBytes(uint64_t index) const;

    Size m_position;
    Size m_threadsPerThreadgroup;
    Size m_threadgroupsPerGrid;
    unsigned char* const* m_threadgroupMemory;
};

// One thread of a group: its positions, and the group's arguments.
class ThreadContext
{
public:
    ThreadContext(const ThreadgroupContext& group, Size positionInThreadgroup, uint64_t indexInThreadgroup)
        : m_group(group), m_positionInThreadgroup(positionInThreadgroup),
          m_indexInThreadgroup(indexInThreadgroup)
    {
        const Size& g = group.threadgroupPositionInGrid();
        const Size& t = group.threadsPerThreadgroup();
        m_positionInGrid = {g.width * t.width + positionInThreadgroup.width,
                            g.height * t.height + positionInThreadgroup.height,
                            g.depth * t.depth + positionInThreadgroup.depth};
    }

    const ThreadgroupContext& group() const { return m_group; }
    const Size& threadPositionInGrid() const { return m_positionInGrid; }
    const Size& threadPositionInThreadgroup() const { return m_positionInThreadgroup; }
    uint64_t threadIndexInThreadgroup() const { return m_indexInThreadgroup; }
    const Size& threadgroupPositionInGrid() const { return m_group.threadgroupPositionInGrid(); }
    Size threadsPerGrid() const { return m_group.threadsPerGrid(); }

    template <class T = unsigned char> T* buffer(uint64_t index) const { return m_group.buffer<T>(index); }
    uint64_t bufferLength(uint64_t index) const { return m_group.bufferLength(index); }
    template <class T> T value(uint64_t index) const { return m_group.value<T>(index); }
    Texture& texture(uint64_t index) const { return m_group.texture(index); }
    template <class T = unsigned char> T* threadgroupMemory(uint64_t index) const
    {
        return m_group.threadgroupMemory<T>(index);
    }

private:
    const ThreadgroupContext& m_group;
    Size m_positionInThreadgroup;
    uint64_t m_indexInThreadgroup;
    Size m_positionInGrid;
};

template <class F> void ThreadgroupContext::forEachThread(F&& f) const
{
    const Size& t = m_threadsPerThreadgroup;
    uint64_t index = 0;
    for (uint64_t z = 0; z < t.depth; ++z)
        for (uint64_t y = 0; y < t.height; ++y)
            for (uint64_t x = 0; x < t.width; ++x)
                f(ThreadContext(*this, Size(x, y, z), index++));
}

// A compute kernel: called once per threadgroup of the grid.
using KernelFunction = std::function<void(const ThreadgroupContext&)>;

// A kernel written per thread, as a Metal kernel is: f(const ThreadContext&) runs for every thread of
// every group, those past the image edge included (the kernel tests its position, as on a GPU).
template <class F> KernelFunction perThread(F f)
{
    return [f = std::move(f)](const ThreadgroupContext& group) { group.forEachThread(f); };
}

} // namespace MTL
