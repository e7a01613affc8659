// A chain's working folder marks its asset as being written while its lock is held, and only under the
// names a chain gives its folders: a held folder of another asset whose name begins alike is not one.
#include "platform/avid/ChainManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

class ChainManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "chain-folders-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mRoot = pattern;
    }

    void TearDown() override
    {
        for (int fd : mHeld)
            ::close(fd);
        mHeld.clear();
        std::error_code error;
        std::filesystem::remove_all(mRoot, error);
    }

    // A working folder with its lock file, held by this test when `held`.
    void folder(std::string const& name, bool held)
    {
        std::filesystem::create_directories(mRoot / name);
        int const fd =
            ::open((mRoot / name / ".media-folder-lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        if (!held) {
            ::close(fd);
            return;
        }
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        mHeld.push_back(fd);
    }

    std::filesystem::path mRoot;
    std::vector<int> mHeld;
};

} // namespace

TEST_F(ChainManagerTest, AnAssetIsHeldByALockedFolderOfItsOwnNamesOnly)
{
    struct Case
    {
        char const* folder;
        bool locked;
        bool held;
    };
    for (Case const c : {Case{"a001_c002", true, true}, Case{"a001_c002_3", true, true},
                         Case{"a001_c002", false, false}, Case{"a001_c002_0101ab", true, false},
                         Case{"a001_c002x", true, false}, Case{"a001_c002_", true, false}}) {
        SCOPED_TRACE(std::string(c.folder) + (c.locked ? " locked" : " left"));
        TearDown();
        SetUp();
        folder(c.folder, c.locked);
        EXPECT_EQ(MediaProcessor::mediaFolderHeld(mRoot.string(), "a001_c002"), c.held);
    }
    // A folder without a chain's lock file is no chain's.
    TearDown();
    SetUp();
    std::filesystem::create_directories(mRoot / "a001_c002");
    EXPECT_FALSE(MediaProcessor::mediaFolderHeld(mRoot.string(), "a001_c002"));
}
