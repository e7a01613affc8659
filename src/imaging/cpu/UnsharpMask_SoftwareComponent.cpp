/*
 * Sharpens an RGB frame in two passes over a separable Gaussian blur. process() checks the input,
 * takes the output frame and a float scratch block, builds the kernel and then hands itself over
 * for both passes. Workers enter through doMultithreadedSubtask(), where the shared pass number
 * selects the row blur into the scratch block or the column step that finishes the blur and writes
 * the output. Buffers, kernel pointer and tap radius are members the workers only read, so they
 * must all be set before the passes start.
 */
#include "imaging/cpu/UnsharpMask_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/DetailFormulas.h"
#include "imaging/cpu/DetailSupport.h"
#include "imaging/cpu/GaussianCPUKernels.h"
#include "imaging/cpu/SampleConversion.h"

namespace ZarnImageProcessing {

UnsharpMask_SoftwareComponent::UnsharpMask_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

UnsharpMask_SoftwareComponent::~UnsharpMask_SoftwareComponent() = default;

void UnsharpMask_SoftwareComponent::setup(float amountValue, float radiusValue, float thresholdValue)
{
    amount = amountValue;
    radius = radiusValue;
    threshold = thresholdValue;
    SoftwareComponent::setup();
}

bool UnsharpMask_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    if (grading::isRgbType(input->pixelType) && !grading::imageFits(*input, 3, "UnsharpMask"))
        return false;
    // A side of 1 or 2 pixels leaves a one-tap kernel of sigma 0, whose weight is not a number.
    if (grading::isRgbType(input->pixelType) && std::min(input->width, input->height) <= 2) {
        results.push_back(input);
        return true;
    }
    output = grading::makeOutputImage(context, *input, true, "UnsharpMask");
    if (!output)
        return false;
    // Four bytes a sample, because the row pass stores its sums as floats whatever the input type:
    // 1920 by 1080 with 3 channels takes 24,883,200 bytes.
    blurBuffer = grading::scratchBlock(context, input->width * input->height * input->numChannels * 4);
    if (!blurBuffer) {
        Logger::Instance().log(3, "=== Insufficient memory for USM Effect mask");
        return false;
    }
    // A radius too large for the frame is not an error: the kernel comes back limited, a warning
    // is logged and the work goes on.
    const formulas::RadiusKernel size = formulas::radiusKernel(radius, input->width, input->height);
    if (size.limited)
        Logger::Instance().log(
            2, "=== UnsharpMask Effect:Radius cannot exceed the minimum of half the width or height.");
    auto kernel = detail::gaussKernel(context, size.taps, size.sigma);
    if (!kernel) {
        Logger::Instance().log(1, "=== Insufficient memory for Unsharp Mask Effect mask");
        return false;
    }
    // Workers read the taps through this bare pointer, so the local kernel has to stay in scope
    // until both passes are over.
    kernelWeights = kernel->taps.get();
    tapRadius = size.radius();
    return detail::runBothPassesAndHandOn(*this, pass, succeeded, blurBuffer, output);
}

template <typename T> void UnsharpMask_SoftwareComponent::parallelProcessProcessX(int index, int count)
{
    GaussianCPUKernels<T>::blurX(false, index, count, static_cast<const T*>(input->buffer.get()),
                                 static_cast<float*>(blurBuffer.get()), static_cast<int>(input->width),
                                 static_cast<int>(input->height), 3, 1, 1, 3, 3, kernelWeights, tapRadius);
}

// Needs the whole row pass finished first, since a column sum reaches into rows that other workers
// may have blurred.
template <typename T> void UnsharpMask_SoftwareComponent::parallelProcessProcessY(int index, int count)
{
    constexpr float white = grading::isHalf<T>() ? sample::kHalfMax : grading::normalScale<T>();
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const float* blurred = static_cast<const float*>(blurBuffer.get());
    const int width = static_cast<int>(input->width);
    const int height = static_cast<int>(input->height);
    const float strength = formulas::unsharpStrength(amount);
    const float level = formulas::unsharpLevel(threshold, white);
    detail::forEachColumnSample(index, count, input->width, input->height, [&](int x, int y, int c) {
        const float b = formulas::columnBlurSum(blurred, x, y, c, height, 3, kernelWeights, tapRadius);
        // Widened before multiplying, so large frames do not overflow int. At width 1920, x 10, y
        // 2, c 1 gives (3840 + 10) * 3 + 1 = 11551.
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3 + c;
        bool changed = false;
        const float v = formulas::unsharpSample(sample::toFloat(source[at]), b, strength, level, changed);
        // A sample left unchanged is copied from the source, so it keeps its exact bits instead of
        // going through float and back.
        if (!changed)
            destination[at] = source[at];
        else if constexpr (grading::isHalf<T>())
            destination[at] = sample::halfClampedSymmetric(v);
        else
            destination[at] = sample::truncateClamped<T>(v, white);
    });
}

void UnsharpMask_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount,
                                                           int threadIndex)
{
    grading::runForSampleType(input->pixelType, succeeded, [&](auto tag) {
        using T = decltype(tag);
        if (pass == 0)
            parallelProcessProcessX<T>(index, count);
        else if (pass == 1)
            parallelProcessProcessY<T>(index, count);
    });
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
