#include "imaging/opencl/UnsharpMask_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/DetailFormulas.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/GaussianOCLKernels.h"
#include "imaging/opencl/Sampler.h"
#include "imaging/opencl/TapSumText.h"
#include "imaging/opencl/TiledFilterPasses.h"
#include "imaging/opencl/kernels/FilterKernels.h"
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include <sstream>

namespace ZarnImageProcessing {

UnsharpMask_OCLComponent::UnsharpMask_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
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
    Logger& log = Logger::Instance();
    const boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    TiledPixelType type;
    if (!TiledPixelType::describe(input->pixelType, type)) {
        log.log(4, "Unsupported pixel type to image.");
        return false;
    }
    // The CPU twin's sizing: the largest odd tap count that fits the frame.
    const formulas::RadiusKernel blur = formulas::radiusKernel(radius, input->width, input->height);
    if (blur.limited)
        log.log(2, "=== USM Effect:Radius cannot exceed the minimum of half the width or height.");
    if (blur.taps < 3) {
        // Too small for a blur of three taps: the frame passes unchanged.
        results.push_back(input);
        return true;
    }
    auto output = TiledFilterPasses::makeOutput(*openclContext, streamId, *input, "UnsharpMask Result Image");
    if (!output)
        return false;
    boost::shared_ptr<Gauss1DKernelNormalized> weights;
    if (context && context->demosaicCache)
        weights = context->demosaicCache->get(blur.taps, blur.sigma);
    if (!weights || !weights->taps) {
        log.log(1, "=== Insufficient memory for USM Effect mask");
        return false;
    }

    cl_int status = CL_SUCCESS;
    OpenCL::SAMPLER sampler(*openclContext, CL_FALSE, TiledFilterPasses::kSamplerAddressing,
                            TiledFilterPasses::kSamplerFilter, status);
    if (!sampler.sampler || status != CL_SUCCESS)
        return false;
    const OpenCL::Context::BufferRef deviceWeights =
        TiledFilterPasses::cachedWeights(*openclContext, streamId, weights);
    if (!deviceWeights)
        return false;
    TiledFilterPasses passes(*openclContext, streamId,
                             TiledFilterLayout::of(static_cast<int>(input->width),
                                                   static_cast<int>(input->height), blur.radius(),
                                                   tileWidth));
    if (!passes.createImages())
        return false;

    OpenCL::CLStore& store = *openclContext->store();
    TiledFilterKernels kernels;
    std::int32_t error = 0;
    const auto inputNames = TiledFilterPasses::inputConversion(store, type, colorConversion, false);
    kernels.input = openclContext->createKernel(inputNames, inputNames.back(), streamId, error);
    const std::string rowName =
        GaussianOCLKernels::kernel_name(store, kernelUnroll, blur.taps, blur.sigma, weights->taps.get());
    kernels.row = openclContext->createKernel(rowName, streamId, error);
    const std::string columnName =
        UnsharpMask_kernel_name(store, kernelUnroll, blur.taps, blur.sigma, weights->taps.get());
    kernels.column = openclContext->createKernel(columnName, streamId, error);
    const auto backNames = TiledFilterPasses::writeBack(store, type);
    kernels.writeBack = openclContext->createKernel(backNames, backNames.back(), streamId, error);
    if (!kernels.input || !kernels.row || !kernels.column || !kernels.writeBack)
        return false;
    kernels.rowTakesWeights = kernels.columnTakesWeights = kernelUnroll >= 0;

    TiledFilterPasses::Run run;
    run.input = input->buffer->clMem();
    run.output = output->buffer->clMem();
    run.weights = deviceWeights->clMem();
    run.weightCount = blur.taps;
    run.sampler = sampler.sampler;
    run.columnValues = {amount / 100.0f, threshold / 255.0f * type.pixelMaxValue, type.pixelMinValue,
                        type.pixelMaxValue};
    run.rowArgumentsMessage = "Error: Failed to set USM gaussianBlur kernel arguments for %s X pass! %d\n";
    run.columnArgumentsMessage = "Error: Failed to set USM kernel arguments for %s Y pass! %d\n";
    // A pass that fails to run fails the component.
    if (!passes.run(kernels, run))
        return false;
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing
