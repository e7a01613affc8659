#pragma once

#include "imaging/opencl/BuiltinSources.h"

#include <vector>

namespace OpenCL {

class CLStore;

namespace kernels {

// The built-in kernels of the tiled filters, the film grain and the overlay blits, one source per kernel.
const std::vector<BuiltinSource>& filterKernels();

// Adds each of them that the store lacks (a ".cl" file of the same name loaded earlier wins).
void ensureFilterKernels(CLStore& store);

} // namespace kernels
} // namespace OpenCL
