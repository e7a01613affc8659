/*
 * Scales the colour of three-channel images about each pixel's luma, in host memory. process
 * checks the input and creates the output, then runAndHandOn takes over with the succeeded flag.
 * Each sub-task picks the sample type from the pixel type and runs saturateRows on its share of
 * the rows. Input, output and factor are members because the sub-tasks read them there, so they
 * must not change during a run.
 */
#include "imaging/cpu/Saturation_SoftwareComponent.h"

#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/SampleConversion.h"

namespace ZarnImageProcessing {

Saturation_SoftwareComponent::Saturation_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

Saturation_SoftwareComponent::~Saturation_SoftwareComponent() = default;

void Saturation_SoftwareComponent::setup(float factor)
{
    saturation = factor;
    SoftwareComponent::setup();
}

bool Saturation_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    // The size test applies to RGB types; other types are left to runForSampleType, which receives
    // the succeeded flag.
    if (grading::isRgbType(input->pixelType) && !grading::imageFits(*input, 3, "Saturation"))
        return false;
    output = grading::makeOutputImage(context, *input, true, "Saturation");
    if (!output)
        return false;
    return grading::runAndHandOn(*this, succeeded, output);
}

template <typename T> void Saturation_SoftwareComponent::saturateRows(int index, int count)
{
    // BGR8 keeps blue first, so red is read at offset 2 and blue at 0; other types are read in R,
    // G, B order. Green is at 1 either way.
    const bool bgr = input->pixelType == PixelType_BGR8;
    const int r = bgr ? 2 : 0;
    const int b = bgr ? 0 : 2;
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const std::uint64_t width = input->width;
    if (width < 1)
        return;
    grading::forEachLine(index, count, input->height, [&](int y) {
        // Widened before multiplying, so the sample index of a large image does not overflow int.
        // With a width of 4, row 2 covers samples 24 to 35.
        const std::uint64_t first = static_cast<std::uint64_t>(y) * width * 3;
        for (std::uint64_t p = first; p < first + width * 3; p += 3) {
            const float rgb[3] = {sample::toFloat(source[p + r]), sample::toFloat(source[p + 1]),
                                  sample::toFloat(source[p + b])};
            const float luma = formulas::saturationLuma(rgb[0], rgb[1], rgb[2]);
            // Maps the R, G, B order used for the calculation back to the stored order, which is
            // 2, 1, 0 for BGR8.
            const int at[3] = {r, 1, b};
            for (int c = 0; c < 3; ++c) {
                const float v = formulas::saturate(rgb[c], luma, saturation);
                if constexpr (grading::isHalf<T>())
                    destination[p + at[c]] = sample::halfClampedSymmetric(v);
                else
                    destination[p + at[c]] =
                        sample::truncateClamped<T>(v, sizeof(T) == 1 ? 255.0f : 65535.0f);
            }
        }
    });
}

void Saturation_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount,
                                                          int threadIndex)
{
    grading::runForSampleType(input->pixelType, succeeded,
                              [&](auto tag) { saturateRows<decltype(tag)>(index, count); });
    // Called after the rows are written, and also when the pixel type matched no sample type, so
    // the sub-task is always reported to the base.
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
