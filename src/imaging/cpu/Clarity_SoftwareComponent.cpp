/*
 * Changes local contrast in two parallel passes. process() prepares the output, a float mask and a
 * Gaussian kernel; the first pass blurs along the rows into the mask, and the second blurs down
 * the columns and blends the result with the source into the output. The pass member tells the
 * subtasks which half to do, and the second pass needs the finished mask, because each column sum
 * reads rows that other subtasks wrote.
 */
#include "imaging/cpu/Clarity_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/DetailFormulas.h"
#include "imaging/cpu/DetailSupport.h"
#include "imaging/cpu/GaussianCPUKernels.h"
#include "imaging/cpu/SampleConversion.h"

#include <algorithm>

namespace ZarnImageProcessing {

Clarity_SoftwareComponent::Clarity_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

Clarity_SoftwareComponent::~Clarity_SoftwareComponent() = default;

void Clarity_SoftwareComponent::setup(float value)
{
    amount = std::clamp(value, -1.0f, 1.0f);
    SoftwareComponent::setup();
}

bool Clarity_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    if (grading::isRgbType(input->pixelType) && !grading::imageFits(*input, input->numChannels, "Clarity"))
        return false;
    output = grading::makeOutputImage(context, *input, true, "Clarity");
    if (!output)
        return false;
    // One four-byte float per sample: 1920 by 1080 with 3 channels takes 24883200 bytes.
    const std::uint64_t maskBytes = input->width * input->height * input->numChannels * 4;
    mask = grading::scratchBlock(context, maskBytes);
    // A null block is a failure only when bytes were asked for; an empty image needs no mask.
    if (!mask && maskBytes > 0) {
        Logger::Instance().log(3, "=== Insufficient memory for Clarity Effect mask");
        return false;
    }
    const formulas::ClarityBlur blur = formulas::clarityBlur(input->width, input->height, blurScale);
    auto kernel = detail::gaussKernel(context, blur.taps(), blur.sigma);
    if (!kernel) {
        Logger::Instance().log(1, "=== Insufficient memory for Clarity Effect mask");
        return false;
    }
    // kernelTaps does not own the taps. The local kernel keeps hold of them until process()
    // returns, so both passes must be finished by then.
    kernelTaps = kernel->taps.get();
    radius = blur.radius;
    return detail::runBothPassesAndHandOn(*this, pass, success, mask, output);
}

template <typename T> void Clarity_SoftwareComponent::blurAndBlend(int index, int count)
{
    constexpr float scale = grading::normalScale<T>();
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const float* blurred = static_cast<const float*>(mask.get());
    const int width = static_cast<int>(input->width);
    const int height = static_cast<int>(input->height);
    const int channels = static_cast<int>(input->numChannels);
    const float factor = amount * 0.5f;
    detail::forEachColumnSample(index, count, input->width, input->height, [&](int x, int y, int c) {
        // Finishes the separable blur: the mask is already blurred along the rows, so a sum down
        // the column gives the two-dimensional result.
        float b = formulas::columnBlurSum(blurred, x, y, c, height, channels, kernelTaps, radius);
        if constexpr (grading::isHalf<T>())
            b = static_cast<float>(Imath::half(b));
        // At width 100 with 3 channels, x 5, y 2, c 1 gives (200 + 5) * 3 + 1 = 616. The cast
        // comes first so that the product is not computed in int, where a large image could
        // overflow.
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels + c;
        const float v = formulas::clarityBlend(sample::toFloat(source[at]) / scale, b / scale, factor);
        // Half samples are stored without a clamp here, while integer samples are scaled back up
        // and clamped to their range.
        if constexpr (grading::isHalf<T>())
            destination[at] = Imath::half(v);
        else
            destination[at] = sample::truncateClamped<T>(v * scale, scale);
    });
}

void Clarity_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    grading::runForSampleType(input->pixelType, success, [&](auto tag) {
        using T = decltype(tag);
        const int channels = static_cast<int>(input->numChannels);
        // Pass 0 writes only the mask; the output image is first written in pass 1.
        if (pass == 0)
            GaussianCPUKernels<T>::blurX(false, index, count, static_cast<const T*>(input->buffer.get()),
                                         static_cast<float*>(mask.get()), static_cast<int>(input->width),
                                         static_cast<int>(input->height), channels, 1, 1, channels, channels,
                                         kernelTaps, radius);
        else if (pass == 1)
            blurAndBlend<T>(index, count);
    });
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
