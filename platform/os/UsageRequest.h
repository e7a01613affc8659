#pragma once

#include <cstring>

namespace zarn::os {

// Whether the command line asks for the usage ("--help" or "-h" before any "--"): such a run prints it on
// standard output and ends with 0 before it makes, opens or writes anything.
inline bool asksForUsage(int argc, char** argv)
{
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

} // namespace zarn::os
