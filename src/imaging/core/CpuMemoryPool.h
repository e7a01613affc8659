#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace ZarnImageProcessing {

// Large page-aligned CPU blocks, kept after release and handed out again to the next request of exactly
// the same size and alignment. The cap is soft: a request is never refused because of it.
class CpuMemoryPool
{
public:
    // Local wall-clock time; replaceable so that tests can drive the sweep.
    using Clock = boost::function<boost::posix_time::ptime()>;

    explicit CpuMemoryPool(unsigned long maxSize);
    ~CpuMemoryPool();
    CpuMemoryPool(const CpuMemoryPool&) = delete;
    CpuMemoryPool& operator=(const CpuMemoryPool&) = delete;

    // Null when the system refuses the mapping; nothing is recorded then.
    void* get(unsigned long size, unsigned long alignment);
    void release(void const* address);
    // Empty when the system refuses the mapping.
    boost::shared_ptr<void> getAuto(unsigned long size, unsigned long alignment);

    void clearUnused();
    void sweep();
    void setSweepTime(int seconds);

    unsigned long bytesAllocated() const;
    unsigned long bytesInUse() const;
    unsigned long memsize(void const* address) const;
    unsigned long memalign(void const* address) const;
    bool memused(void const* address) const;

    // Requests the system refused, idle blocks given back and all: a frame that failed after one had no
    // memory to be made in.
    unsigned long refusals() const;
    // A request the system refused to a codec working beside the pool counts as one of the pool's.
    void noteRefusal();

    void resize(unsigned long maxSize);
    unsigned long maxSize() const;

    void setClock(Clock clock);

    class Private;

private:
    Private* d;
};

} // namespace ZarnImageProcessing
