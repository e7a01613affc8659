#include "core/ShutDownStep.h"

#include "CapturedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// A step of the shut-down that takes over half a second is logged with its name and time; quicker ones
// are not, so the log of a slow exit names what held it.
TEST(ShutDownStepTest, OnlyStepsOverHalfASecondAreLoggedWithTheirTime)
{
    CapturedLog const log;
    ShutDownStep::run("quick step", [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    ShutDownStep::run("slow step", [] { std::this_thread::sleep_for(std::chrono::milliseconds(650)); });
    EXPECT_FALSE(log.contains("quick step")) << log.text();
    EXPECT_EQ(log.count("Shut-down: slow step took 0."), 1) << log.text();
}
