/*
 * Tests a cache that is bounded by the total size of its entries and evicts in order of insertion.
 * The fixture gives it a bound of 100 and records the evicted keys through the cache's signal. The
 * tests insert entries with explicit sizes, then compare that record, the running size and the
 * lookups.
 */
#include "imaging/core/SizeBasedFIFOCache.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

struct CacheFixture : ::testing::Test
{
    CacheFixture()
    {
        cache.itemEvicted.connect([this](const std::string& key) { evicted.push_back(key); });
    }
    bool put(const std::string& key, int value, std::uint64_t size)
    {
        return cache.insert(key, boost::make_shared<int>(value), size);
    }
    std::vector<std::string> evicted; // outlives the cache, whose destructor still reports evictions
    SizeBasedFIFOCache<std::string, int> cache{100};
};

} // namespace

TEST_F(CacheFixture, EvictsOldestFirstAndRefusesWhatCannotFit)
{
    ASSERT_TRUE(put("A", 1, 40));
    ASSERT_TRUE(put("B", 2, 40));
    ASSERT_TRUE(cache.get("A")); // a hit does not refresh A
    // 40 + 40 + 30 = 110 is over the bound, so A goes and 70 remain.
    ASSERT_TRUE(put("C", 3, 30));
    EXPECT_EQ(evicted, std::vector<std::string>{"A"});
    EXPECT_EQ(cache.size(), 70u);
    EXPECT_FALSE(cache.get("A"));
    EXPECT_EQ(*cache.get("B"), 2);

    // 101 could not fit even in an empty cache, so the insert fails without evicting B or C first.
    EXPECT_FALSE(put("D", 4, 101));
    EXPECT_EQ(cache.size(), 70u);
    EXPECT_EQ(evicted.size(), 1u);
    EXPECT_EQ(*cache.get("C"), 3);
}

TEST_F(CacheFixture, DuplicateKeysAreHeldTwiceAndNewestWins)
{
    std::vector<std::pair<std::string, bool>> lookups;
    cache.itemLookedUp.connect([&](const std::string& k, bool hit) { lookups.emplace_back(k, hit); });
    put("K", 1, 10);
    put("K", 2, 10);
    EXPECT_EQ(*cache.get("K"), 2);
    EXPECT_FALSE(cache.get("missing"));
    EXPECT_EQ(lookups, (std::vector<std::pair<std::string, bool>>{{"K", true}, {"missing", false}}));
    // Both entries of K must go, and each one is reported.
    cache.resize(0);
    EXPECT_EQ(evicted, (std::vector<std::string>{"K", "K"}));
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(CacheFixture, ClearEvictsOldestFirstAndKeepsTheBound)
{
    put("1", 1, 10);
    put("2", 2, 10);
    put("3", 3, 10);
    cache.clear();
    EXPECT_EQ(evicted, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(cache.bound(), 100u);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(CacheFixture, EvictionReleasesTheValue)
{
    auto value = boost::make_shared<int>(7);
    cache.insert("A", value, 60);
    put("B", 2, 60);
    // The one reference left is the local variable; 60 + 60 passed 100, so the cache gave up its
    // own.
    EXPECT_EQ(value.use_count(), 1);
}

TEST_F(CacheFixture, TheNewestEntryOfAKeyAnswersUntilItLeavesItself)
{
    put("K", 1, 40);
    put("X", 2, 40);
    put("K", 3, 20);
    // The first three fill the bound exactly; 130 minus the older K's 40 leaves 90.
    put("Y", 4, 30); // the older K leaves
    EXPECT_EQ(evicted, std::vector<std::string>{"K"});
    ASSERT_TRUE(cache.get("K"));
    EXPECT_EQ(*cache.get("K"), 3);
    // 90 + 50 = 140, and dropping X's 40 gives exactly 100, which is allowed, so the newer K
    // stays.
    put("Z", 5, 50); // X leaves
    EXPECT_EQ(*cache.get("K"), 3);
    put("W", 6, 20); // the newer K leaves, its storage taken by W
    EXPECT_FALSE(cache.get("K"));
    EXPECT_EQ(*cache.get("W"), 6);
    EXPECT_EQ(*cache.get("Y"), 4);
    cache.clear();
    EXPECT_FALSE(cache.get("W"));
    put("W", 7, 10);
    EXPECT_EQ(*cache.get("W"), 7);
}
