// Control over one thread's heap allocations, for the programs that link pellix_test_allocations: that
// library replaces every form of the global operator new and delete (on malloc and free, so that the
// sanitizers' allocator still pairs them), which behave as the standard ones while nothing is armed.
#pragma once

namespace pellix::test {

// While it lives, allocations on the thread named `threadName` (as pthread_getname_np reads it, at most
// 15 characters) find no memory: the next one only, or every one. Made and ended on the test's thread; one
// at a time.
class NoMemoryOnThread
{
public:
    enum Times
    {
        Once,
        Always
    };

    NoMemoryOnThread(char const* threadName, Times times);
    ~NoMemoryOnThread();
    NoMemoryOnThread(NoMemoryOnThread const&) = delete;
    NoMemoryOnThread& operator=(NoMemoryOnThread const&) = delete;

    // The allocations that found no memory so far.
    int failures() const;
    // Ends the failing before the object goes (the failures stay counted).
    void disarm();
};

// Counts the allocations of the thread that makes it while it lives.
class AllocationCount
{
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(AllocationCount const&) = delete;
    AllocationCount& operator=(AllocationCount const&) = delete;

    int count() const { return m_count; }

private:
    int m_count = 0;
    int* m_outer;
};

} // namespace pellix::test
