/*
 * Applies a toe curve to each sample of a three-channel half-float image. process accepts only
 * tightly packed RBHA or RBHF input, creates the output and then starts the sub-tasks, which pass
 * their rows through clamp. setup has to run first, since the curve's constants are 0 until then.
 */
#include "imaging/cpu/SoftClampEXR_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/cpu/OutputImage.h"

#include <Imath/half.h>
#include <algorithm>
#include <cmath>

namespace ZarnImageProcessing {

SoftClampEXR_SoftwareComponent::SoftClampEXR_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

SoftClampEXR_SoftwareComponent::~SoftClampEXR_SoftwareComponent() = default;

void SoftClampEXR_SoftwareComponent::setup()
{
    // With these constants the threshold is (1.3 - 1) × 0.01 = 0.003.
    a = 0.01f;
    p = 5.5f;
    c = 1.3f;
    SoftwareComponent::setup();
}

float SoftClampEXR_SoftwareComponent::clamp(float x) const
{
    // k is both the threshold and the height of the toe. At x = 0.003, y is 1 and the result is k,
    // so the curve meets the unchanged values without a jump. At x = 0, y is about 0.769 and the
    // result about 0.0007.
    const float k = (c - 1.0f) * a;
    const float t = a * c;
    // Written as a negated comparison so that a NaN also takes this branch and is returned
    // unchanged.
    if (!(t > a + x))
        return x;
    const float y = (a + x) / t;
    // pow gives NaN for a negative base with a fractional exponent, so the sign is handled outside
    // it. The negative result then becomes 0 below.
    const float s = y >= 0.0f ? std::pow(y, p) : -std::pow(-y, p);
    return std::max(0.0f, s * k);
}

bool SoftClampEXR_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    if (input->pixelType != PixelType_RBHA && input->pixelType != PixelType_RBHF) {
        Logger::Instance().log(Logger::LevelWarning, "Unsupported pixel type to image.");
        return false;
    }
    std::uint64_t bytes = 0;
    // Three channels in 6 bytes means three halves with no padding, which the sample loop relies
    // on.
    if (input->numChannels != 3 || input->pixelSize != 6 || !OutputImage::holdsPixels(*input) ||
        !OutputImage::packedBytes(*input, bytes)) {
        Logger::Instance().log(Logger::LevelError, "=== Soft clamp of a malformed %llux%llu image refused",
                               static_cast<unsigned long long>(input->width),
                               static_cast<unsigned long long>(input->height));
        return false;
    }
    output =
        OutputImage::create(*this, *input, input->name, input->bufferSize != 0 ? input->bufferSize : bytes);
    if (!output) {
        Logger::Instance().log(Logger::LevelError, "=== Insufficient memory for soft clamp");
        return false;
    }
    parallelProcess(0, true);
    results.push_back(output);
    return true;
}

void SoftClampEXR_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount,
                                                            int threadIndex)
{
    const auto* in = static_cast<const Imath::half*>(input->buffer.get());
    auto* out = static_cast<Imath::half*>(output->buffer.get());
    const std::size_t rowSamples = input->width * 3;
    // Sub-tasks take interleaved rows: index 1 of 4 handles rows 1, 5, 9 and so on. No two write
    // the same row, so no lock is needed.
    for (std::size_t y = index; y < input->height; y += count) {
        for (std::size_t i = y * rowSamples; i < (y + 1) * rowSamples; ++i)
            out[i] = Imath::half(clamp(static_cast<float>(in[i])));
    }
    SoftwareComponent::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
