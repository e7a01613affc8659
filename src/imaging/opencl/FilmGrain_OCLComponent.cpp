/*
 * Lays film grain over an image with an OpenCL kernel, while the grain itself is computed on the
 * host. setup stores the parameters, then processOpenCL makes a pattern, scales it to the frame if
 * the sizes differ, uploads it and runs the overlay kernel. The two host steps run through
 * parallelProcess and share doMultithreadedSubtask, with pass telling it which one is due. The
 * pattern and grain blocks live only during a run.
 */
#include "imaging/opencl/FilmGrain_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/cpu/FilmGrainKernel.h"
#include "imaging/cpu/FilmGrain_SoftwareComponent.h"
#include "imaging/opencl/TiledFilterPasses.h"
#include "imaging/opencl/kernels/FilterKernels.h"

#include <algorithm>
#include <cmath>

namespace ZarnImageProcessing {

FilmGrain_OCLComponent::FilmGrain_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    // The kernels must be in the store before processOpenCL creates one by name.
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureFilterKernels(*openclContext->store());
}

FilmGrain_OCLComponent::~FilmGrain_OCLComponent()
{
    releaseHostBlocks();
}

void FilmGrain_OCLComponent::releaseHostBlocks()
{
    // The scaler goes first because it was set up with raw pointers into the two blocks released
    // next.
    scaler = Resize_SoftwareComponent::FilmGrainScaler();
    grain.reset();
    pattern.reset();
}

void FilmGrain_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, int frame, int source,
                                   int /*sourceHeight*/, float size, float strength, float chroma,
                                   float softness, float shadowValue, float highlightValue)
{
    // Only stores values; nothing is computed until processOpenCL. The source height is ignored,
    // since the grain scale comes from the widths alone.
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    frameNumber = frame;
    sourceWidth = source;
    grainSize = size;
    grainStrength = strength;
    grainChroma = chroma;
    grainSoftness = softness;
    shadow = shadowValue;
    highlight = highlightValue;
}

void FilmGrain_OCLComponent::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    if (pass == 0) {
        // Chroma is relative to strength: strength 0.8 gives an amplitude of 0.3, and chroma 0.5
        // then gives 0.15 for the colour part.
        const float amplitude = grainStrength * 0.375f;
        FilmGrainKernel::makeGrainRGB(index, count, patternWidth, patternHeight,
                                      static_cast<float*>(pattern.get()), amplitude, grainChroma * amplitude,
                                      colorGrain, seedA, seedB);
    } else if (pass == 1) {
        // Needs the finished pattern and a successful scaler.setup, both of which processOpenCL
        // ensures before it sets pass to 1.
        scaler.run(index, count);
    }
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

