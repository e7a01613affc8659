#include "core/PointerSlots.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item
{
    int value = 0;
};

// Slots come in the order pointers are first given and stay theirs as the table grows past its starting
// size, with equal pointers, nulls and pointers never given answered for on the way.
TEST(PointerSlotsTest, EachPointerKeepsTheSlotItWasFirstGivenAsTheTableGrows)
{
    struct Case
    {
        char const* name;
        std::size_t expected;
        std::size_t items;
    };
    for (Case const& c : {Case{"no size expected", 0, 5000}, Case{"the size expected", 5000, 5000},
                          Case{"fewer expected than given", 3, 70}, Case{"one", 1, 1}}) {
        SCOPED_TRACE(c.name);
        std::vector<Item> items(c.items);
        std::vector<Item> others(c.items);
        PointerSlots<Item> seen(c.expected);
        EXPECT_EQ(seen.find(&items.front()), -1);
        for (std::size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(seen.insert(&items[i]), int(i));
            // Given again, a pointer keeps its slot and the count stays.
            ASSERT_EQ(seen.insert(&items[i / 2]), int(i / 2));
            ASSERT_EQ(seen.size(), i + 1);
        }
        EXPECT_EQ(seen.insert(nullptr), -1);
        EXPECT_EQ(seen.find(nullptr), -1);
        EXPECT_FALSE(seen.contains(nullptr));
        EXPECT_EQ(seen.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(seen.find(&items[i]), int(i));
            ASSERT_TRUE(seen.contains(&items[i]));
            ASSERT_FALSE(seen.contains(&others[i]));
        }
    }
}

} // namespace
