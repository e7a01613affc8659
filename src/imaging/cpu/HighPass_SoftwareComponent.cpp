/*
 * Sharpens an image in two multithreaded passes: rows are inverted and blurred into a float mask,
 * then the mask is blurred down its columns and overlaid on the image. process() checks the input,
 * prepares the buffers and the kernel and leaves them in members that the jobs read, while the
 * pass number selects each job's step. The first pass must be complete before the second starts,
 * because a column sum reads mask rows that other jobs have written.
 */
#include "imaging/cpu/HighPass_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/DetailFormulas.h"
#include "imaging/cpu/DetailSupport.h"
#include "imaging/cpu/GaussianCPUKernels.h"
#include "imaging/cpu/SampleConversion.h"

namespace ZarnImageProcessing {

HighPass_SoftwareComponent::HighPass_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

HighPass_SoftwareComponent::~HighPass_SoftwareComponent() = default;

void HighPass_SoftwareComponent::setup(float value)
{
    // Only stored here: the limit on the radius depends on the image size, which is first known in
    // process().
    radius = value;
    SoftwareComponent::setup();
}

bool HighPass_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    if (grading::isRgbType(input->pixelType) && !grading::imageFits(*input, 3, "High Pass"))
        return false;
    // A side of 1 or 2 pixels leaves no kernel wider than one tap: nothing to sharpen.
    if (grading::isRgbType(input->pixelType) && std::min(input->width, input->height) <= 2) {
        // The input object itself is handed on, not a copy, so the result shares its buffer.
        results.push_back(input);
        return true;
    }
    output = grading::makeOutputImage(context, *input, true, "High Pass");
    if (!output)
        return false;
    const std::uint64_t pixels = input->width * input->height;
    // The mask holds one 4-byte float per sample, while the inverted copy keeps the image's own
    // sample format. 100 x 50 pixels of three 16-bit channels take 60000 bytes of mask and 30000
    // bytes of copy.
    mask = grading::scratchBlock(context, pixels * input->numChannels * 4);
    invertedCopy = grading::scratchBlock(context, pixels * input->pixelSize);
    if (!mask || !invertedCopy) {
        Logger::Instance().log(3, "=== Insufficient memory for High Pass effect.");
        return false;
    }
    const formulas::RadiusKernel size = formulas::radiusKernel(radius, input->width, input->height);
    // A radius over the limit is only reported; the run goes on with the kernel size that
    // radiusKernel() returned.
    if (size.limited)
        Logger::Instance().log(
            2, "===  High Pass Effect:Radius cannot exceed the minimum of half the width or height.");
    auto kernel = detail::gaussKernel(context, size.taps, size.sigma);
    if (!kernel) {
        Logger::Instance().log(1, "=== Insufficient memory for High Pass Effect mask");
        return false;
    }
    // A borrowed pointer: the local kernel keeps the taps alive, so both passes have to end before
    // process() returns.
    kernelTaps = kernel->taps.get();
    passRadius = size.radius();
    return detail::runBothPassesAndHandOn(*this, pass, success, mask, output);
}

template <typename T> void HighPass_SoftwareComponent::invertAndBlurRows(int index, int count)
{
    const T* source = static_cast<const T*>(input->buffer.get());
    T* inverted = static_cast<T*>(invertedCopy.get());
    const std::uint64_t rowSamples = input->width * 3;
    grading::forEachLine(index, count, input->height, [&](int y) {
        const std::uint64_t first = static_cast<std::uint64_t>(y) * rowSamples;
        for (std::uint64_t i = first; i < first + rowSamples; ++i)
            inverted[i] = formulas::invertedSample(source[i]);
    });
    // Each part blurs only the rows it has inverted itself.
    GaussianCPUKernels<T>::blurX(false, index, count, inverted, static_cast<float*>(mask.get()),
                                 static_cast<int>(input->width), static_cast<int>(input->height), 3, 1, 1, 3,
                                 3, kernelTaps, passRadius);
}

template <typename T> void HighPass_SoftwareComponent::blurAndOverlay(int index, int count)
{
    constexpr float scale = formulas::highPassScale<T>();
    const T* inverted = static_cast<const T*>(invertedCopy.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const float* blurred = static_cast<const float*>(mask.get());
    const int width = static_cast<int>(input->width);
    const int height = static_cast<int>(input->height);
    detail::forEachColumnSample(index, count, input->width, input->height, [&](int x, int y, int c) {
        const float b = formulas::columnBlurSum(blurred, x, y, c, height, 3, kernelTaps, passRadius);
        // For width 4, x 2, y 1 and channel 1 the index is (4 + 2) * 3 + 1 = 19.
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3 + c;
        // The image value is taken back from the inverted copy, so this pass reads no pixel of the
        // input.
        const float o = scale - sample::toFloat(inverted[at]);
        const float v = formulas::highPassOverlay(o, b, scale);
        if constexpr (grading::isHalf<T>())
            destination[at] = sample::halfClampedNanHigh(v);
        else
            destination[at] = sample::truncateClamped<T>(v, scale);
    });
}

void HighPass_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount,
                                                        int threadIndex)
{
    grading::runForSampleType(input->pixelType, success, [&](auto tag) {
        using T = decltype(tag);
        if (pass == 0)
            invertAndBlurRows<T>(index, count);
        else if (pass == 1)
            blurAndOverlay<T>(index, count);
    });
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
