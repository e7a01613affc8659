#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// What the OpenCL stereo compositors share: taking the two eyes (left first), the kernel for the left eye's
// pixel type, the result buffer and the one launch over the eye's pixels.
struct OCLStereoCompositing
{
    enum class Extra
    {
        None,     // arguments 0 to 4 only
        EyeOrder, // argument 5: the eye-order value
        Range     // arguments 5 and 6: the lower and upper bound of computed samples
    };
    enum class Size
    {
        Same,
        DoubleWidth,
        DoubleHeight
    };
    struct Recipe
    {
        const char* kernelBase;
        const char* resultName;
        Extra extra = Extra::None;
        Size size = Size::Same;
        int eyeOrder = 0;
    };

    // False for a refusal (written to the standard error stream or logged); true with no result when the
    // result buffer or the kernel cannot be had, or an argument is refused.
    static bool compose(OpenCLComponent& component, const Recipe& recipe);
    // "_BGR8", "_BGRA8", "_RGB16" or "_half"; null for any other pixel type.
    static const char* kernelSuffix(PixelType type);
};

} // namespace ZarnImageProcessing
