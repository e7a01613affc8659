/*
 * These tests check which files of a folder are taken as the sequence of an opened file, and how
 * that work is divided among threads. Most cases create small files in a temporary folder and go
 * through find, which parses the opened path, runs the search and sorts the result. Failure cases
 * call the search directly to look at its return value, error text and untouched output. The
 * run-splitting functions are tested on counts alone, and a large folder then confirms that one
 * thread and eight give the same files.
 */
#include "clip/kinds/StillSequenceDiscovery.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace TOVA;

namespace {

// The stream is a temporary, so the file is written and closed when the statement ends. One byte
// is enough because the search goes by names and not by image content.
void touch(std::string const& path)
{
    std::ofstream(path) << "x";
}

// Sorting makes the result independent of folder order and thread count, so expected lists must be
// written in byte order.
std::vector<std::string> find(std::string const& opened, unsigned threads = 4)
{
    std::string name;
    zarn::FrameIdent ident;
    std::string extension;
    EXPECT_TRUE(static_parser().parse(opened, name, ident, extension));
    std::vector<std::string> result;
    // A path without a slash would be taken whole as the folder, so callers pass full paths.
    std::string folder = opened.substr(0, opened.find_last_of('/'));
    EXPECT_TRUE(findSequenceFiles(folder, name, ident, extension, result, threads));
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

TEST(StillSequenceDiscoveryTest, FindsOnlyFilesOfTheOpenedSequence)
{
    pellix::test::TempDir dir;
    for (char const* file :
         {"shot_0001.tif", "shot_0002.tif", "shot_0002.TIF", "take_0001.tif", "notes.txt", "shot_9.tif",
          "shot_0010a.tif", "shot_01:00:00:00.tif", "clip.tif", "clip_0001.tif"})
        touch(dir.file(file));
    // Names 0003 to 0006 all match the sequence but differ in kind: a folder, a link to a file, a
    // link to that folder and a link to nothing. Only 0004 is expected in the result.
    std::filesystem::create_directory(dir.file("shot_0003.tif"));
    std::filesystem::create_symlink(dir.file("shot_0001.tif"), dir.file("shot_0004.tif"));
    std::filesystem::create_symlink(dir.file("shot_0003.tif"), dir.file("shot_0005.tif"));
    std::filesystem::create_symlink(dir.file("missing.tif"), dir.file("shot_0006.tif"));

    // Digit counts and suffix letters are not compared; links to files are followed.
    std::vector<std::string> const expected{dir.file("shot_0001.tif"), dir.file("shot_0002.tif"),
                                            dir.file("shot_0004.tif"), dir.file("shot_0010a.tif"),
                                            dir.file("shot_9.tif")};
    EXPECT_EQ(find(dir.file("shot_0001.tif")), expected);
    EXPECT_EQ(find(dir.file("shot_0001.tif"), 1), expected);
    // Extensions are compared with case, so the upper-case file forms a sequence of its own. The
    // same holds below for a name without a number and for one numbered by time code.
    EXPECT_EQ(find(dir.file("shot_0002.TIF")), std::vector<std::string>{dir.file("shot_0002.TIF")});
    EXPECT_EQ(find(dir.file("clip.tif")), std::vector<std::string>{dir.file("clip.tif")});
    EXPECT_EQ(find(dir.file("shot_01:00:00:00.tif")),
              std::vector<std::string>{dir.file("shot_01:00:00:00.tif")});
}

TEST(StillSequenceDiscoveryTest, FoldersThatCannotBeListed)
{
    pellix::test::TempDir dir;
    touch(dir.file("a_0001.tif"));
    // The entry placed here beforehand shows that a failed search leaves the caller's list as it
    // was.
    std::vector<std::string> result{"kept"};
    std::string error;
    EXPECT_FALSE(findSequenceFiles(dir.file("missing"), "a_", std::string("1"), "tif", result, 4, &error));
    // The path exists but is a file, which must fail just as a missing folder does.
    EXPECT_FALSE(findSequenceFiles(dir.file("a_0001.tif"), "a_", std::string("1"), "tif", result, 4, &error));
    EXPECT_EQ(result, std::vector<std::string>{"kept"});
    EXPECT_FALSE(error.empty());

    // A folder that exists but cannot be read: the error is caught and reported, not thrown.
    std::filesystem::create_directory(dir.file("locked"));
    touch(dir.file("locked/a_0001.tif"));
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::none);
    // Some accounts, such as root, can read despite the permissions. The probe skips the check
    // there, since the search would rightly succeed.
    if (!std::ifstream(dir.file("locked/a_0001.tif"))) {
        // Cleared so that text left by the earlier failures cannot satisfy the check below.
        error.clear();
        EXPECT_NO_THROW(EXPECT_FALSE(findSequenceFiles(dir.file("locked"), dir.file("locked/a_"),
                                                       std::string("1"), "tif", result, 4, &error)));
        EXPECT_FALSE(error.empty());
    }
    // Permissions are restored so that the folder can be listed and emptied again during cleanup.
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_all);
}

