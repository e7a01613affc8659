#include "core/LazySignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Asks only the first slot; 0 when none is connected.
struct FirstOrZero
{
    typedef int result_type;
    template <typename Iterator> int operator()(Iterator first, Iterator last) const
    {
        return first == last ? 0 : *first;
    }
};

// True unless a slot says false; true when none is connected.
struct AllTrue
{
    typedef bool result_type;
    template <typename Iterator> bool operator()(Iterator first, Iterator last) const
    {
        for (; first != last; ++first)
            if (!*first)
                return false;
        return true;
    }
};

} // namespace

// Before any slot connects a signal answers what an empty one answers, for each kind of combiner, and a
// slot connected later hears it as a made signal's slot does.
TEST(LazySignalTest, AnUnheardSignalAnswersAsAnEmptyOneAndALateSlotHearsIt)
{
    LazySignal<void(int)> plain;
    plain(3);
    EXPECT_TRUE(plain.empty());
    EXPECT_EQ(plain.num_slots(), 0u);
    int heard = 0;
    boost::signals2::connection const connection = plain.connect([&](int value) { heard += value; });
    plain(3);
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(plain.num_slots(), 1u);
    connection.disconnect();
    plain(3);
    EXPECT_EQ(heard, 3) << "a disconnected slot hears nothing";

    LazySignal<int(), FirstOrZero> first;
    EXPECT_EQ(first(), 0);
    first.connect([] { return 7; });
    first.connect([] { return 9; });
    EXPECT_EQ(first(), 7);

    LazySignal<bool(), AllTrue> veto;
    EXPECT_TRUE(veto());
    veto.connect([] { return false; });
    EXPECT_FALSE(veto());

    LazySignal<int()> last;
    EXPECT_FALSE(last().has_value());
    last.connect([] { return 4; });
    EXPECT_EQ(last().value_or(0), 4);
    last.disconnect_all_slots();
    EXPECT_FALSE(last().has_value());
}

// Threads that connect the first slots at once, while others emit, make one signal: each slot then hears
// every emit.
TEST(LazySignalTest, SlotsConnectedOnSeveralThreadsAtOnceAllHear)
{
    for (int round = 0; round < 50; ++round) {
        LazySignal<void()> signal;
        constexpr int Threads = 8;
        std::atomic<int> heard{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < Threads; ++i)
            threads.emplace_back([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                if (i % 2 == 0)
                    signal.connect([&] { ++heard; });
                else
                    signal();
            });
        go.store(true);
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(signal.num_slots(), std::size_t(Threads / 2));
        heard.store(0);
        signal();
        EXPECT_EQ(heard.load(), Threads / 2);
    }
}
