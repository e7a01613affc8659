/*
 * Passes on the byte count the platform layer reports, unchanged.
 */
#include "core/SystemMemory.h"

#include "platform/os/PhysicalMemory.h"

std::uint64_t getMaximumRam()
{
    return zarn::os::physicalMemorySize();
}
