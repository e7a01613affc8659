// The SDK's trace: printed to standard output only when the trace level is 255, never to the log files.
#pragma once

namespace K7QSDK {

class IKeyValueStore;

void LOG(char const* format, ...) __attribute__((format(printf, 1, 2)));

// The process-wide store the trace and the binding read (null while unbound).
IKeyValueStore* CurrentStore();
void SetCurrentStore(IKeyValueStore* store);

// The level cached from the last library-side initialisation (0 in a fresh process).
unsigned long long CachedTraceLevel();
void SetCachedTraceLevel(unsigned long long level);

} // namespace K7QSDK