bool FilmGrain_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    const boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    // The pattern's size divides by the grain scale: without a positive size and source width it has none.
    if (!(grainSize > 0.0f) || sourceWidth <= 0 || !context || !context->memoryPool) {
        log.log(3, "=== Film Grain Effect: refused grain size %g with source width %d", grainSize,
                sourceWidth);
        return false;
    }
    auto output = TiledFilterPasses::makeOutput(*openclContext, streamId, *input, "FilmGrain Result Image");
    if (!output)
        return false;

    // The seeds depend only on frame number and grain size, so the same frame starts from the same
    // seeds each time.
    FilmGrain_SoftwareComponent::seeds(frameNumber, grainSize, seedA, seedB);
    width = static_cast<std::int32_t>(input->width);
    height = static_cast<std::int32_t>(input->height);
    // Grain size is relative to the source width. A 1920x1080 frame from a 3840 wide source with
    // size 4 gives 0.5 * 4 = 2, hence a 960x540 pattern.
    grainScale = static_cast<float>(width) / static_cast<float>(sourceWidth) * grainSize;
    // At exactly 1 the pattern would match the frame and skip the scaler, and with it the
    // softness. With 1.05, a width of 1920 gives a pattern 1828 wide, which is scaled.
    if (grainScale == 1.0f)
        grainScale = 1.05f;
    // At least one pattern pixel each way, as the CPU twin makes.
    patternWidth = std::max(1, static_cast<int>(std::floor(static_cast<double>(width) / grainScale)));
    patternHeight = std::max(1, static_cast<int>(std::floor(static_cast<double>(height) / grainScale)));

    // Three floats per pixel make 12 bytes. The cast comes first so that the product is formed in
    // 64 bits.
    const std::uint64_t grainBytes = static_cast<std::uint64_t>(width) * height * 12;
    cl_int status = CL_SUCCESS;
    OpenCL::Context::BufferRef deviceGrain =
        openclContext->createBuffer(CL_MEM_READ_WRITE, grainBytes, nullptr, streamId, status);
    if (!deviceGrain || status != CL_SUCCESS) {
        log.log(8, "Failure to create image buffer on device: %s", OpenCL::Context::print_err(status));
        return false;
    }
    pattern =
        context->memoryPool->getAuto(static_cast<unsigned long>(patternWidth) * patternHeight * 12 + 16, 16);
    if (!pattern) {
        log.log(3, "=== Film Grain Effect: Insufficient Memory to create tmp buffer.\n");
        return false;
    }
    // Must be set before parallelProcess, as the subtasks read it to choose their work.
    pass = 0;
    parallelProcess(0, true);

    // Still possible for a scale just under 1: at 0.9999, 1920x1080 floors back to 1920x1080. Both
    // pointers then share one block.
    if (patternWidth == width && patternHeight == height) {
        grain = pattern;
    } else {
        grain = context->memoryPool->getAuto(grainBytes + 16, 16);
        if (!grain) {
            log.log(3, "=== Film Grain Effect: Insufficient Memory to create grain buffer.\n");
            releaseHostBlocks();
            return false;
        }
        pass = 1;
        if (!scaler.setup(context, grainSoftness, static_cast<const float*>(pattern.get()),
                          static_cast<float*>(grain.get()), patternWidth, patternHeight, width, height)) {
            log.log(3, "=== Film Grain Effect: error initializing film grain scaler.\n");
            releaseHostBlocks();
            return false;
        }
        parallelProcess(1, true);
        // Drops the scaler's pointers into the blocks as soon as scaling is over.
        scaler = Resize_SoftwareComponent::FilmGrainScaler();
    }

    status = openclContext->writeBuffer(deviceGrain, grain.get(), grainBytes, streamId);
    if (status != CL_SUCCESS) {
        log.log(3, "Failure Converting Parameter Host Image to CL Image: %s",
                OpenCL::Context::print_err(status));
        releaseHostBlocks();
        return false;
    }

    TiledPixelType type;
    if (!TiledPixelType::describe(input->pixelType, type)) {
        log.log(3, "=== Film Grain Effect: unsupported pixel type\n");
        releaseHostBlocks();
        return false;
    }
    // Indexed by type.channel, so the order must follow the channel values.
    static const char* const names[] = {"filmGrain_overlayGrain_kernel_unsigned_char",
                                        "filmGrain_overlayGrain_kernel_unsigned_short",
                                        "filmGrain_overlayGrain_kernel_half"};
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(names[type.channel], streamId, error);
    if (!kernel) {
        log.log(3, "=== Film Grain Effect: error creating overlay kernel\n");
        releaseHostBlocks();
        return false;
    }
    // Half samples are taken as they are, as the CPU twin does (its scale for half is 1).
    const float pixelMaxValue = type.channel == TiledPixelType::Half ? 1.0f : type.pixelMaxValue;
    // With the default knee of 0.35 this comes to about 0.2.
    const float shadowCentre = 0.55f - shadowKnee;
    const cl_int argStatus = setArgs(kernel->kernel, input->buffer->clMem(), deviceGrain->clMem(),
                                     output->buffer->clMem(), width, height, std::int32_t(3), shadowCentre,
                                     highlightKnee, shadowSlope, highlightSlope, pixelMaxValue);
    if (argStatus != CL_SUCCESS) {
        log.log(3, "Error: Failed to set kernel arguments for %s! %d\n", kernel->name.c_str(), argStatus);
        releaseHostBlocks();
        return false;
    }
    // This overload waits for the queue to finish, so the host blocks are released only after the
    // kernel is done with the upload.
    status = openclContext->execute(kernel->kernel, {width, height}, streamId);
    releaseHostBlocks();
    if (status != CL_SUCCESS) {
        log.log(3, "Error: Failed to execute %s! %d\n", kernel->name.c_str(), status);
        return false;
    }
    // Reached only on success, so a failed run adds no result.
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing
