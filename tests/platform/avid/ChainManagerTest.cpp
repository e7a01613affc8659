// The media folders a killed export left are cleared before the next export of the asset; nothing else goes.
#include "platform/avid/ChainManager.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ChainManagerTest, OnlyUnheldMediaFoldersOfTheAssetAreRemoved)
{
    pellix::test::TempDir dir;
    auto const mediaFolder = [&](std::string const& name) {
        fs::create_directory(dir.file(name));
        std::ofstream(dir.file(name + "/.media-folder-lock")) << "";
        std::ofstream(dir.file(name + "/" + name + "_V01.mxf")) << "pictures";
    };
    mediaFolder("a001_c001");                            // a killed export's
    mediaFolder("a001_c001_1");                          // another killed export's, beside it
    mediaFolder("a001_c001_2");                          // a live export's: its lock is held
    mediaFolder("b001_c001");                            // another asset's
    fs::create_directory(dir.file("a001_c001_user"));    // a folder of the user's, without a lock file
    std::ofstream(dir.file("a001_c001.txt")) << "notes"; // a file of the asset's name
    fs::create_directory_symlink(dir.file("b001_c001"), dir.file("a001_c001_link"));
    int const held = ::open(dir.file("a001_c001_2/.media-folder-lock").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The lock is taken through another open file: flock locks belong to the open file, not the process.
    EXPECT_EQ(MediaProcessor::removeStaleMediaFolders(dir.path(), "a001_c001"), 2);
    ::close(held);
    EXPECT_FALSE(fs::exists(dir.file("a001_c001")));
    EXPECT_FALSE(fs::exists(dir.file("a001_c001_1")));
    for (char const* kept : {"a001_c001_2/a001_c001_2_V01.mxf", "b001_c001/b001_c001_V01.mxf",
                             "a001_c001_user", "a001_c001.txt", "a001_c001_link"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir.file(kept)))) << kept;
    EXPECT_EQ(MediaProcessor::removeStaleMediaFolders(dir.file("missing"), "a001_c001"), 0);
}
