/*
 * Compares getMaximumRam() with the MemTotal entry of /proc/meminfo, which is in KiB and so is
 * multiplied by 1024 to give bytes.
 */
#include "core/SystemMemory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SystemMemoryTest, MatchesTheKernelsMemoryTotal)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    while (meminfo >> key) {
        if (key == "MemTotal:") {
            meminfo >> kib;
            break;
        }
        // Skips the rest of the line, so the next read starts at a key.
        meminfo.ignore(1 << 12, '\n');
    }
    ASSERT_GT(kib, 0u);
    EXPECT_EQ(getMaximumRam(), kib * 1024);
}

} // namespace
