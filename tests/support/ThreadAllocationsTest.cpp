// The replaced allocation functions: each form fails on the armed thread only, once or always, and
// otherwise returns memory as the standard one does.
#include "support/ThreadAllocations.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>

namespace {

using pellix::test::AllocationCount;
using pellix::test::NoMemoryOnThread;

constexpr char Starved[] = "Starved";
constexpr std::size_t Size = 100;

struct Form
{
    char const* name;
    void* (*allocate)();
    void (*release)(void*);
    std::size_t alignment;
};

constexpr std::align_val_t Page{4096};

Form const forms[] = {
    {"new", [] { return ::operator new(Size); }, [](void* p) { ::operator delete(p, Size); }, 1},
    {"new[]", [] { return ::operator new[](Size); }, [](void* p) { ::operator delete[](p); }, 1},
    {"nothrow new", [] { return ::operator new(Size, std::nothrow); },
     [](void* p) { ::operator delete(p, std::nothrow); }, 1},
    {"nothrow new[]", [] { return ::operator new[](Size, std::nothrow); },
     [](void* p) { ::operator delete[](p, std::nothrow); }, 1},
    {"aligned new", [] { return ::operator new(Size, Page); },
     [](void* p) { ::operator delete(p, Size, Page); }, 4096},
    {"aligned new[]", [] { return ::operator new[](Size, Page); },
     [](void* p) { ::operator delete[](p, Page); }, 4096},
    {"aligned nothrow new", [] { return ::operator new(Size, Page, std::nothrow); },
     [](void* p) { ::operator delete(p, Page, std::nothrow); }, 4096},
    {"aligned nothrow new[]", [] { return ::operator new[](Size, Page, std::nothrow); },
     [](void* p) { ::operator delete[](p, Page, std::nothrow); }, 4096},
};

// What one try of a form gave: no memory (a throw or a null), or memory aligned as asked.
enum Outcome
{
    NoMemory,
    Aligned,
    Misaligned
};

Outcome tryForm(Form const& form)
{
    void* memory = nullptr;
    try {
        memory = form.allocate();
    } catch (std::bad_alloc const&) {
        return NoMemory;
    }
    if (!memory)
        return NoMemory;
    bool const aligned = reinterpret_cast<std::uintptr_t>(memory) % form.alignment == 0;
    form.release(memory);
    return aligned ? Aligned : Misaligned;
}

// Two tries of the form on a thread of that name.
std::pair<Outcome, Outcome> onThread(char const* name, Form const& form)
{
    std::pair<Outcome, Outcome> outcomes;
    std::thread([&] {
        pthread_setname_np(pthread_self(), name);
        outcomes.first = tryForm(form);
        outcomes.second = tryForm(form);
    }).join();
    return outcomes;
}

TEST(ThreadAllocationsTest, EveryFormFailsOnTheArmedThreadOnlyOnceOrAlways)
{
    for (Form const& form : forms) {
        SCOPED_TRACE(form.name);
        EXPECT_EQ(onThread(Starved, form), std::pair(Aligned, Aligned)) << "unarmed";
        {
            NoMemoryOnThread noMemory(Starved, NoMemoryOnThread::Once);
            EXPECT_EQ(onThread("Fed", form), std::pair(Aligned, Aligned));
            EXPECT_EQ(tryForm(form), Aligned) << "on the test's thread";
            EXPECT_EQ(onThread(Starved, form), std::pair(NoMemory, Aligned));
            EXPECT_EQ(noMemory.failures(), 1);
        }
        {
            NoMemoryOnThread noMemory(Starved, NoMemoryOnThread::Always);
            EXPECT_EQ(onThread(Starved, form), std::pair(NoMemory, NoMemory));
            EXPECT_EQ(noMemory.failures(), 2);
            noMemory.disarm();
            EXPECT_EQ(onThread(Starved, form), std::pair(Aligned, Aligned));
            EXPECT_EQ(noMemory.failures(), 2);
        }
    }
    // A name must match whole, and one arming is made at a time.
    {
        NoMemoryOnThread noMemory("Starve", NoMemoryOnThread::Always);
        EXPECT_EQ(onThread(Starved, forms[0]), std::pair(Aligned, Aligned));
        EXPECT_THROW(NoMemoryOnThread(Starved, NoMemoryOnThread::Once), std::logic_error);
    }
    EXPECT_THROW(NoMemoryOnThread("AThreadNameTooLong", NoMemoryOnThread::Once), std::invalid_argument);
}

// Called, not a new-expression, which the compiler may leave out with its delete.
void allocateOne()
{
    ::operator delete(::operator new(sizeof(int)));
}

TEST(ThreadAllocationsTest, ACountHoldsTheAllocationsOfItsOwnThreadWhileItLives)
{
    AllocationCount count;
    for (Form const& form : forms)
        form.release(form.allocate());
    std::thread(allocateOne).join();
    int const counted = count.count();
    // The thread's start allocates on this thread; the other thread's own allocation is not counted.
    EXPECT_GE(counted, 8);
    EXPECT_LE(counted, 8 + 2);
    {
        AllocationCount inner;
        allocateOne();
        EXPECT_EQ(inner.count(), 1);
    }
    allocateOne();
    EXPECT_EQ(count.count(), counted + 1);
}

} // namespace
