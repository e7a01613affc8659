// A chain's working folder marks its asset as being written while its lock is held, and only under the
// names a chain gives its folders: a held folder of another asset whose name begins alike is not one. The
// media folders a killed export left are cleared before the next export of the asset; nothing else goes.
#include "platform/avid/ChainManager.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

TEST(ChainManagerCleanupTest, OnlyUnheldMediaFoldersOfTheAssetAreRemoved)
{
    pellix::test::TempDir dir;
    auto const mediaFolder = [&](std::string const& name) {
        std::filesystem::create_directory(dir.file(name));
        std::ofstream(dir.file(name + "/.media-folder-lock")) << "";
        std::ofstream(dir.file(name + "/" + name + "_V01.mxf")) << "pictures";
    };
    mediaFolder("a001_c001");                            // a killed export's
    mediaFolder("a001_c001_1");                          // another killed export's, beside it
    mediaFolder("a001_c001_2");                          // a live export's: its lock is held
    mediaFolder("b001_c001");                            // another asset's
    std::filesystem::create_directory(dir.file("a001_c001_user"));    // a folder of the user's, without a lock file
    std::ofstream(dir.file("a001_c001.txt")) << "notes"; // a file of the asset's name
    std::filesystem::create_directory_symlink(dir.file("b001_c001"), dir.file("a001_c001_link"));
    int const held = ::open(dir.file("a001_c001_2/.media-folder-lock").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The lock is taken through another open file: flock locks belong to the open file, not the process.
    EXPECT_EQ(MediaProcessor::removeStaleMediaFolders(dir.path(), "a001_c001"), 2);
    ::close(held);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a001_c001")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("a001_c001_1")));
    for (char const* kept : {"a001_c001_2/a001_c001_2_V01.mxf", "b001_c001/b001_c001_V01.mxf",
                             "a001_c001_user", "a001_c001.txt", "a001_c001_link"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir.file(kept)))) << kept;
    EXPECT_EQ(MediaProcessor::removeStaleMediaFolders(dir.file("missing"), "a001_c001"), 0);
}
