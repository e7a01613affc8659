/*
 * Remaps the tonal range of one channel, or of all, from an input range through a gamma to an
 * output range. setup() checks the settings and normalises them, process() checks the image and
 * allocates the output, and the subtasks map separate lines through mapRows(). The settings and
 * the input stay unchanged during the run, so the subtasks need no lock.
 */
#include "imaging/cpu/Levels_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/SampleConversion.h"

#include <sstream>

namespace ZarnImageProcessing {

Levels_SoftwareComponent::Levels_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

Levels_SoftwareComponent::~Levels_SoftwareComponent() = default;

// Black and white points come on a 0 to 255 scale whatever the image's bit depth. The checks are
// written as negated comparisons so that NaN is refused too. A refusal blocks process() until a
// later call succeeds.
bool Levels_SoftwareComponent::setup(int type, float outBlack, float outWhite, float inBlack, float inWhite,
                                     float gamma)
{
    SoftwareComponent::setup();
    // An empty input range or a gamma of 0 or less would turn every sample into infinities or NaN.
    if (!(inWhite > inBlack) || !(gamma > 0.0f)) {
        Logger::Instance().log(3, "=== Levels: refused input black %g, input white %g, gamma %g", inBlack,
                               inWhite, gamma);
        settingsValid = false;
        return false;
    }
    levelsType = type;
    // Normalised to match the samples in mapRows(): a black of 51 becomes 0.2.
    outputBlack = outBlack / 255.0f;
    outputWhite = outWhite / 255.0f;
    inputBlack = inBlack / 255.0f;
    inputWhite = inWhite / 255.0f;
    // Stored as the exponent, so a gamma of 2 becomes 0.5.
    gammaExponent = 1.0f / gamma;
    settingsValid = true;
    return true;
}

std::string Levels_SoftwareComponent::details()
{
    // Prints the stored, normalised values, not setup()'s arguments: a white of 255 shows as 1.
    std::ostringstream text;
    text << "-- Levels -- \n"
         << " Type: " << levelsType << "\n"
         << " Input Black: " << inputBlack << "\n"
         << " Input White: " << inputWhite << "\n"
         << " Input Gamma: " << gammaExponent << "\n"
         << " Output Black: " << outputBlack << "\n"
         << " Output White: " << outputWhite << "\n";
    return text.str();
}

bool Levels_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    if (!settingsValid) {
        Logger::Instance().log(3, "=== Levels: not applied, its settings were refused");
        return false;
    }
    // mapRows() gathers a pixel in an array of four floats, so an RGB image with more channels
    // must be turned away here.
    if (grading::isRgbType(input->pixelType) &&
        (input->numChannels > 4 || !grading::imageFits(*input, input->numChannels, "Levels")))
        return false;
    output = grading::makeOutputImage(context, *input, true, "Levels");
    if (!output)
        return false;
    output->name = "Levels";
    return grading::runAndHandOn(*this, success, output);
}

template <typename T> void Levels_SoftwareComponent::mapRows(int index, int count)
{
    constexpr float scale = grading::normalScale<T>();
    const bool bgr = input->pixelType == PixelType_BGR8;
    // Types 1, 2 and 4 select red, green and blue. Red and blue swap places in BGR8: type 1 maps
    // sample 2 there and sample 0 elsewhere.
    int mapped = 0;
    if (levelsType == 1)
        mapped = bgr ? 2 : 0;
    else if (levelsType == 2)
        mapped = 1;
    else if (levelsType == 4)
        mapped = bgr ? 0 : 2;
    // Type 7 maps every sample of the pixel, a fourth channel included.
    const bool all = levelsType == 7;
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const std::uint64_t width = input->width;
    const int channels = static_cast<int>(input->numChannels);
    grading::forEachLine(index, count, input->height, [&](int y) {
        const std::uint64_t first = static_cast<std::uint64_t>(y) * width * channels;
        for (std::uint64_t p = first; p < first + width * channels; p += channels) {
            float v[4];
            for (int c = 0; c < channels; ++c)
                v[c] = sample::toFloat(source[p + c]) / scale;
            for (int c = 0; c < channels; ++c) {
                if (all || c == mapped)
                    v[c] = formulas::levelsMap(v[c], inputBlack, inputWhite, gammaExponent, outputBlack,
                                               outputWhite);
                // Channels that are not mapped are stored this way too, so they pass through the
                // same conversion instead of being copied.
                if constexpr (grading::isHalf<T>())
                    destination[p + c] = sample::halfClampedNanHigh(v[c]);
                else
                    destination[p + c] = sample::truncateClamped<T>(v[c] * scale, scale);
            }
        }
    });
}

void Levels_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    // The tag's type, not its value, selects the mapRows() instance for the image's samples.
    grading::runForSampleType(input->pixelType, success,
                              [&](auto tag) { mapRows<decltype(tag)>(index, count); });
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
