#include "imaging/opencl/HighPass_OCLComponent.h"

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

#include <sstream>

namespace ZarnImageProcessing {

HighPass_OCLComponent::HighPass_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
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
    auto output = TiledFilterPasses::makeOutput(*openclContext, streamId, *input, "HighPass Result Image");
    if (!output)
        return false;
    boost::shared_ptr<Gauss1DKernelNormalized> weights;
    if (context && context->demosaicCache)
        weights = context->demosaicCache->get(blur.taps, blur.sigma);
    if (!weights || !weights->taps) {
        log.log(1, "=== Insufficient memory for High Pass Effect mask");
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
    const auto inputNames = TiledFilterPasses::inputConversion(store, type, colorConversion, true);
    kernels.input = openclContext->createKernel(inputNames, inputNames.back(), streamId, error);
    const std::string rowName =
        GaussianOCLKernels::kernel_name(store, kernelUnroll, blur.taps, blur.sigma, weights->taps.get());
    kernels.row = openclContext->createKernel(rowName, streamId, error);
    const std::string columnName =
        HighPass_kernel_name(store, kernelUnroll, blur.taps, blur.sigma, weights->taps.get());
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
    run.inputMaximum = type.pixelMaxValue;
    run.columnValues = {0.0f, type.pixelMaxValue * 0.5f, type.pixelMaxValue};
    run.rowArgumentsMessage = "Error: Failed to set USM gaussianBlur kernel arguments for %s X pass! %d\n";
    run.columnArgumentsMessage = "Error: Failed to set USM kernel arguments for %s Y pass! %d\n";
    if (!passes.run(kernels, run))
        return false;
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing
