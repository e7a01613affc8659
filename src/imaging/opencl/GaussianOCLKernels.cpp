/*
 * Chooses the kernel for one Gaussian pass and generates its source when no built-in one fits.
 * kernel_name is the entry point: it returns a fixed name or calls add_gaussianBlur_kernel, which
 * uses kernel_function_name as the store key and assembles the text from TapSumText pieces.
 */
#include "imaging/opencl/GaussianOCLKernels.h"

#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/TapSumText.h"

#include <algorithm>
#include <sstream>

namespace ZarnImageProcessing {

std::string GaussianOCLKernels::kernel_function_name(int unroll, int taps, float sigma)
{
    std::ostringstream out;
    // Eleven taps with unroll 4 give "gaussianBlur_Blur_kernel_float_w11_unroll4". Sigma is absent
    // there because the weights arrive at run time, so one text serves every sigma.
    out << "gaussianBlur_Blur_kernel_float_w" << taps;
    if (unroll < 0)
        out << "_s" << TapSumText::floatText(sigma) << "_fullUnroll";
    else if (unroll > 0)
        out << "_unroll" << unroll;
    std::string name = out.str();
    // A dot from the sigma text is not allowed in an OpenCL C function name.
    std::replace(name.begin(), name.end(), '.', 'x');
    return name;
}

std::string GaussianOCLKernels::add_gaussianBlur_kernel(OpenCL::CLStore& store, int unroll, int taps,
                                                        float sigma, const float* weights)
{
    const std::string name = kernel_function_name(unroll, taps, sigma);
    // The name must tell apart all texts that differ, since a stored text is reused without
    // comparison.
    if (!store.get(name).empty())
        return name;
    const int h = taps / 2;
    std::ostringstream text;
    TapSumText::appendHead(text, name,
                           "    __read_only image2d_t srcImage, \n    __write_only image2d_t dstImage, \n",
                           unroll, "");
    // Before the range test, so that every work item of a group reaches the barrier.
    if (unroll >= 0)
        TapSumText::appendLocalMaskCopy(text, h, false);
    TapSumText::appendRangeTest(text, true);
    TapSumText::Sum sum;
    sum.unroll = unroll;
    sum.halfWidth = h;
    sum.weights = weights;
    TapSumText::appendSum(text, sum);
    TapSumText::appendTransposedWrite(text, "result");
    store.add(name, text.str(), true);
    return name;
}

std::string GaussianOCLKernels::kernel_name(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                            const float* weights)
{
    // Tested before the switch, so that a full unroll is generated for 3 to 9 taps too.
    if (unroll < 0)
        return add_gaussianBlur_kernel(store, unroll, taps, sigma, weights);
    switch (taps) {
    case 3:
        return "gaussianBlur_3x3Blur_kernel_float";
    case 5:
        return "gaussianBlur_5x5Blur_kernel_float";
    case 7:
        return "gaussianBlur_7x7Blur_kernel_float";
    case 9:
        return "gaussianBlur_9x9Blur_kernel_float";
    default:
        break;
    }
    if (unroll != 0)
        return add_gaussianBlur_kernel(store, unroll, taps, sigma, weights);
    return "gaussianBlur_NxNBlur_kernel_float";
}

} // namespace ZarnImageProcessing
