// Serialises, across processes and threads, the OpenCL calls that write the runtime's on-disk kernel
// cache (program creation from source or binary, builds, kernel creation). The CPU runtime writes and
// unpacks cache files without guarding against another process doing the same to the same entry, and
// then fails builds or aborts; every program of one user shares that cache.
#pragma once

#include <string>

namespace OpenCL {

class KernelCacheLock
{
public:
    // Blocks until held. Without a usable cache folder it holds nothing and the calls run unguarded.
    KernelCacheLock();
    ~KernelCacheLock();
    KernelCacheLock(KernelCacheLock const&) = delete;
    KernelCacheLock& operator=(KernelCacheLock const&) = delete;

    bool held() const { return m_fd >= 0; }

    // The runtime's cache folder: POCL_CACHE_DIR, else the per-user cache folder it uses by default.
    static std::string cacheFolder();

private:
    int m_fd = -1;
};

} // namespace OpenCL
