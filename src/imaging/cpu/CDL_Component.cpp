/*
 * Grades an image by slope, offset and power per channel, followed by one saturation across the
 * three. process() checks the input, prepares the output, works out which channels need the curve
 * and starts the parallel run; each subtask then picks the sample type and channel order and calls
 * applyCDL() on its own rows. The subtasks read the images and channelFlags that process() set
 * beforehand, and report failure through the atomic success flag.
 */
#include "imaging/cpu/CDL_Component.h"

#include "core/Logger.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/SampleConversion.h"

namespace ZarnImageProcessing {

CDL_Component::CDL_Component(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

CDL_Component::~CDL_Component() = default;

void CDL_Component::setup(const boost::array<float, 3>& slopeValues,
                          const boost::array<float, 3>& offsetValues,
                          const boost::array<float, 3>& powerValues, float saturationValue)
{
    slope = slopeValues;
    offset = offsetValues;
    power = powerValues;
    saturation = saturationValue;
    SoftwareComponent::setup();
}

bool CDL_Component::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    if (grading::isRgbType(input->pixelType) && !grading::imageFits(*input, input->numChannels, "CDL"))
        return false;
    output = grading::makeOutputImage(context, *input, false, "CDL");
    if (!output)
        return false;
    output->name = "CDL Applied Image";
    // applyCDL() writes just the three colour samples of a pixel, so a further channel would stay
    // as allocated if it were not filled here.
    grading::keepUnwrittenSamples(*input, *output);
    for (int c = 0; c < 3; ++c) {
        // Exact comparisons: a NaN setting keeps the channel in.
        const bool identity = slope[c] == 1.0f && offset[c] == 0.0f && power[c] == 1.0f;
        // Flag 0 makes applyCDL() skip the curve for this channel; the saturation step still
        // changes it.
        channelFlags[c] = identity ? 0 : -1;
    }
    // An unsupported pixel type leaves the output unwritten: nothing is published.
    return grading::runAndHandOn(*this, success, output);
}

template <typename T>
void CDL_Component::applyCDL(const T* in, T* out, int index, int count, float fullScale, int r, int g,
                             int b) const
{
    const std::uint64_t width = input->width;
    const std::uint64_t channels = input->numChannels;
    const int order[3] = {r, g, b};
    grading::forEachLine(index, count, input->height, [&](int y) {
        const std::uint64_t first = static_cast<std::uint64_t>(y) * width * channels;
        for (std::uint64_t p = first; p < first + width * channels; p += channels) {
            float v[3];
            for (int c = 0; c < 3; ++c) {
                v[c] = sample::toFloat(in[p + order[c]]) / fullScale;
                if (channelFlags[c])
                    v[c] = formulas::cdlSlopeOffsetPower(v[c], slope[c], offset[c], power[c]);
            }
            // Luma mixes all three graded channels, so saturation needs a second loop and cannot
            // be folded into the first.
            const float luma = formulas::cdlLuma(v[0], v[1], v[2]);
            for (int c = 0; c < 3; ++c) {
                const float o = formulas::cdlSaturation(v[c], luma, saturation, fullScale);
                if constexpr (grading::isHalf<T>())
                    out[p + order[c]] = sample::halfClampedPositive(o, fullScale);
                else
                    out[p + order[c]] = sample::truncateClamped<T>(o, fullScale);
            }
        }
    });
}

void CDL_Component::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    const bool known =
        grading::withRgbLayout(input->pixelType, 0, [&](auto tag, float fullScale, int r, int g, int b) {
            using T = decltype(tag);
            applyCDL(static_cast<const T*>(input->buffer.get()), static_cast<T*>(output->buffer.get()), index,
                     count, fullScale, r, g, b);
        });
    if (!known) {
        Logger::Instance().log(3, "Invalid pixel type for CDL");
        // This function only ever clears the flag, so a subtask that succeeds cannot hide the
        // failure of another.
        success = false;
    }
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
