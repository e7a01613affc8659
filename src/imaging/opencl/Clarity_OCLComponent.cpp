#include "imaging/opencl/Clarity_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/DetailFormulas.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/GaussianOCLKernels.h"
#include "imaging/opencl/Sampler.h"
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
    Logger& log = Logger::Instance();
    const boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    auto output = TiledFilterPasses::makeOutput(*openclContext, streamId, *input, "Clarity Result Image");
    if (!output)
        return false;

    // The CPU twin's sizing, so that both blur alike (the radius stays below the smaller side).
    const formulas::ClarityBlur blur = formulas::clarityBlur(input->width, input->height, sigmaScale);
    const int taps = blur.taps();
    const float halfAmount = amount * 0.5f;
    boost::shared_ptr<Gauss1DKernelNormalized> weights;
    if (context && context->demosaicCache)
        weights = context->demosaicCache->get(taps, blur.sigma);
    if (!weights || !weights->taps) {
        log.log(1, "=== Insufficient memory for Clarity Effect mask");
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
                                                   static_cast<int>(input->height), blur.radius, tileWidth));
    if (!passes.createImages())
        return false;

    TiledPixelType type;
    if (!TiledPixelType::describe(input->pixelType, type)) {
        log.log(4, "Unsupported pixel type to image.");
        return false;
    }
    OpenCL::CLStore& store = *openclContext->store();
    TiledFilterKernels kernels;
    std::int32_t error = 0;
    const auto inputNames = TiledFilterPasses::inputConversion(store, type, colorConversion, false);
    kernels.input = openclContext->createKernel(inputNames, inputNames.back(), streamId, error);
    const auto backNames = TiledFilterPasses::writeBack(store, type);
    kernels.writeBack = openclContext->createKernel(backNames, backNames.back(), streamId, error);
    if (!kernels.input || !kernels.writeBack)
        return false;
    const std::string rowName =
        GaussianOCLKernels::kernel_name(store, kernelUnroll, taps, blur.sigma, weights->taps.get());
    kernels.row = openclContext->createKernel(rowName, streamId, error);
    kernels.rowTakesWeights = kernelUnroll >= 0;
    kernels.column = openclContext->createKernel("clarity_BlurAndBlendY_kernel_float", streamId, error);
    if (!kernels.row || !kernels.column)
        return false;

    TiledFilterPasses::Run run;
    run.input = input->buffer->clMem();
    run.output = output->buffer->clMem();
    run.weights = deviceWeights->clMem();
    run.weightCount = taps;
    run.sampler = sampler.sampler;
    run.columnValues = {halfAmount, type.pixelMinValue, type.pixelMaxValue};
    run.rowArgumentsMessage =
        "Error: Failed to set clarity gaussianBlur kernel arguments for %s X pass! %d\n";
    run.columnArgumentsMessage = "Error: Failed to set clarity kernel arguments for %s Y pass! %d\n";
    if (!passes.run(kernels, run))
        return false;
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing
