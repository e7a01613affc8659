#include "decode/SharedMemory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A name of this process only, removed again whatever the test does.
struct SegmentName
{
    std::string name = "pellix-shm-test-" + std::to_string(::getpid());
    ~SegmentName()
    {
        shamem::SharedMemory cleanup;
        if (cleanup.open(name))
            cleanup.remove();
    }
    std::string path() const { return "/dev/shm/" + name; }
};

TEST(SharedMemory, CreateOrReuseIsOwnerOnlyAndKeepsAnExistingSegmentsBytes)
{
    SegmentName segment;
    {
        shamem::SharedMemory first;
        ASSERT_TRUE(first.createOrReuse(segment.name, 64));
        unsigned char const bytes[] = {1, 2, 3, 4};
        ASSERT_TRUE(first.copy_to(60, bytes, 4));
        EXPECT_FALSE(first.copy_to(61, bytes, 4));
        EXPECT_FALSE(first.copy_to(0, nullptr, 1));
        struct stat info = {};
        ASSERT_EQ(::stat(segment.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // A second run opens the segment left behind and resizes it.
    shamem::SharedMemory again;
    ASSERT_TRUE(again.createOrReuse(segment.name, 128));
    EXPECT_EQ(again.size(), 128u);
    unsigned char back[4] = {};
    ASSERT_TRUE(again.copy_from(back, 60, 4));
    EXPECT_EQ(std::vector<unsigned char>(back, back + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_FALSE(again.copy_from(back, 126, 4));
    EXPECT_FALSE(again.copy_from(nullptr, 0, 1));
    EXPECT_FALSE(again.createOrReuse("", 16));
}

TEST(SharedMemory, ASegmentOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to hand a segment to another user";
    SegmentName segment;
    {
        shamem::SharedMemory planted;
        ASSERT_TRUE(planted.createOrReuse(segment.name, 16));
    }
    ASSERT_EQ(::chown(segment.path().c_str(), 65534, 65534), 0);
    shamem::SharedMemory mine;
    EXPECT_FALSE(mine.createOrReuse(segment.name, 16));
    EXPECT_EQ(mine.get(), nullptr);
}

} // namespace
