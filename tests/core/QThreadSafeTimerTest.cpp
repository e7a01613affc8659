/*
 * Drives QThreadSafeTimer with hand-made timer events, so the tests count ticks instead of waiting
 * for the clock. A receiver connected in SetUp notes the number of the tick on which each timeout
 * came, and the tests compare that list. Only the last test lets a real event loop deliver the
 * ticks.
 */
#include "core/QThreadSafeTimer.h"

#include "core/WidgetApplication.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

class QThreadSafeTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timer needs the application's event dispatcher when it is made.
        ASSERT_NE(widgetApplication(), nullptr);
        owned = std::make_unique<QThreadSafeTimer>();
        QObject::connect(owned.get(), &QThreadSafeTimer::timeout, [this] { fired.push_back(ticks); });
    }

    // Delivers one tick of the internal timer, without waiting for the clock.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            // Counted before the event goes out: sendEvent runs the handler at once, so a timeout
            // on the first tick is noted as 1.
            ++ticks;
            QTimerEvent event(timer().timerId());
            QCoreApplication::sendEvent(&timer(), &event);
        }
    }

    // Held by pointer because the fixture's members are built before SetUp asks for the
    // application.
    std::unique_ptr<QThreadSafeTimer> owned;
    QThreadSafeTimer& timer() { return *owned; }
    int ticks = 0;
    std::vector<int> fired;
};

TEST_F(QThreadSafeTimerTest, StartsIdle)
{
    EXPECT_NE(timer().timerId(), 0);
    EXPECT_EQ(timer().interval(), -1);
    EXPECT_FALSE(timer().isActive());
    EXPECT_FALSE(timer().isSingleShot());
    tick(5);
    EXPECT_TRUE(fired.empty());
}

TEST_F(QThreadSafeTimerTest, SingleShotFiresOnceOnTheThirdTickFor50ms)
{
    timer().setSingleShot(true);
    timer().start(50);
    EXPECT_TRUE(timer().isActive());
    tick(10);
    EXPECT_EQ(fired, std::vector<int>{3});
    EXPECT_FALSE(timer().isActive());
    EXPECT_EQ(timer().interval(), 50);
}

TEST_F(QThreadSafeTimerTest, RepeatingTimerFiresEveryThirdTickFor45ms)
{
    timer().start(45);
    tick(9);
    // Each round counts whole ticks afresh. If the time left over were carried on, 45, 90 and 135
    // ms would fire on ticks 3, 5 and 7.
    EXPECT_EQ(fired, (std::vector<int>{3, 6, 9}));
    EXPECT_TRUE(timer().isActive());
    timer().stop();
    tick(6);
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_FALSE(timer().isActive());
}

TEST_F(QThreadSafeTimerTest, EdgesOfTheTickAndRestartWithoutArgument)
{
    struct Case
    {
        int milliseconds;
        int firstTick;
    };
    // A tick stands for 20 ms and a part of one counts as whole: 40 ms takes 2 ticks, 41 ms takes
    // 3. Zero still waits for the next tick.
    for (auto const& c : {Case{0, 1}, Case{20, 1}, Case{21, 2}, Case{40, 2}, Case{41, 3}}) {
        fired.clear();
        ticks = 0;
        timer().setSingleShot(true);
        timer().start(c.milliseconds);
        tick(4);
        EXPECT_EQ(fired, std::vector<int>{c.firstTick}) << c.milliseconds << " ms";
    }
    // start() re-arms with the last interval.
    fired.clear();
    ticks = 0;
    timer().setInterval(60);
    timer().start();
    tick(4);
    EXPECT_EQ(fired, std::vector<int>{3});
}

TEST_F(QThreadSafeTimerTest, ReceiverMayRestartTheTimerFromTimeout)
{
    timer().setSingleShot(true);
    int restarts = 0;
    QObject::connect(&timer(), &QThreadSafeTimer::timeout, [&] {
        // The first two timeouts start the timer again and the third does not, so ticks 4 to 6
        // stay silent. Ending a single shot must not undo a start made from within its own
        // timeout.
        if (++restarts < 3)
            timer().start(20);
    });
    timer().start(20);
    tick(6);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
}

TEST_F(QThreadSafeTimerTest, ChangesFromAnotherThreadReachTheOwnersTicks)
{
    timer().setSingleShot(true);
    // Joined at once, so the start is complete before this thread reads the state or sends a tick.
    std::thread([this] { timer().start(40); }).join();
    EXPECT_TRUE(timer().isActive());
    tick(3);
    EXPECT_EQ(fired, std::vector<int>{2});
}

TEST_F(QThreadSafeTimerTest, FiresFromTheEventLoop)
{
    QEventLoop loop;
    QObject::connect(&timer(), &QThreadSafeTimer::timeout, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        loop.quit();
    });
    // Ends the loop after five seconds if the timer never fires; without it a failure would hang
    // the run.
    guard.start(5000);
    timer().setSingleShot(true);
    timer().start(30);
    loop.exec();
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(timer().isActive());
}

} // namespace
