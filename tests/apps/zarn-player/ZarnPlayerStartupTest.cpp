/*
 * Runs playerOpenFileLimit over pairs of current and hard limits, unlimited ones included.
 */
#include "apps/zarn-player/ZarnPlayerStartup.h"

#include <gtest/gtest.h>

TEST(ZarnPlayerStartupTest, TheOpenFileLimitIsRaisedTo10240AndNeverLowered)
{
    struct Case
    {
        rlim_t current;
        rlim_t hard;
        rlim_t expected;
    };
    // A hard limit below 10240 caps the result, so 1024 of 4096 gives 4096; a current 65536 stays.
    Case const cases[] = {
        {1024, 524288, 10240},
        {1024, RLIM_INFINITY, 10240},
        {1024, 4096, 4096},
        {65536, 524288, 65536},
        {10240, 10240, 10240},
        {RLIM_INFINITY, RLIM_INFINITY, RLIM_INFINITY},
    };
    for (Case const& c : cases)
        EXPECT_EQ(playerOpenFileLimit(c.current, c.hard), c.expected) << c.current << " of " << c.hard;
}
