// The action queue: its pick rule, the worker, aborts, and the end of a busy queue.
#include "MetalTestSupport.h"
#include "core/Logger.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace metaltest;
using PickData = Metal::Context::MTLACTIONPickData;
using boost::posix_time::microseconds;
using boost::posix_time::ptime;

Metal::Context::ActionRef action(std::int32_t type)
{
    auto a = boost::shared_ptr<Metal::Context::MTLACTION>(new Metal::Context::MTLACTION());
    a->type = static_cast<Metal::Context::MetalActionType>(type);
    return a;
}

const ptime t0 = boost::posix_time::time_from_string("2026-01-01 10:00:00.000");

TEST(MetalActionPickTest, ALoneUnpreferredActionWaitsFor36Milliseconds)
{
    PickData data;
    data.setupDevice(1, 1, 1);
    PickData::Queues queues(1);
    // The first pick accepts any type.
    queues[0].push_back(action(0));
    ASSERT_TRUE(PickData::PickJob(queues, 1, data, t0));
    EXPECT_EQ(data.lastType, 0);
    // After a 0 only a 2 is preferred: a lone 0 waits until the any-type mark.
    queues[0].push_back(action(0));
    EXPECT_FALSE(PickData::PickJob(queues, 1, data, t0 + microseconds(35999)));
    EXPECT_EQ(queues[0].size(), 1u);
    EXPECT_TRUE(PickData::PickJob(queues, 1, data, t0 + microseconds(36000)));
    EXPECT_TRUE(queues[0].empty());
    // A preferred type is taken at once.
    queues[0].push_back(action(2));
    EXPECT_TRUE(PickData::PickJob(queues, 1, data, t0 + microseconds(36001)));
    EXPECT_EQ(data.lastType, 2);
}

TEST(MetalActionPickTest, TheFirstCountWidensThePreference)
{
    for (std::uint64_t first : {1u, 2u}) {
        SCOPED_TRACE(first);
        PickData data;
        data.setupDevice(first, 1, 2);
        data.lastType = 1;
        data.lastPickTime = t0;
        PickData::Queues queues(2);
        queues[0].push_back(action(0));
        queues[1].push_back(action(2));
        // Two lists: every front is acceptable, the preferred one wins.
        const Metal::Context::ActionRef picked = PickData::PickJob(queues, 2, data, t0 + microseconds(10));
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->type, first >= 2 ? 2 : 0);
    }
}

struct ContextWithOperation : ::testing::Test
{
    EnabledContext e;
    boost::shared_ptr<AsyncOperation> operation = boost::shared_ptr<AsyncOperation>(new AsyncOperation());
    std::vector<int> states; // written on the emitting thread; read only after that thread is done
    std::atomic<int> aborts{0};
    void SetUp() override
    {
        ASSERT_TRUE(e.enabled);
        operation->stateChanged.connect([this](AsyncOperation::State s) { states.push_back(s); });
        operation->aborted.connect([this] { ++aborts; });
    }
};

TEST_F(ContextWithOperation, AnActionRunsOnTheWorkerAndFinishesItsOperation)
{
    operation->setQueued();
    // The state signal comes after the state is set, so the test waits for the signal itself.
    std::promise<std::thread::id> signalled;
    operation->stateChanged.connect([&](AsyncOperation::State s) {
        if (s == AsyncOperation::Finished)
            signalled.set_value(std::this_thread::get_id());
    });
    std::atomic<bool> ran{false};
    e.metal.enqueueAction(
        Metal::Context::ActionType1, [&] { ran = true; }, operation, 0);
    std::future<std::thread::id> worker = signalled.get_future();
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_NE(worker.get(), std::this_thread::get_id());
    EXPECT_TRUE(ran);
    EXPECT_EQ(operation->currentState(), AsyncOperation::Finished);
}

TEST_F(ContextWithOperation, NoStreamAbortsAtOnceAndAnOperationNoLongerRunningIsSkipped)
{
    operation->setQueued();
    e.metal.enqueueAction(
        Metal::Context::ActionType0, [] {}, operation, -1);
    EXPECT_EQ(operation->currentState(), AsyncOperation::Aborted);
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(states, std::vector<int>{AsyncOperation::Aborted});

    // Not in progress: the function is not called and the state stays.
    auto idle = boost::shared_ptr<AsyncOperation>(new AsyncOperation());
    bool called = false;
    auto a = action(0);
    a->function = [&] { called = true; };
    a->operation = idle;
    e.metal.processAction(a, 0);
    EXPECT_FALSE(called);
    EXPECT_EQ(idle->currentState(), AsyncOperation::NotStarted);
}

TEST_F(ContextWithOperation, ReleasingTheContextAbortsWhatIsStillQueuedAndWaitsForTheBusyAction)
{
    std::atomic<bool> busy{false}, go{false};
    auto first = boost::shared_ptr<AsyncOperation>(new AsyncOperation());
    first->setQueued();
    operation->setQueued();
    // The first action holds the only worker until the test lets it go, so the second stays queued.
    e.metal.enqueueAction(
        Metal::Context::ActionType1,
        [&] {
            busy = true;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        first, 0);
    while (!busy)
        std::this_thread::yield();
    e.metal.enqueueAction(
        Metal::Context::ActionType1, [] {}, operation, 0);
    auto released = std::async(std::launch::async, [&] { e.metal.disable(); });
    // The queued action is aborted while the busy one still runs; the release then waits for it.
    EXPECT_EQ(operation->waitForEnd(), AsyncOperation::Aborted);
    EXPECT_EQ(released.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    go = true;
    released.get();
    EXPECT_EQ(first->currentState(), AsyncOperation::Finished);
    EXPECT_EQ(aborts, 1);
}

} // namespace
