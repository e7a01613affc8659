#include "k7q/BufferPool.h"

#include <gtest/gtest.h>

namespace {

using Pool = k7q::BufferPool<uint16_t>;

// A frame's buffer comes back to the next frame with its memory and contents, so growing it to the same
// size neither allocates nor fills; the pool keeps no more than it was told.
TEST(BufferPool, HandsBackTheSameMemoryAndKeepsAtMostItsBound)
{
    Pool pool(2);
    const uint16_t* first = nullptr;
    {
        Pool::Lease lease(pool);
        EXPECT_TRUE(lease->empty());
        lease->assign(1000, 7);
        first = lease->data();
    }
    {
        Pool::Lease lease(pool);
        EXPECT_EQ(lease->data(), first);
        ASSERT_EQ(lease->size(), 1000u);
        EXPECT_EQ((*lease)[999], 7);
    }
    std::vector<uint16_t> a(10), b(10), c(10);
    const uint16_t* kept[2] = {b.data(), c.data()};
    pool.take(); // the one from the leases above
    pool.give(std::move(b));
    pool.give(std::move(c));
    pool.give(std::move(a)); // beyond the bound: freed
    EXPECT_EQ(pool.take().data(), kept[1]);
    EXPECT_EQ(pool.take().data(), kept[0]);
    EXPECT_TRUE(pool.take().empty());
    pool.give(std::vector<uint16_t>(3));
    pool.clear();
    EXPECT_TRUE(pool.take().empty());
}

} // namespace
