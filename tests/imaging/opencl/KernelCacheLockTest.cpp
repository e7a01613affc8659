// The lock that keeps parallel processes from writing the runtime's kernel cache at the same time.
#include "imaging/opencl/KernelCacheLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

using OpenCL::KernelCacheLock;

// POCL_CACHE_DIR for the life of the object.
class CacheFolderVariable
{
public:
    explicit CacheFolderVariable(char const* value)
    {
        if (char const* old = std::getenv("POCL_CACHE_DIR"))
            m_saved = old;
        if (value)
            ::setenv("POCL_CACHE_DIR", value, 1);
        else
            ::unsetenv("POCL_CACHE_DIR");
    }
    ~CacheFolderVariable()
    {
        if (m_saved)
            ::setenv("POCL_CACHE_DIR", m_saved->c_str(), 1);
        else
            ::unsetenv("POCL_CACHE_DIR");
    }

private:
    std::optional<std::string> m_saved;
};

// Whether another holder (its own open file, as another process has) could take the lock now.
bool freeForOthers(std::string const& folder)
{
    int const fd = ::open((folder + "/.pellix-build.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool const free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(KernelCacheLockTest, HoldsTheCacheFolderAgainstOthersUntilDestroyed)
{
    pellix::test::TempDir dir;
    std::string const folder = dir.file("not/yet/there");
    CacheFolderVariable const variable(folder.c_str());
    EXPECT_EQ(KernelCacheLock::cacheFolder(), folder);
    {
        KernelCacheLock const lock;
        EXPECT_TRUE(lock.held());
        EXPECT_FALSE(freeForOthers(folder));
    }
    EXPECT_TRUE(freeForOthers(folder));
}

TEST(KernelCacheLockTest, WithoutTheVariableTheUsersCacheFolderIsLocked)
{
    pellix::test::TempDir dir;
    dir.redirectHome();
    CacheFolderVariable const variable(nullptr);
    std::string const folder = KernelCacheLock::cacheFolder();
    EXPECT_EQ(folder.rfind(dir.path(), 0), 0u) << folder;
    EXPECT_NE(folder.find("pocl/kcache"), std::string::npos) << folder;
    KernelCacheLock const lock;
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(freeForOthers(folder));
}

} // namespace
