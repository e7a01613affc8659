/*
 * Checks how an operation's state changes reach signal slots and waiting threads. Queueing alters
 * the state silently, while abort and finish report it and wake waiters. Destruction also wakes
 * waiters but sends no signal. The threaded tests join their waiter before they read its result.
 */
#include "imaging/core/AsyncOperation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

TEST(AsyncOperation, ReportsNothingUntilItsFirstChange)
{
    AsyncOperation operation;
    int reports = 0;
    operation.stateChanged.connect([&](AsyncOperation::State) { ++reports; });
    operation.aborted.connect([&] { ++reports; });
    EXPECT_EQ(operation.currentState(), AsyncOperation::NotStarted);
    operation.setQueued();
    EXPECT_EQ(operation.currentState(), AsyncOperation::InProgress);
    EXPECT_EQ(reports, 0) << "being queued is not reported";
}

TEST(AsyncOperation, AbortEmitsAbortedThenTheStateWithoutHoldingTheLock)
{
    AsyncOperation operation;
    std::vector<std::string> events;
    operation.aborted.connect([&] {
        // Slots may call back into the operation: the mutex is not held.
        events.push_back(std::string("aborted in ") + AsyncOperation::stateName(operation.currentState()));
    });
    operation.stateChanged.connect([&](AsyncOperation::State s) {
        events.push_back(std::string("state ") + std::to_string(int(s)) + " now " +
                         AsyncOperation::stateName(operation.currentState()));
    });
    operation.abort();
    // The aborted slots run while the old state is still in place; the state changes after them,
    // and stateChanged then sees the new one.
    EXPECT_EQ(events, (std::vector<std::string>{"aborted in NotStarted", "state 3 now Aborted"}));

    // An abort after the end reports Aborted again.
    events.clear();
    operation.finish(AsyncOperation::Finished);
    operation.abort();
    // The finish and the second aborted signal add events too, so just the last one is compared.
    EXPECT_EQ(events.back(), "state 3 now Aborted");
    EXPECT_STREQ(AsyncOperation::stateName(static_cast<AsyncOperation::State>(7)), "UnknownState");
}

TEST(AsyncOperation, WaitersWakeOnEveryReportedChange)
{
    auto operation = std::make_unique<AsyncOperation>();
    operation->setQueued();
    std::atomic<int> ended{-1};
    // The thread may begin waiting before or after finish; waitForEnd has to return Finished in
    // both cases.
    std::thread waiter([&] { ended = operation->waitForEnd(); });
    operation->finish(AsyncOperation::Finished);
    waiter.join();
    EXPECT_EQ(ended.load(), AsyncOperation::Finished);
    // The state is no longer InProgress, so this returns at once instead of blocking.
    EXPECT_EQ(operation->waitForChange(AsyncOperation::InProgress), AsyncOperation::Finished);
}

TEST(AsyncOperation, DestroyingWakesWaitersWithDestroyedAndEmitsNothing)
{
    auto operation = std::make_unique<AsyncOperation>();
    int reports = 0;
    operation->stateChanged.connect([&](AsyncOperation::State) { ++reports; });
    operation->setQueued();
    std::atomic<int> seen{-1};
    std::thread waiter([&] { seen = operation->waitForChange(AsyncOperation::InProgress); });
    // Without this loop the operation could be destroyed before the thread has entered its wait,
    // and the thread would then call into a dead object.
    while (operation->waiterCount() == 0)
        std::this_thread::yield();
    // The destructor lets the waiter leave before the mutex and condition variable go.
    operation.reset();
    waiter.join();
    EXPECT_EQ(seen.load(), AsyncOperation::Destroyed);
    EXPECT_EQ(reports, 0);
}
