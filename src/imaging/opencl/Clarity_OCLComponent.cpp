/*
 * Prepares a tiled Gaussian filter that blends an image with its own blur, and leaves the running
 * to TiledFilterPasses. The constructor makes sure the filter kernels are in the context's store;
 * each frame then derives the blur size from the image and fills one job with names, values and
 * messages.
 */
#include "imaging/opencl/Clarity_OCLComponent.h"

#include "imaging/cpu/DetailFormulas.h"
#include "imaging/opencl/TiledFilterPasses.h"
#include "imaging/opencl/kernels/FilterKernels.h"

#include <sstream>

namespace ZarnImageProcessing {

Clarity_OCLComponent::Clarity_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureFilterKernels(*openclContext->store());
}

std::string Clarity_OCLComponent::details()
{
    std::ostringstream out;
    out << amount;
    return out.str();
}

void Clarity_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, float value)
{
    amount = value;
    OpenCLComponent::setup(copyResultsToHost, pixelType);
}

bool Clarity_OCLComponent::processOpenCL()
{
    TiledFilterJob job;
    // Comes first because it also fills job.type, whose sample limits go into the column values
    // below.
    const boost::shared_ptr<CLMemImageParameter> input = TiledFilterPasses::tiledInput(*this, job.type);
    if (!input)
        return false;
    // The CPU twin's sizing, so that both blur alike (the radius stays below the smaller side).
    const formulas::ClarityBlur blur = formulas::clarityBlur(input->width, input->height, sigmaScale);
    job.colorConversion = colorConversion;
    job.outputName = "Clarity Result Image";
    // The built-in column pass takes the weights at every unroll.
    job.columnName = "clarity_BlurAndBlendY_kernel_float";
    // Half the amount is passed, then the sample range: an amount of 0.8 arrives in the column
    // pass as 0.4.
    job.run.columnValues = {amount * 0.5f, job.type.pixelMinValue, job.type.pixelMaxValue};
    job.run.rowArgumentsMessage =
        "Error: Failed to set clarity gaussianBlur kernel arguments for %s X pass! %d\n";
    job.run.columnArgumentsMessage = "Error: Failed to set clarity kernel arguments for %s Y pass! %d\n";
    return TiledFilterPasses::runGaussianFilter(*this, *input, blur.taps(), blur.sigma,
                                                "=== Insufficient memory for Clarity Effect mask", job);
}

} // namespace ZarnImageProcessing
