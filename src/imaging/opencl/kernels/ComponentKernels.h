#pragma once

#include "imaging/opencl/BuiltinSources.h"

#include <vector>

namespace OpenCL {

class CLStore;

// The built-in kernels of the OpenCL components (one source per kernel name, each kernel's name equals
// its source's), plain text.
const std::vector<BuiltinSource>& componentKernelSources();

// Adds every component kernel the store lacks; a ".cl" file of the same name loaded earlier wins.
void registerComponentKernels(CLStore& store);

} // namespace OpenCL
