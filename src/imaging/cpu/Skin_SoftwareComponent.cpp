/*
 * Smooths skin in four passes over a three-channel image, run one after another from process. The
 * member pass tells each sub-task which step to do, and blurBuffer and maskBuffer carry the data
 * between steps. Passes 0 and 1 use a 15-tap kernel to build the mask; passes 2 and 3 use a 5-tap
 * kernel to soften it and blend it with the untouched input. The order is fixed, since each pass
 * reads what the one before it wrote.
 */
#include "imaging/cpu/Skin_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/DetailFormulas.h"
#include "imaging/cpu/DetailSupport.h"
#include "imaging/cpu/GaussianCPUKernels.h"
#include "imaging/cpu/SampleConversion.h"

namespace ZarnImageProcessing {

Skin_SoftwareComponent::Skin_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

Skin_SoftwareComponent::~Skin_SoftwareComponent() = default;

// Keeps the raw setting; pass 4 turns it into a blend strength through skinStrength.
void Skin_SoftwareComponent::setup(float value)
{
    amount = value;
    SoftwareComponent::setup();
}

// Fetches a Gaussian kernel and makes it current for the passes that follow. On failure the
// previous kernel stays in place and process gives up.
bool Skin_SoftwareComponent::takeKernel(int taps, float sigma)
{
    auto cached = detail::gaussKernel(context, taps, sigma);
    if (!cached) {
        Logger::Instance().log(1, "=== Insufficient memory for Skin Effect mask");
        return false;
    }
    // Holding the shared pointer keeps the weights alive: kernelWeights is a bare pointer into
    // this kernel and is valid only while the kernel is held.
    kernel = cached;
    kernelSize = taps;
    kernelWeights = cached->taps.get();
    return true;
}

bool Skin_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    output = grading::makeOutputImage(context, *input, true, "Skin");
    if (!output)
        return false;
    if (!grading::isRgbType(input->pixelType)) {
        Logger::Instance().log(4, "Unsupported pixel type to image.");
        return false;
    }
    // The passes below step through the buffers at three samples a pixel, so the image has to fit
    // that layout before scratch memory is sized from it.
    if (!grading::imageFits(*input, 3, "Skin"))
        return false;
    const std::uint64_t pixels = input->width * input->height;
    // The mask has the same sample type as the image: one byte for BGR8, two for the other
    // accepted types.
    const std::uint64_t sampleBytes = input->pixelType == PixelType_BGR8 ? 1 : 2;
    // Four bytes a sample because the row blur is stored as float. A 1920 × 1080 image with three
    // channels needs 24,883,200 bytes.
    blurBuffer = grading::scratchBlock(context, pixels * input->numChannels * 4);
    // A null block counts as a failure only when there are pixels to hold; an empty image goes on
    // without scratch memory.
    if (!blurBuffer && pixels > 0) {
        Logger::Instance().log(3, "=== Insufficient memory for Skin Effect mask");
        return false;
    }
    maskBuffer = grading::scratchBlock(context, sampleBytes * pixels * input->numChannels);
    if (!maskBuffer && pixels > 0) {
        Logger::Instance().log(3, "=== Insufficient memory for Skin Effect mask");
        return false;
    }
    if (!takeKernel(15, 6.027f))
        return false;
    // Set before the first pass because the sub-tasks share this flag; it is read once after the
    // last pass, so a failure in one of them discards the output.
    succeeded = true;
    // The loop counter is the member that doMultithreadedSubtask switches on, so each
    // parallelProcess call has to finish before the counter moves on.
    for (pass = 0; pass < 2; ++pass)
        parallelProcess(0, true);
    // Swapped only between the pairs of passes: the row blur and the column blur of one pair must
    // use the same kernel.
    if (!takeKernel(5, 1.0f))
        return false;
    for (pass = 2; pass < 4; ++pass)
        parallelProcess(0, true);
    // The scratch memory and the kernel are needed only during the passes, so a finished component
    // does not keep them.
    blurBuffer.reset();
    maskBuffer.reset();
    kernel.reset();
    if (!succeeded)
        return false;
    results.push_back(output);
    return true;
}

