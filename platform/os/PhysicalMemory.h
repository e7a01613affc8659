#pragma once

#include <cstdint>

namespace zarn::os {

// Installed physical memory in bytes, from the system's page count and page size; 0 when the system
// does not tell.
std::uint64_t physicalMemorySize();

} // namespace zarn::os
