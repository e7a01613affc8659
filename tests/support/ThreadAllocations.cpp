/*
 * Replaces the global operator new and delete so that a test can make one named thread run out of
 * memory or count one thread's allocations. The plain and aligned forms of new go through
 * allocate(), which first asks findsNoMemory() whether to fail, then adds to the calling thread's
 * counter, then tries for memory. Arming is shared by all threads through atomics, while counting
 * rests on a thread-local pointer and needs no locking.
 */
#include "support/ThreadAllocations.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace {

enum Mode
{
    Unarmed,
    FailOnce,
    FailAlways
};

constexpr std::size_t NameSize = 16; // the kernel's limit, with the terminating nul

std::atomic<int> mode{Unarmed};
std::atomic<int> failed{0};
// Read by any thread while armed; only the test's thread writes it, between armings.
std::atomic<char> armedName[NameSize];
// Stays true after disarm() until the object is destroyed, so a second object is refused even once
// the failing has ended.
bool armed = false;
thread_local int* counted = nullptr;

// Compares up to and including the terminating nul, so a prefix does not match: armed "Starve"
// against a thread "Starved" differs at index 6, nul against 'd'. A thread whose name can't be
// read counts as not armed.
bool onArmedThread()
{
    char name[NameSize] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
        return false;
    for (std::size_t i = 0; i < NameSize; ++i) {
        if (name[i] != armedName[i].load(std::memory_order_relaxed))
            return false;
        if (name[i] == '\0')
            return true;
    }
    return true;
}

bool findsNoMemory()
{
    // Pairs with the release store in the constructor: a thread that sees the mode armed also sees
    // the whole name and the zeroed failure count.
    int current = mode.load(std::memory_order_acquire);
    if (current == Unarmed || !onArmedThread())
        return false;
    // Threads of the same name may race for the one failure: one of them takes it.
    if (current == FailOnce && !mode.compare_exchange_strong(current, Unarmed))
        return false;
    failed.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// What the standard operator new does: ask again while a new-handler frees memory.
template <typename Allocate> void* allocate(Allocate&& attempt)
{
    // Comes before the counter and the new-handler: a forced failure is not counted as an
    // allocation, and no handler gets to retry it.
    if (findsNoMemory())
        throw std::bad_alloc();
    if (counted)
        ++*counted;
    for (;;) {
        if (void* const memory = attempt())
            return memory;
        std::new_handler const handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

namespace pellix::test {

NoMemoryOnThread::NoMemoryOnThread(char const* threadName, Times times)
{
    std::string const name(threadName);
    if (name.empty() || name.size() >= NameSize)
        throw std::invalid_argument("a thread's name has 1 to 15 characters: " + name);
    // Both checks throw before any shared state changes, so a refused object leaves a living one's
    // arming as it was.
    if (armed)
        throw std::logic_error("one thread finds no memory at a time");
    armed = true;
    // Fills all 16 places, so nothing of a longer earlier name is left behind the new one.
    for (std::size_t i = 0; i < NameSize; ++i)
        armedName[i].store(i < name.size() ? name[i] : '\0', std::memory_order_relaxed);
    failed.store(0, std::memory_order_relaxed);
    mode.store(times == Once ? FailOnce : FailAlways, std::memory_order_release);
}

NoMemoryOnThread::~NoMemoryOnThread()
{
    disarm();
    armed = false;
}

int NoMemoryOnThread::failures() const
{
    return failed.load(std::memory_order_relaxed);
}

void NoMemoryOnThread::disarm()
{
    mode.store(Unarmed, std::memory_order_release);
}

// Counters nest: the inner one takes over the thread's pointer and the outer one misses what is
// allocated meanwhile. They must end in reverse order, on the thread that made them.
AllocationCount::AllocationCount() : m_outer(counted)
{
    counted = &m_count;
}

AllocationCount::~AllocationCount()
{
    counted = m_outer;
}

} // namespace pellix::test

// Every form is replaced, each on malloc and free, so that none pairs with the library's or a sanitizer's
// own. The array and nothrow forms go through the plain ones, as the standard's do.
void* operator new(std::size_t size)
{
    // malloc(0) may return null, which allocate() would take for a lack of memory.
    return allocate([size] { return std::malloc(size ? size : 1); });
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    std::size_t const align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    // Keeps the rounding below from wrapping round to a small size. With alignment 4096, size 100
    // becomes 4195 & ~4095 = 4096, and size 0 takes one whole alignment.
    if (size > std::numeric_limits<std::size_t>::max() - align)
        throw std::bad_alloc();
    // aligned_alloc takes a whole number of alignments.
    std::size_t const rounded = size ? (size + align - 1) & ~(align - 1) : align;
    return allocate([align, rounded] { return std::aligned_alloc(align, rounded); });
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return ::operator new(size, alignment);
}

// Only bad_alloc becomes null; anything else a new-handler throws ends the program, as the
// function is noexcept.
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    try {
        return ::operator new(size);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::nothrow_t const&) noexcept
{
    try {
        return ::operator new[](size);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

void* operator new(std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept
{
    try {
        return ::operator new(size, alignment);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept
{
    try {
        return ::operator new[](size, alignment);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

// free() takes memory from malloc and aligned_alloc alike, so the forms below ignore size and
// alignment.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::nothrow_t const&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t, std::nothrow_t const&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::nothrow_t const&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t, std::nothrow_t const&) noexcept
{
    std::free(memory);
}
