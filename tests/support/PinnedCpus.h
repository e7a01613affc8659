// For cases that check what a pool takes from the CPUs a process is given: pins the calling process to the
// first few CPUs it may use (as "taskset" does), and lists the threads it has with their names and nice
// values.
#pragma once

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace pellix::test {

// The CPUs this process may use.
inline int processCpuCount()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

// False when the process may not use as many CPUs.
inline bool pinToFirstCpus(int count)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) < count)
        return false;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    return sched_setaffinity(0, sizeof(pinned), &pinned) == 0;
}

// The first `count` CPUs this process may use as taskset's list ("0,1"); fewer where it has fewer.
inline std::string firstCpuList(int count)
{
    cpu_set_t own;
    CPU_ZERO(&own);
    std::string list;
    if (sched_getaffinity(0, sizeof(own), &own) != 0)
        return list;
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &own)) {
            if (taken++ > 0)
                list += ',';
            list += std::to_string(cpu);
        }
    return list;
}

inline int processThreadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

struct ProcessThread
{
    int id = 0;
    std::string name;
    int nice = 0;
};

inline std::vector<ProcessThread> processThreads()
{
    std::vector<ProcessThread> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return threads;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        ProcessThread thread;
        thread.id = std::atoi(entry->d_name);
        std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm") >> thread.name;
        errno = 0;
        thread.nice = getpriority(PRIO_PROCESS, id_t(thread.id));
        if (errno == 0)
            threads.push_back(thread);
    }
    closedir(tasks);
    return threads;
}

} // namespace pellix::test