// Wide row blur of the image.
template <typename T> void Skin_SoftwareComponent::parallelProcessPass1X(int index, int count)
{
    // The blur size is fixed in the function's name, so the current kernel must be the 15-tap one.
    GaussianCPUKernels<T>::blurX_15x15(index, count, static_cast<const T*>(input->buffer.get()),
                                       static_cast<float*>(blurBuffer.get()), static_cast<int>(input->width),
                                       static_cast<int>(input->height), 3, 3, kernelWeights);
}

// Column blur and the inverted high-pass mask.
template <typename T> void Skin_SoftwareComponent::parallelProcessPass2Y(int index, int count)
{
    const T* source = static_cast<const T*>(input->buffer.get());
    T* mask = static_cast<T*>(maskBuffer.get());
    const float* blurred = static_cast<const float*>(blurBuffer.get());
    const int width = static_cast<int>(input->width);
    const int height = static_cast<int>(input->height);
    // The radius is the tap count halved and rounded down: 7 for 15 taps.
    const int r = kernelSize / 2;
    detail::forEachColumnSample(index, count, input->width, input->height, [&](int x, int y, int c) {
        // Summing the row-blurred values down the column completes the two-dimensional blur, one
        // axis at a time.
        const float b = formulas::columnBlurSum(blurred, x, y, c, height, 3, kernelWeights, r);
        // Index of an interleaved sample: with a width of 4, x = 1, y = 2 and c = 1 give (8 + 1) ×
        // 3 + 1 = 28. The cast keeps the product out of int range limits.
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3 + c;
        // Written to its own buffer, because other samples in the column still need the
        // row-blurred values in blurBuffer.
        mask[at] = formulas::skinMaskSample<T>(
            formulas::skinHighPass(sample::toFloat(source[at]), b, formulas::skinMid<T>()));
    });
}

// Narrow row blur of the mask.
template <typename T> void Skin_SoftwareComponent::parallelProcessPass3X(int index, int count)
{
    // Reuses blurBuffer and overwrites the wide blur, which is no longer needed once the mask is
    // complete.
    GaussianCPUKernels<T>::blurX_5x5(index, count, static_cast<const T*>(maskBuffer.get()),
                                     static_cast<float*>(blurBuffer.get()), static_cast<int>(input->width),
                                     static_cast<int>(input->height), 3, 3, kernelWeights);
}

// Column blur of the mask and the hard-light blend.
template <typename T> void Skin_SoftwareComponent::parallelProcessPass4Y(int index, int count)
{
    constexpr float white = formulas::skinWhite<T>();
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const float* blurred = static_cast<const float*>(blurBuffer.get());
    const int width = static_cast<int>(input->width);
    const int height = static_cast<int>(input->height);
    const int r = kernelSize / 2;
    // Depends only on the setting, so it is worked out once per sub-task and not per sample.
    const float strength = formulas::skinStrength(amount);
    detail::forEachColumnSample(index, count, input->width, input->height, [&](int x, int y, int c) {
        float b = formulas::columnBlurSum(blurred, x, y, c, height, 3, kernelWeights, r);
        // Brings the blurred mask to half precision before the blend, so 0.1 goes in as about
        // 0.09998. Leaving this out would change the results slightly.
        if constexpr (grading::isHalf<T>())
            b = static_cast<float>(Imath::half(b));
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3 + c;
        // The blend takes the original sample, not a blurred one; only the mask has been filtered.
        const float v = formulas::skinBlend(sample::toFloat(source[at]), b, strength, white);
        if constexpr (grading::isHalf<T>())
            destination[at] = sample::halfClampedSymmetric(v);
        else
            destination[at] = sample::truncateClamped<T>(v, white);
    });
}

// Runs the current pass for this sub-task's share, with the sample type chosen from the pixel
// type. The base call at the end is made whichever pass ran, even when none did.
void Skin_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    grading::runForSampleType(input->pixelType, succeeded, [&](auto tag) {
        using T = decltype(tag);
        switch (pass) {
        case 0:
            parallelProcessPass1X<T>(index, count);
            break;
        case 1:
            parallelProcessPass2Y<T>(index, count);
            break;
        case 2:
            parallelProcessPass3X<T>(index, count);
            break;
        case 3:
            parallelProcessPass4Y<T>(index, count);
            break;
        default:
            break;
        }
    });
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
