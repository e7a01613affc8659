/*
 * Checks the functions that the protocol code calls in its host: locks, logging and random
 * numbers, and then how reported values are stored. Log lines are caught in a sink added to the
 * shared logger, while values are read straight from the connection after a report has been fed
 * in.
 */
#include "CameraHost.h"
#include "camera/protocol/host/mvn_hooks.h"
#include "support/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <climits>
#include <future>
#include <set>
#include <thread>

namespace {

bool lockFreeElsewhere(int id)
{
    // The locks are recursive, so the owning thread could take one again even if an unlock had
    // been missed. The probe therefore runs on a thread of its own.
    return std::async(std::launch::async, [id] {
               // A timed wait is not offered by the hooks; a second recursive lock of another thread
               // would block, so the probe only locks when nothing holds the lock.
               mvn_mutex_lock(id);
               mvn_mutex_unlock(id);
               return true;
           })
        .wait_for(std::chrono::seconds(2)) == std::future_status::ready;
}

TEST(MvnHooks, LocksAreRecursiveAndOnlyTwo)
{
    mvn_mutex_lock(2); // no such lock: returns at once
    mvn_mutex_unlock(2);
    mvn_mutex_lock(0);
    mvn_mutex_lock(0);
    mvn_mutex_unlock(0);
    mvn_mutex_unlock(0);
    EXPECT_TRUE(lockFreeElsewhere(0));
    EXPECT_TRUE(lockFreeElsewhere(1));
}

TEST(MvnHooks, LogLevelsAndOnePacketOneErrorLine)
{
    auto sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    mvn_log(2, nullptr, "detail line\n");
    mvn_log(0, nullptr, "broken\n");
    mvn_log(1, nullptr, "odd\n");
    EXPECT_FALSE(sink->contains("detail line"));
    EXPECT_TRUE(sink->contains("MVN Error: broken"));
    EXPECT_TRUE(sink->contains("MVN Warning: odd"));

    CameraHost host(true);
    size_t const before = sink->lines.size();
    // The dollar in the name is the fault. The rest of the packet arrives in a second feed, and
    // those bytes must not log the error again.
    host.feed("#$CAM:C:I$SO:" + std::string(200, '1') + ":\n");
    host.feed(std::string(100, '2') + "\n");
    size_t errors = 0;
    // Lines from before the feed are skipped, since the same sink also holds the messages logged
    // above.
    for (size_t i = before; i < sink->lines.size(); ++i)
        errors += sink->lines[i].second.find("MVN parser error: -12") != std::string::npos;
    EXPECT_EQ(errors, 1u);
}

TEST(MvnHooks, RandomNumbersFromSeveralThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> outOfRange{0};
    std::mutex mutex;
    std::set<int> seen;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                int v = mvn_rand();
                if (v < 0)
                    ++outOfRange;
                std::lock_guard<std::mutex> guard(mutex);
                seen.insert(v);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(outOfRange, 0);
    // Four threads draw 1000 numbers each, so more than 3990 distinct values allows at most 9
    // repeats among 4000.
    EXPECT_GT(seen.size(), 3990u);
    EXPECT_EQ(key_action_to_string(17), "17");
    EXPECT_EQ(key_action_to_string(-4), "-4");
}

TEST(MvnHooks, CameraValuesAreBoundedAndSaturate)
{
    CameraHost host(true);
    // 99999999999 does not fit in 32 bits and must stop at the limit instead of wrapping to an
    // unrelated number.
    host.report("C", "ISO", {"99999999999"});
    EXPECT_EQ(host.connection->param[11].value.number, INT_MAX);
    host.report("C", "ISO", {"-99999999999"});
    EXPECT_EQ(host.connection->param[11].value.number, INT_MIN);
    host.report("C", "CAMINFO", {std::string(80, 'p'), std::string(80, 'n'), "K7", "0", "1", "1"});
    // Both texts arrive with 80 characters and are cut to 11 and 49.
    EXPECT_EQ(std::string(host.connection->camera_info.pin).size(), 11u);
    EXPECT_EQ(std::string(host.connection->camera_info.name).size(), 49u);
    const uint32_t psver = 23;
    host.report("C", "MVNPSVER", {"99999999999"});
    // This entry saturates at the unsigned limit, so the stored number is cast before it is
    // compared.
    EXPECT_EQ(uint32_t(host.connection->param[psver].value.number), UINT32_MAX);
}

} // namespace