TEST(StillSequenceDiscoveryTest, NonAsciiFolders)
{
    pellix::test::TempDir dir;
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // next letter, c, is one.
    std::string const folder = dir.file("r\xc3\xbc"
                                        "ckblick");
    std::filesystem::create_directory(folder);
    touch(folder + "/take_01.dpx");
    touch(folder + "/take_02.dpx");
    EXPECT_EQ(find(folder + "/take_01.dpx"),
              (std::vector<std::string>{folder + "/take_01.dpx", folder + "/take_02.dpx"}));
}

TEST(StillSequenceDiscoveryTest, WorkSplitsOverTheGivenThreadCount)
{
    using Runs = WorkerRuns;
    // Runs are half-open index pairs. Below 1000 entries a single run covers everything, whatever
    // the thread count.
    EXPECT_EQ(listFilesRuns(999, 8), (Runs{{0, 999}}));
    // Each run holds 1000 / 8 + 1 = 126 entries. Seven of them end at 882, and the last takes the
    // remaining 118.
    Runs const thousand = listFilesRuns(1000, 8);
    ASSERT_EQ(thousand.size(), 8u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(thousand[i], (std::pair<std::size_t, std::size_t>(i * 126, (i + 1) * 126)));
    EXPECT_EQ(thousand[7], (std::pair<std::size_t, std::size_t>(882, 1000)));
    // A hardware count of 0 is taken as 1.
    EXPECT_EQ(listFilesRuns(5000, 0), (Runs{{0, 5000}}));
    EXPECT_TRUE(listFilesRuns(0, 8).empty());

    EXPECT_EQ(parseRuns(499, 8), (Runs{{0, 499}}));
    // Parsing splits from 500 entries on and gives seven runs for a count of 8: 500 / 7 + 1 = 72
    // entries each, with 68 left for the last.
    Runs const five = parseRuns(500, 8);
    ASSERT_EQ(five.size(), 7u);
    EXPECT_EQ(five[0], (std::pair<std::size_t, std::size_t>(0, 72)));
    EXPECT_EQ(five[6], (std::pair<std::size_t, std::size_t>(432, 500)));
    EXPECT_EQ(parseRuns(5000, 2), (Runs{{0, 5000}}));
    EXPECT_EQ(parseRuns(5000, 0), (Runs{{0, 5000}}));
    // Runs can cover the list before every worker has one.
    EXPECT_EQ(listFilesRuns(1001, 1000).size(), 501u);
}

TEST(StillSequenceDiscoveryTest, LargeFolderGivesTheSameFilesInParallel)
{
    pellix::test::TempDir dir;
    // The 1500 wanted files and 500 others exceed both splitting thresholds, so the eight-thread
    // search really runs in parallel.
    for (int i = 0; i < 1500; ++i) {
        touch(dir.file("big_" + std::to_string(100000 + i) + ".dpx"));
        if (i % 3 == 0)
            touch(dir.file("other_" + std::to_string(i) + ".dpx"));
    }
    std::vector<std::string> const serial = find(dir.file("big_100000.dpx"), 1);
    EXPECT_EQ(serial.size(), 1500u);
    EXPECT_EQ(find(dir.file("big_100000.dpx"), 8), serial);

    // The listing keeps the folder's order.
    std::vector<std::string> listedSerial, listedParallel;
    // Unlike find, this comparison does not sort, so the runs' results must be joined in run
    // order.
    ASSERT_TRUE(listFiles(dir.path(), listedSerial, 1));
    ASSERT_TRUE(listFiles(dir.path(), listedParallel, 8));
    EXPECT_EQ(listedSerial, listedParallel);
}
