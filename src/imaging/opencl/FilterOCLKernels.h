#pragma once

#include <string>

namespace OpenCL {
class CLStore;
} // namespace OpenCL

namespace ZarnImageProcessing {

// The generated row pass of the sharpen filter's separable mask, written transposed like the Gaussian
// passes; one text per mask width and unroll step.
class FilterOCLKernels
{
public:
    static std::string kernel_function_name(int unroll, int width);
    // unroll must not be 0. The mask is read for unroll < 0 only (weights written into the text).
    static std::string add_filter_kernel(OpenCL::CLStore& store, int unroll, int width, const float* mask);
};

} // namespace ZarnImageProcessing
