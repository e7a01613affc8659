/*
 * Prints the trace and keeps the two process-wide values that steer it: the current store, whose
 * level wins while one is set, and a cached level used when there is none.
 */
#include "decode/sdk/Log.h"

#include "decode/sdk/k7qsdk_abi.h"

#include <cstdarg>
#include <cstdio>

namespace K7QSDK {

namespace {
IKeyValueStore* s_store = nullptr;
unsigned long long s_cachedLevel = 0;
} // namespace

IKeyValueStore* CurrentStore()
{
    return s_store;
}

void SetCurrentStore(IKeyValueStore* store)
{
    s_store = store;
}

unsigned long long CachedTraceLevel()
{
    return s_cachedLevel;
}

void SetCachedTraceLevel(unsigned long long level)
{
    s_cachedLevel = level;
}

void LOG(char const* format, ...)
{
    const unsigned long long level = s_store ? s_store->GetUint64(KeyTraceLevel) : s_cachedLevel;
    if (level != TraceLevelOn)
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Flushed per call, so text already traced survives a crash in a library.
    std::fflush(stdout);
}

} // namespace K7QSDK
