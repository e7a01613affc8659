// For cases whose read is made to hang on a pipe that has no writer (a dead volume): whether a thread of a
// process is blocked in the open of such a pipe, which is the state those cases wait for before they go on.
#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

namespace pellix::test {

// The kernel names where a thread sleeps; a pipe's open waits for its other end in "wait_for_partner".
// `pid` 0 is this process.
inline bool aThreadWaitsToOpenAPipe(long pid = 0)
{
    std::string const tasksDir =
        (pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(pid)) + "/task";
    DIR* tasks = opendir(tasksDir.c_str());
    if (!tasks)
        return false;
    bool found = false;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string where;
        std::ifstream(tasksDir + "/" + entry->d_name + "/wchan") >> where;
        if (where == "wait_for_partner") {
            found = true;
            break;
        }
    }
    closedir(tasks);
    return found;
}

} // namespace pellix::test
