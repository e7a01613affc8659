#pragma once

#include <cstdint>

// Hands out the numeric ids of clips: 1 first, never reused within a run, from any thread.
class ClipIdManager
{
public:
    static std::int64_t getNextClipId();
};
