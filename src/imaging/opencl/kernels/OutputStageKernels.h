#pragma once

#include "imaging/opencl/BuiltinSources.h"

#include <string>
#include <vector>

namespace OpenCL {

class CLStore;

namespace kernels {

// The built-in kernels of the output stage: buffer fill, resize scalers, restricted range, rotate,
// saturation and the stereo compositors, one source per kernel name.
const std::vector<BuiltinSource>& outputStageKernels();

// The stereo compositors' kernels (part of the list above).
std::vector<BuiltinSource> stereoKernels();

// Adds each of them that the store lacks (a ".cl" file of the same name loaded earlier wins). Cheap after
// the first call on a store.
void ensureOutputStageKernels(CLStore& store);

} // namespace kernels
} // namespace OpenCL
