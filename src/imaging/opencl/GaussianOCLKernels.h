#pragma once

#include <string>

namespace OpenCL {
class CLStore;
} // namespace OpenCL

namespace ZarnImageProcessing {

// One pass of a separable Gaussian blur: along x, written transposed, so that two passes blur both ways
// and bring the image back to its own orientation. Generated texts are added to the store once per name.
class GaussianOCLKernels
{
public:
    // unroll < 0: every weight in the text (the name carries sigma); > 0: weights from a device buffer,
    // that many taps per loop step; 0 adds nothing to the name (the generator does not take it).
    static std::string kernel_function_name(int unroll, int taps, float sigma);
    // The name, after adding the text when the store lacks it; weights are read for unroll < 0 only.
    static std::string add_gaussianBlur_kernel(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                               const float* weights);
    // The kernel to create for a pass: a built-in one for 3, 5, 7 and 9 taps or for unroll 0, else the
    // generated one.
    static std::string kernel_name(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                   const float* weights);
};

} // namespace ZarnImageProcessing
