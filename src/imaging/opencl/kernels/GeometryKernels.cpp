#include "imaging/opencl/kernels/KernelTexts.h"

namespace OpenCL::kernels {

std::vector<BuiltinSource> geometryKernels()
{
    std::vector<BuiltinSource> out;
    return out;
}

} // namespace OpenCL::kernels
