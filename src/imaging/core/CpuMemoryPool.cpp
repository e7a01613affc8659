/*
 * Hands out page-mapped memory blocks and keeps released ones for reuse. get takes an idle block
 * of the same size and alignment, or maps a new one after unmapping idle blocks when the cap would
 * be passed. release only marks a block idle; sweep, clearUnused or pressure in get gives it back
 * to the system. One mutex guards the block list, the byte totals and the clock, while the cap,
 * sweep time and refusal count are atomic. Destroying the pool unmaps blocks still in use, so it
 * must outlive its users.
 */
#include "imaging/core/CpuMemoryPool.h"

#include "core/Logger.h"
#include "imaging/core/LoggerLifetime.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/mutex.hpp>

#include <sys/mman.h>

#include <atomic>
#include <vector>

namespace ZarnImageProcessing {

namespace {

constexpr int kTraceLevel = 0x10000B; // verbose, CPU memory pool section
// 2 GiB; a larger request is logged but still tried.
constexpr unsigned long kLargeRequest = 2147483648ul;

enum PoolStat : unsigned long
{
    StatAllocatedPercent = 100,
    StatInUsePercent = 101,
    StatBlocksHandedOut = 102,
    StatBlocksMapped = 103
};

// Null once the logger is gone at exit: a pool destroyed after it counts nothing.
ZarnPerformanceMonitoring::ApplicationStats* stats()
{
    return liveStats();
}

// The product is taken in 128 bits so that it cannot wrap before the division; a whole of zero
// reports 0 instead of dividing by it.
unsigned long percent(unsigned long part, unsigned long whole)
{
    return whole == 0 ? 0 : static_cast<unsigned long>((static_cast<unsigned __int128>(part) * 100) / whole);
}

// A zero-byte request still gets its own page so that every block has a distinct address.
std::size_t mappedLength(unsigned long size)
{
    return size == 0 ? 1 : size;
}

boost::posix_time::ptime localNow()
{
    return boost::posix_time::microsec_clock::local_time();
}

} // namespace

class CpuMemoryPool::Private
{
public:
    struct Block
    {
        void* address;
        // The byte count asked for, not rounded to pages. It is what reuse compares and what the
        // totals count, so a zero-byte block adds nothing to them.
        unsigned long size;
        unsigned long alignment;
        bool inUse;
        boost::posix_time::ptime releaseTime; // not_a_date_time until the first release
    };

    explicit Private(unsigned long maxSize) : cap(maxSize), clock(&localNow) {}

    void* get(unsigned long size, unsigned long alignment);
    void release(void const* address);
    boost::shared_ptr<void> getAuto(unsigned long size, unsigned long alignment);
    void clearUnused();
    void sweep();
    void forceClear();
    bool clearUnusedBlocksForNewBlockOfSize(unsigned long size);
    const Block* find(void const* address) const;

    // Idle and handed-out blocks together, in the order they were mapped.
    std::vector<Block> blocks;
    mutable boost::mutex lock;
    // A soft limit: get trims idle blocks to respect it but maps beyond it when that is not
    // enough.
    std::atomic<unsigned long> cap;
    // Bytes of all mapped blocks, idle ones included. inUse counts the handed-out part, so the
    // difference is what unmapping idle blocks would free.
    unsigned long allocated = 0;
    unsigned long inUse = 0;
    // Seconds a released block may stay idle before sweep unmaps it.
    std::atomic<int> sweepTime{180};
    // Requests in get that ended without memory, plus those reported through noteRefusal.
    std::atomic<unsigned long> refusals{0};
    Clock clock;

private:
    // Unmaps blocks[index]; the caller holds the lock.
    void unmap(std::size_t index);
    void recordInUse()
    {
        if (auto* s = stats())
            s->addStat(StatInUsePercent, percent(inUse, allocated));
    }
    void recordAllocated()
    {
        if (auto* s = stats())
            s->addStat(StatAllocatedPercent, percent(allocated, cap));
    }
};

// The block must be idle, since inUse is not reduced here. The erase moves later blocks down by
// one, so callers either walk from the end or stay at the same index.
void CpuMemoryPool::Private::unmap(std::size_t index)
{
    Block& block = blocks[index];
    munmap(block.address, mappedLength(block.size));
    allocated -= block.size;
    if (auto* s = stats())
        s->decrementStat(StatBlocksMapped, 1);
    recordAllocated();
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(index));
}

