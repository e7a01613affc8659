/*
 * Builds the OpenCL source of a one-direction filter kernel for a given width and unroll mode, and
 * keeps it in a CLStore under a name made from those two values.
 */
#include "imaging/opencl/FilterOCLKernels.h"

#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/TapSumText.h"

#include <sstream>

namespace ZarnImageProcessing {

// Width 9 gives filter_kernel_float_w9 for unroll 0, with _unroll4 added for 4 and _fullUnroll for
// any negative value.
std::string FilterOCLKernels::kernel_function_name(int unroll, int width)
{
    std::ostringstream out;
    out << "filter_kernel_float_w" << width;
    if (unroll < 0)
        out << "_fullUnroll";
    else if (unroll > 0)
        out << "_unroll" << unroll;
    return out.str();
}

std::string FilterOCLKernels::add_filter_kernel(OpenCL::CLStore& store, int unroll, int width,
                                                const float* mask)
{
    const std::string name = kernel_function_name(unroll, width);
    if (!store.get(name).empty())
        return name;
    // Integer division gives the taps on either side of the centre: 4 for width 9.
    const int h = width / 2;
    std::ostringstream text;
    TapSumText::appendHead(text, name,
                           "    __read_only image2d_t srcImage, \n    __write_only image2d_t dstImage, \n",
                           unroll, "");
    if (unroll >= 0)
        TapSumText::appendLocalMaskCopy(text, h, true);
    TapSumText::appendRangeTest(text, false);
    TapSumText::Sum sum;
    sum.unroll = unroll;
    sum.halfWidth = h;
    sum.weights = mask;
    sum.fullUnrollIndent = "                  ";
    TapSumText::appendSum(text, sum);
    TapSumText::appendTransposedWrite(text, "result");
    store.add(name, text.str(), true);
    return name;
}

} // namespace ZarnImageProcessing
