// Runs code where no further thread can start: in a child whose address space is held to what it uses
// plus a small margin, so a new thread's stack no longer fits, as under a tight "ulimit -v".
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace pellix::test {

// The exit code of `body`, run in such a child; -1 when a signal ended it, 77 when the limit could not
// be set, 99 when an exception left the body, kStillRunning when it still ran at `deadline` (it is then
// killed). The sanitizers' allocators map memory of their own as they go: under them the child cannot be
// held this way.
constexpr int kStillRunning = -2;
int runWithoutRoomForThreads(std::function<int()> const& body, std::size_t margin = std::size_t(4) << 20,
                             std::chrono::seconds deadline = std::chrono::seconds(120));

// Inside such a child: holds the address space again, to what it uses now plus `margin`.
bool holdAddressSpace(std::size_t margin);

} // namespace pellix::test