// A fresh mapping is zeroed but a reused block keeps what its last user wrote, so callers must not
// count on zeros. Null comes back only when the system refuses the mapping, after a second try if
// there were idle bytes to free.
void* CpuMemoryPool::Private::get(unsigned long size, unsigned long alignment)
{
    if (size > kLargeRequest)
        Logger::Instance().log(8, "Request to allocate more than 2GB memory. SIZE: %llu",
                               static_cast<unsigned long long>(size));

    boost::mutex::scoped_lock guard(lock);
    void* address = nullptr;
    for (Block& block : blocks) {
        // Only an exact match is reused: an idle 4 MB block does not serve a 3 MB request.
        if (!block.inUse && block.size == size && block.alignment == alignment) {
            block.inUse = true;
            address = block.address;
            Logger::Instance().log(kTraceLevel, "RE-USING: %p, SIZE: %llu", address,
                                   static_cast<unsigned long long>(size));
            if (auto* s = stats())
                s->incrementStat(StatBlocksHandedOut, 1);
            break;
        }
    }
    if (!address) {
        // Failing to make room does not stop the request: with a cap of 100 bytes, 80 in use and
        // 30 wanted, the block is still mapped and allocated becomes 110.
        if (allocated + size > cap && !clearUnusedBlocksForNewBlockOfSize(size))
            Logger::Instance().log(11, "Failed to clear enough memory from memory pool");
        void* mapped =
            mmap(nullptr, mappedLength(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Refused: the idle blocks go back to the system and the request is tried once more.
        if (mapped == MAP_FAILED && allocated > inUse) {
            // Runs backwards so that the erase in unmap does not move a block still to be visited.
            for (std::size_t i = blocks.size(); i-- > 0;)
                if (!blocks[i].inUse)
                    unmap(i);
            mapped =
                mmap(nullptr, mappedLength(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        }
        if (mapped == MAP_FAILED) {
            refusals.fetch_add(1);
            return nullptr;
        }
        address = mapped;
        if (auto* s = stats())
            s->incrementStat(StatBlocksMapped, 1);
        if (auto* s = stats())
            s->incrementStat(StatBlocksHandedOut, 1);
        blocks.push_back(Block{address, size, alignment, true, boost::posix_time::ptime()});
        allocated += size;
        recordAllocated();
        Logger::Instance().log(kTraceLevel, "ALLOCATED: %p, SIZE: %llu", address,
                               static_cast<unsigned long long>(size));
    }
    inUse += size;
    recordInUse();
    Logger::Instance().log(kTraceLevel, "Allocated %p: %llu bytes (in use: %llu bytes, total: %llu bytes)\n",
                           address, static_cast<unsigned long long>(size),
                           static_cast<unsigned long long>(inUse),
                           static_cast<unsigned long long>(allocated));
    return address;
}

// The mapping stays, so allocated does not change. An unknown address or one already released
// matches no block in use and leaves the totals alone.
void CpuMemoryPool::Private::release(void const* address)
{
    boost::mutex::scoped_lock guard(lock);
    Logger::Instance().log(kTraceLevel, "RELEASING: %p", address);
    if (!address)
        return;
    for (Block& block : blocks) {
        if (block.inUse && block.address == address) {
            block.inUse = false;
            block.releaseTime = clock();
            inUse -= block.size;
            if (auto* s = stats())
                s->decrementStat(StatBlocksHandedOut, 1);
            recordInUse();
            Logger::Instance().log(
                kTraceLevel, "Released %p: Size: %llu bytes (in use: %llu bytes, total: %llu bytes)\n",
                address, static_cast<unsigned long long>(block.size), static_cast<unsigned long long>(inUse),
                static_cast<unsigned long long>(allocated));
            return;
        }
    }
}

boost::shared_ptr<void> CpuMemoryPool::Private::getAuto(unsigned long size, unsigned long alignment)
{
    void* address = get(size, alignment);
    if (!address)
        return boost::shared_ptr<void>();
    try {
        // The deleter holds a bare pointer to the pool, so the last copy must go before the pool
        // does.
        return boost::shared_ptr<void>(address, [this](void* p) { release(p); });
    } catch (...) {
        release(address);
        throw;
    }
}

void CpuMemoryPool::Private::clearUnused()
{
    boost::mutex::scoped_lock guard(lock);
    for (std::size_t i = blocks.size(); i-- > 0;) {
        if (!blocks[i].inUse)
            unmap(i);
    }
}

void CpuMemoryPool::Private::sweep()
{
    boost::mutex::scoped_lock guard(lock);
    const boost::posix_time::ptime now = clock();
    const long long limit = sweepTime;
    for (std::size_t i = blocks.size(); i-- > 0;) {
        const Block& block = blocks[i];
        if (block.inUse || block.releaseTime.is_not_a_date_time())
            continue;
        const long long ageSeconds = (now - block.releaseTime).total_microseconds() / 1000000;
        // Strictly older in whole seconds: with the default of 180, a block idle for 180.9 seconds
        // counts as 180 and stays, one idle for 181 goes.
        if (ageSeconds > limit)
            unmap(i);
    }
}

// The caller holds the lock. Idle blocks go in list order, longest-mapped first, until the new
// block fits; those unmapped are gone even when the result is false.
bool CpuMemoryPool::Private::clearUnusedBlocksForNewBlockOfSize(unsigned long size)
{
    for (std::size_t i = 0; i < blocks.size() && allocated + size > cap;) {
        if (!blocks[i].inUse)
            unmap(i);
        else
            ++i;
    }
    return allocated + size <= cap;
}

// Unmaps blocks in use as well, which leaves pointers already handed out invalid.
void CpuMemoryPool::Private::forceClear()
{
    boost::mutex::scoped_lock guard(lock);
    for (const Block& block : blocks)
        munmap(block.address, mappedLength(block.size));
    blocks.clear();
    allocated = 0;
    inUse = 0;
    if (auto* s = stats())
        s->addStat(StatBlocksMapped, 0);
    if (auto* s = stats())
        s->addStat(StatBlocksHandedOut, 0);
    if (auto* s = stats())
        s->addStat(StatAllocatedPercent, 0);
    if (auto* s = stats())
        s->addStat(StatInUsePercent, 0);
}

// The caller holds the lock and must not use the result after releasing it, since a change to the
// list can move or remove the block.
const CpuMemoryPool::Private::Block* CpuMemoryPool::Private::find(void const* address) const
{
    for (const Block& block : blocks) {
        if (block.address == address)
            return &block;
    }
    return nullptr;
}

CpuMemoryPool::CpuMemoryPool(unsigned long maxSize) : d(new Private(maxSize))
{
    loggerAlive();
}

CpuMemoryPool::~CpuMemoryPool()
{
    d->forceClear();
    delete d;
}

void* CpuMemoryPool::get(unsigned long size, unsigned long alignment)
{
    return d->get(size, alignment);
}

void CpuMemoryPool::release(void const* address)
{
    d->release(address);
}

boost::shared_ptr<void> CpuMemoryPool::getAuto(unsigned long size, unsigned long alignment)
{
    return d->getAuto(size, alignment);
}

void CpuMemoryPool::clearUnused()
{
    d->clearUnused();
}

void CpuMemoryPool::sweep()
{
    d->sweep();
}

void CpuMemoryPool::setSweepTime(int seconds)
{
    d->sweepTime = seconds;
}

unsigned long CpuMemoryPool::bytesAllocated() const
{
    boost::mutex::scoped_lock guard(d->lock);
    return d->allocated;
}

unsigned long CpuMemoryPool::bytesInUse() const
{
    boost::mutex::scoped_lock guard(d->lock);
    return d->inUse;
}

// An idle block still kept by the pool answers too; 0 stands both for an unknown address and for a
// zero-byte block.
unsigned long CpuMemoryPool::memsize(void const* address) const
{
    if (!address)
        return 0;
    boost::mutex::scoped_lock guard(d->lock);
    const Private::Block* block = d->find(address);
    return block ? block->size : 0;
}

unsigned long CpuMemoryPool::memalign(void const* address) const
{
    if (!address)
        return 0;
    boost::mutex::scoped_lock guard(d->lock);
    const Private::Block* block = d->find(address);
    return block ? block->alignment : 0;
}

bool CpuMemoryPool::memused(void const* address) const
{
    if (!address)
        return false;
    boost::mutex::scoped_lock guard(d->lock);
    const Private::Block* block = d->find(address);
    return block && block->inUse;
}

// Lowering the cap unmaps nothing by itself; the next get that needs a new mapping trims idle
// blocks against it.
void CpuMemoryPool::resize(unsigned long maxSize)
{
    d->cap = maxSize;
}

unsigned long CpuMemoryPool::refusals() const
{
    return d->refusals.load();
}

void CpuMemoryPool::noteRefusal()
{
    d->refusals.fetch_add(1);
}

unsigned long CpuMemoryPool::maxSize() const
{
    return d->cap;
}

// An empty clock restores local time. Release times already stored came from the previous clock,
// and sweep compares them with the new one.
void CpuMemoryPool::setClock(Clock clock)
{
    boost::mutex::scoped_lock guard(d->lock);
    d->clock = clock ? clock : Clock(&localNow);
}

} // namespace ZarnImageProcessing
