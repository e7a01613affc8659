#include "support/NoRoomForThreads.h"
#include "support/QuietFork.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellix::test {

bool holdAddressSpace(std::size_t margin)
{
    // New threads ask for a stack larger than the margin, which no stack the C library keeps from
    // threads that ended can serve.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, margin + (std::size_t(64) << 20));
    int const defaulted = pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
    if (defaulted != 0)
        return false;
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit const limit{pages * std::size_t(::sysconf(_SC_PAGESIZE)) + margin, RLIM_INFINITY};
    return pages != 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}

int runWithoutRoomForThreads(std::function<int()> const& body, std::size_t margin,
                             std::chrono::seconds deadline)
{
    pid_t const child = quietFork();
    if (child < 0)
        return -1;
    if (child == 0) {
        int code = 77;
        // Nothing may reach the test runner in the child: it would go on running the tests there.
        try {
            if (holdAddressSpace(margin))
                code = body();
        } catch (std::exception const& e) {
            std::fprintf(stderr, "runWithoutRoomForThreads: %s\n", e.what());
            code = 99;
        } catch (...) {
            code = 99;
        }
        std::fflush(stderr);
        ::_exit(code);
    }
    // A body that hangs fails its test rather than running into the suite's limit.
    auto const end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return kStillRunning;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace pellix::test
