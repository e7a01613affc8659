#pragma once

#include "imaging/metal/Context.h"

#include <vector>

namespace Metal {

// The machine's OpenCL devices as the OpenCL module lists them; empty in a build without OpenCL.
std::vector<OpenCLDeviceRecord> defaultOpenCLDeviceList();

} // namespace Metal
