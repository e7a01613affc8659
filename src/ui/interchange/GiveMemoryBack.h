#pragma once

#include <malloc.h>

// Hands the memory the allocator keeps free back to the system when it goes: an import or export of a
// long list frees millions of small pieces, which the allocator would otherwise hold as resident memory.
struct GiveMemoryBack
{
    GiveMemoryBack() = default;
    GiveMemoryBack(GiveMemoryBack const&) = delete;
    GiveMemoryBack& operator=(GiveMemoryBack const&) = delete;
    ~GiveMemoryBack() { malloc_trim(0); }
};
