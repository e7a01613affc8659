#include "imaging/cpu/Alchemy_SoftwareComponent.h"

#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/SampleConversion.h"

namespace ZarnImageProcessing {

Alchemy_SoftwareComponent::Alchemy_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

Alchemy_SoftwareComponent::~Alchemy_SoftwareComponent() = default;

void Alchemy_SoftwareComponent::setup(float value)
{
    strength = value;
    SoftwareComponent::setup();
}

bool Alchemy_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    if (grading::isRgbType(input->pixelType) && !grading::imageFits(*input, 3, "Alchemy"))
        return false;
    output = grading::makeOutputImage(context, *input, true, "Alchemy");
    if (!output)
        return false;
    return grading::runAndHandOn(*this, success, output);
}

template <typename T> void Alchemy_SoftwareComponent::enhanceRows(int index, int count)
{
    constexpr float scale = grading::normalScale<T>();
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const std::uint64_t width = input->width;
    const float t = strength;
    grading::forEachLine(index, count, input->height, [&](int y) {
        const std::uint64_t first = static_cast<std::uint64_t>(y) * width * 3;
        for (std::uint64_t i = first; i < first + width * 3; i += 3) {
            float c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = sample::toFloat(source[i + k]) / scale;
            const float m = formulas::alchemyMidpoint(c[0], c[1], c[2], t);
            for (int k = 0; k < 3; ++k) {
                const float r = formulas::alchemySample(c[k], m, t);
                if constexpr (grading::isHalf<T>())
                    destination[i + k] = sample::halfClampedSymmetric(r);
                else
                    destination[i + k] = sample::truncateClamped<T>(r * scale, scale);
            }
        }
    });
}

void Alchemy_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    grading::runForSampleType(input->pixelType, success,
                              [&](auto tag) { enhanceRows<decltype(tag)>(index, count); });
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
