// The CPUs this process may run on: its affinity mask, lowered by a cgroup CPU quota where one is set.
// At least 1. Worker pools size themselves from it rather than from the machine's core count, which a
// container or a taskset may not grant. Header-only, so our stand-alone K7Q library can use it too.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace zarn::os {

// "max 100000" or "<quota> <period>" in the cgroup v2 file; 0 when there is no limit.
inline unsigned cgroupCpuLimit()
{
    std::ifstream file("/sys/fs/cgroup/cpu.max");
    std::string quota;
    double period = 0;
    if (!(file >> quota >> period) || quota == "max" || period <= 0)
        return 0;
    const double q = std::atof(quota.c_str());
    return q > 0 ? unsigned(std::max(1.0, std::ceil(q / period))) : 0;
}

inline unsigned usableCpuCount()
{
    unsigned count = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        count = unsigned(std::max(1, CPU_COUNT(&set)));
    if (const unsigned limit = cgroupCpuLimit())
        count = std::min(count, limit);
    return count;
}

// The OpenCL CPU driver sizes its pool once, from the machine's cores unless told, when the first library
// that uses OpenCL starts it (the raw-clip library may come first): a program tells it the CPUs given at
// the start of main, before any thread runs. A count the user set stands.
inline void sizeOpenClCpuDriverToUsableCpus()
{
    ::setenv("POCL_MAX_PTHREAD_COUNT", std::to_string(usableCpuCount()).c_str(), 0);
}

} // namespace zarn::os
