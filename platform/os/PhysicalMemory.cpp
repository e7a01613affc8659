/*
 * Asks sysconf for two figures and multiplies them.
 */
#include "platform/os/PhysicalMemory.h"

#include <unistd.h>

namespace zarn::os {

std::uint64_t physicalMemorySize()
{
    long const pages = sysconf(_SC_PHYS_PAGES);
    long const pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened first, so the product cannot overflow a 32-bit long.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

} // namespace zarn::os
