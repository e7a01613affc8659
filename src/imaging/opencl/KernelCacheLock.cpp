/*
 * Holds an exclusive flock on a file in the kernel cache folder for as long as the object lives.
 * cacheFolder picks the folder, the constructor waits for the lock, and the destructor frees it by
 * closing the descriptor.
 */
#include "imaging/opencl/KernelCacheLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace OpenCL {

std::string KernelCacheLock::cacheFolder()
{
    if (char const* dir = std::getenv("POCL_CACHE_DIR"); dir && *dir)
        return dir;
    if (char const* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::string(cache) + "/pocl/kcache";
    if (char const* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/pocl/kcache";
    return {};
}

KernelCacheLock::KernelCacheLock()
{
    std::string const folder = cacheFolder();
    if (folder.empty())
        return;
    // The error can be ignored: if the folder is missing, the open below fails and nothing is
    // held.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Each holder opens the file itself: flock then excludes other threads of this process as well.
    m_fd = ::open((folder + "/.pellix-build.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        // A signal only interrupts the wait, so try again.
        if (errno != EINTR) {
            ::close(m_fd);
            // Keeps held() false and the destructor from closing the descriptor twice.
            m_fd = -1;
            return;
        }
    }
}

KernelCacheLock::~KernelCacheLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

} // namespace OpenCL
