#pragma once

#include "core/Logger.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/SampleConversion.h"
#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

// The run shared by the 1D and 3D LUT components: validity, the output image, sub-tasks and publication.
namespace ZarnImageProcessing::lut {

// A component without a usable table passes its input on; an unsupported pixel type publishes nothing.
inline bool run(SoftwareComponent& component, const boost::shared_ptr<HostImageParameter>& input,
                boost::shared_ptr<HostImageParameter>& output, std::atomic<bool>& success, bool usable,
                int skipped, const char* outputName)
{
    if (!usable) {
        Logger::Instance().log(4, "Invalid LUT specified. It will not be applied.");
        component.results.push_back(input);
        return true;
    }
    if (grading::isRgbType(input->pixelType) &&
        (input->numChannels < 3u + skipped || !grading::imageFits(*input, input->numChannels, outputName)))
        return false;
    output = grading::makeOutputImage(component.context, *input, false, outputName);
    if (!output)
        return false;
    output->name = outputName;
    grading::keepUnwrittenSamples(*input, *output);
    return grading::runAndHandOn(component, success, output);
}

// Calls f(pixel's first sample index) for every pixel of rows index, index + count, ...
template <typename F> inline void forEachPixel(const HostImageParameter& image, int index, int count, F&& f)
{
    const std::uint64_t width = image.width;
    const std::uint64_t channels = image.numChannels;
    grading::forEachLine(index, count, image.height, [&](int y) {
        const std::uint64_t first = static_cast<std::uint64_t>(y) * width * channels;
        for (std::uint64_t p = first; p < first + width * channels; p += channels)
            f(p);
    });
}

// A curve value already scaled to the full scale, clamped to 0..fullScale.
template <typename T> inline T store(float v, float fullScale)
{
    if constexpr (grading::isHalf<T>())
        return sample::halfClampedPositive(v, fullScale);
    else
        return sample::truncateClamped<T>(v, fullScale);
}

} // namespace ZarnImageProcessing::lut
