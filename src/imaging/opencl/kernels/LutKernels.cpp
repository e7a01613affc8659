#include "imaging/opencl/kernels/KernelTexts.h"

namespace OpenCL::kernels {

std::vector<BuiltinSource> lutKernels()
{
    std::vector<BuiltinSource> out;
    return out;
}

} // namespace OpenCL::kernels
