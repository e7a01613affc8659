#include "support/QuietFork.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <unistd.h>

namespace pellix::test {
namespace {

// Whether a thread of this process other than the caller is on a CPU or waiting for one.
bool anotherThreadRuns()
{
    DIR* const tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return false;
    std::string const self = std::to_string(::gettid());
    bool runs = false;
    while (dirent const* entry = ::readdir(tasks)) {
        std::string const tid = entry->d_name;
        if (tid == "." || tid == ".." || tid == self)
            continue;
        std::ifstream stat("/proc/self/task/" + tid + "/stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the command name, which may itself hold parentheses.
        std::size_t const end = line.rfind(')');
        if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'R') {
            runs = true;
            break;
        }
    }
    ::closedir(tasks);
    return runs;
}

} // namespace

pid_t quietFork()
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (anotherThreadRuns() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::fflush(nullptr);
    return ::fork();
}

} // namespace pellix::test
