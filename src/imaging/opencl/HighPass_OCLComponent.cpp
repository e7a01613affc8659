/*
 * Sharpens a frame by overlaying it with its high-pass detail, using a Gaussian blur.
 * processOpenCL only describes the job: input, inverted source, column kernel and argument values.
 * TiledFilterPasses::runRadiusFilter does the rest and gets HighPass_kernel_name as a callback,
 * because the tap count and sigma that the name depends on are not known here.
 */
#include "imaging/opencl/HighPass_OCLComponent.h"

#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/TapSumText.h"
#include "imaging/opencl/TiledFilterPasses.h"
#include "imaging/opencl/kernels/FilterKernels.h"

#include <sstream>

namespace ZarnImageProcessing {

HighPass_OCLComponent::HighPass_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    // A nonzero unroll selects the generated column pass; as 4 is positive, its weights come from
    // a device buffer.
    kernelUnroll = 4;
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureFilterKernels(*openclContext->store());
}

std::string HighPass_OCLComponent::details()
{
    std::ostringstream out;
    out << radius;
    return out.str();
}

void HighPass_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, float value)
{
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    radius = value;
}

std::string HighPass_OCLComponent::HighPass_kernel_name(OpenCL::CLStore& store, int unroll, int taps,
                                                        float sigma, const float* weights)
{
    if (unroll == 0)
        return "highPass_BlurAndBlendY_kernel_float";
    // The image read is inverted, so subtracting it from the maximum restores the frame, while
    // wsum is the blur of the inverted frame. Averaging the two therefore gives mid grey plus half
    // the detail. With maximum 255, pixel 100 and blur 90, wsum is 165 and mask is 50 + 82.5 =
    // 132.5; 100 is below the threshold 127.5, so the result is 2 * 100 * 132.5 / 255, about 104.
    return TapSumText::addBlendPass(
        store, TapSumText::passName("highPass_blurAndBlendY_kernel_float_w", unroll, taps, sigma),
        {.unroll = unroll,
         .taps = taps,
         .weights = weights,
         .tail = ", \n    __private const float amount, \n    __private const float threshold, \n"
                 "    __private const float pixelMaxValue",
         .firstItemCopiesMask = true,
         .body = "       float4 result = pixelMaxValue - read_imagef(srcImage, sampler, (int2) "
                 "(y+get_global_offset(0), x)); \n"
                 "       float4 mask = 0.5f * result + 0.5f * wsum; \n"
                 "       result = select(clamp(pixelMaxValue - 2.0f * (pixelMaxValue - mask) * "
                 "(pixelMaxValue - result) / pixelMaxValue, 0.0f, pixelMaxValue), \n"
                 "                       clamp(2.0f * result * mask / pixelMaxValue, 0.0f, pixelMaxValue), \n"
                 "                       isless(result, threshold)); \n"});
}

bool HighPass_OCLComponent::processOpenCL()
{
    TiledFilterJob job;
    const boost::shared_ptr<CLMemImageParameter> input = TiledFilterPasses::tiledInput(*this, job.type);
    if (!input)
        return false;
    const float maximum = job.type.pixelMaxValue;
    job.colorConversion = colorConversion;
    // The blend formula depends on this: without inversion, its first line would produce the
    // negative instead of the frame.
    job.invertedInput = true;
    job.outputName = "HighPass Result Image";
    job.columnPassName = HighPass_kernel_name;
    job.columnTakesWeights = kernelUnroll >= 0;
    // These fill amount, threshold and pixelMaxValue, in the order in which the column kernel's
    // tail declares them.
    job.run.columnValues = {0.0f, maximum * 0.5f, maximum};
    job.run.rowArgumentsMessage =
        "Error: Failed to set USM gaussianBlur kernel arguments for %s X pass! %d\n";
    job.run.columnArgumentsMessage = "Error: Failed to set USM kernel arguments for %s Y pass! %d\n";
    return TiledFilterPasses::runRadiusFilter(*this, input, radius,
                                              "=== Insufficient memory for High Pass Effect mask", job);
}

} // namespace ZarnImageProcessing
