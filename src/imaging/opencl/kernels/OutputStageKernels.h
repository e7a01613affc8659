#pragma once

#include "imaging/opencl/BuiltinSources.h"

#include <string>
#include <vector>

namespace OpenCL {

class CLStore;

namespace kernels {

// The built-in kernels of the output stage: buffer fill, resize scalers, restricted range, rotate and
// saturation, one source per kernel name.
const std::vector<BuiltinSource>& outputStageKernels();

// Adds each of them that the store lacks (a ".cl" file of the same name loaded earlier wins). Cheap after
// the first call on a store.
void ensureOutputStageKernels(CLStore& store);

} // namespace kernels
} // namespace OpenCL
