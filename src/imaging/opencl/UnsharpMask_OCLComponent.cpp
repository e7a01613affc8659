/*
 * Sharpens an image on the device with a row blur followed by a column pass that blurs and blends
 * in one step. The constructor puts the filter and output kernels into the context's store, setup
 * keeps the three settings, and processOpenCL turns them into a job for the shared tiled-filter
 * code. The settings are read when processOpenCL runs, so they must be in place before it.
 */
#include "imaging/opencl/UnsharpMask_OCLComponent.h"

#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/TapSumText.h"
#include "imaging/opencl/TiledFilterPasses.h"
#include "imaging/opencl/kernels/FilterKernels.h"
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include <sstream>

namespace ZarnImageProcessing {

UnsharpMask_OCLComponent::UnsharpMask_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    // The naming function generates a column pass for 4; for 0 it would return the built-in name.
    kernelUnroll = 4;
    if (openclContext && openclContext->store()) {
        OpenCL::kernels::ensureFilterKernels(*openclContext->store());
        OpenCL::kernels::ensureOutputStageKernels(*openclContext->store());
    }
}

void UnsharpMask_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, float amountValue,
                                     float radiusValue, float thresholdValue)
{
    amount = amountValue;
    radius = radiusValue;
    threshold = thresholdValue;
    OpenCLComponent::setup(copyResultsToHost, pixelType);
}

std::string UnsharpMask_OCLComponent::details()
{
    std::ostringstream out;
    out << amount << "," << radius << "," << threshold;
    return out.str();
}

std::string UnsharpMask_OCLComponent::UnsharpMask_kernel_name(OpenCL::CLStore& store, int unroll, int taps,
                                                              float sigma, const float* weights)
{
    if (unroll == 0)
        return "unsharpMask_BlurAndBlendY_kernel_float";
    // A sample moves only where it differs from its blur by more than the threshold. With sample
    // 100, blur 90, amount 0.5 and threshold 5, delta is 10 and the result 105; with threshold 10
    // the sample stays 100, as isgreater is strict.
    return TapSumText::addBlendPass(
        store, TapSumText::passName("unsharpMask_blurAndBlendY_kernel_float_w", unroll, taps, sigma),
        {.unroll = unroll,
         .taps = taps,
         .weights = weights,
         .tail = ", \n    __private const float amount, \n    __private const float threshold, \n"
                 "    __private const float pixelMinValue, \n    __private const float pixelMaxValue",
         .body =
             "       float4 result = read_imagef(srcImage, sampler, (int2) (y+get_global_offset(0), x)); \n"
             "       float4 delta = result - wsum; \n"
             "       result = select(result, clamp(mad(delta, amount, result), pixelMinValue, "
             "pixelMaxValue), \n"
             "                       isgreater(fabs(delta), threshold)); \n"});
}

bool UnsharpMask_OCLComponent::processOpenCL()
{
    TiledFilterJob job;
    const boost::shared_ptr<CLMemImageParameter> input = TiledFilterPasses::tiledInput(*this, job.type);
    if (!input)
        return false;
    const TiledPixelType& type = job.type;
    job.colorConversion = colorConversion;
    job.outputName = "UnsharpMask Result Image";
    job.columnPassName = UnsharpMask_kernel_name;
    job.columnTakesWeights = kernelUnroll >= 0;
    // Listed in the order in which the kernel tail declares them. The amount is a percentage, so
    // 50 becomes 0.5; the threshold is on a 0 to 255 scale, so 10 becomes 2570 where pixelMaxValue
    // is 65535.
    job.run.columnValues = {amount / 100.0f, threshold / 255.0f * type.pixelMaxValue, type.pixelMinValue,
                            type.pixelMaxValue};
    job.run.rowArgumentsMessage =
        "Error: Failed to set USM gaussianBlur kernel arguments for %s X pass! %d\n";
    job.run.columnArgumentsMessage = "Error: Failed to set USM kernel arguments for %s Y pass! %d\n";
    return TiledFilterPasses::runRadiusFilter(*this, input, radius,
                                              "=== Insufficient memory for USM Effect mask", job);
}

} // namespace ZarnImageProcessing
