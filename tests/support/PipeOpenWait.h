// For cases whose read is made to hang on a pipe that has no writer (a dead volume): whether a thread of a
// process is blocked in the open of such a pipe, which is the state those cases wait for before they go on.
#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

namespace pellix::test {

// How many threads of the process (`pid` 0: this one) sleep in a pipe's open. The kernel names where a
// thread sleeps; a pipe's open waits for its other end in "wait_for_partner".
inline int threadsWaitingToOpenAPipe(long pid = 0)
{
    std::string const tasksDir =
        (pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(pid)) + "/task";
    DIR* tasks = opendir(tasksDir.c_str());
    if (!tasks)
        return 0;
    int found = 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string where;
        std::ifstream(tasksDir + "/" + entry->d_name + "/wchan") >> where;
        if (where == "wait_for_partner")
            ++found;
    }
    closedir(tasks);
    return found;
}

inline bool aThreadWaitsToOpenAPipe(long pid = 0)
{
    return threadsWaitingToOpenAPipe(pid) > 0;
}

} // namespace pellix::test
