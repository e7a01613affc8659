/*
 * Lays generated grain over an image in three steps: fill a noise field at the grain's resolution,
 * resize it to the image if the sizes differ, then blend it sample by sample. process checks the
 * input, derives the field size and seeds, and allocates the buffers before starting the subtask
 * that does all three steps. The subtask reports failure through `success`, and the output joins
 * the results only if that flag survives. The same frame number and grain size give the same
 * seeds.
 */
#include "imaging/cpu/FilmGrain_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/cpu/SampleConversion.h"

#include <algorithm>
#include <cmath>

namespace ZarnImageProcessing {

FilmGrain_SoftwareComponent::FilmGrain_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

FilmGrain_SoftwareComponent::~FilmGrain_SoftwareComponent() = default;

void FilmGrain_SoftwareComponent::setup(int frame, int width, int height, float size, float grainStrength,
                                        float grainChroma, float grainSoftness, float shadowValue,
                                        float highlightValue)
{
    frameNumber = frame;
    sourceWidth = width;
    sourceHeight = height;
    grainSize = size;
    strength = grainStrength;
    chroma = grainChroma;
    softness = grainSoftness;
    shadow = shadowValue;
    highlight = highlightValue;
    SoftwareComponent::setup();
}

void FilmGrain_SoftwareComponent::seeds(int frame, float size, std::uint16_t& first, std::uint16_t& second)
{
    // Counting from frame + 1 keeps frame 0 from giving a zero product at every grain size.
    const float product = static_cast<float>(frame + 1) * size;
    const double scaled = std::floor(static_cast<double>(product) * 5000.0);
    // Going through a 64-bit integer lets large products wrap to their low 16 bits. Frame 13 at
    // size 1 gives 14 × 5000 = 70000, which becomes 4464.
    const auto low = static_cast<std::uint16_t>(static_cast<std::int64_t>(scaled) & 0xFFFF);
    first = Kernel::randomizeFast(low);
    second = Kernel::randomizeFast(first);
}

FilmGrain_SoftwareComponent::PatternGeometry
FilmGrain_SoftwareComponent::patternGeometry(std::uint64_t imageWidth, std::uint64_t imageHeight,
                                             int sourceWidth, float grainSize)
{
    PatternGeometry g{};
    // The scale is the number of image pixels per grain pixel. A 1920 × 1080 image from a 3840
    // wide source at grain size 3 gets 0.5 × 3 = 1.5, hence a 1280 × 720 field.
    g.scale = static_cast<float>(imageWidth) / static_cast<float>(sourceWidth) * grainSize;
    // At exactly 1 the field would match the image and skip the resize filter, and softness with
    // it. With 1.05 a 1920 wide image gets a 1828 wide field and is filtered.
    if (g.scale == 1.0f)
        g.scale = 1.05f;
    // At least one grain pixel each way, whatever the scale.
    g.width = std::max(1, static_cast<int>(std::floor(static_cast<double>(imageWidth) / g.scale)));
    g.height = std::max(1, static_cast<int>(std::floor(static_cast<double>(imageHeight) / g.scale)));
    return g;
}

double FilmGrain_SoftwareComponent::filterParameter(bool enlarging, float softness)
{
    // Softness counts half as much when enlarging: 0.5 gives 1.125 there and 1.5 when shrinking.
    return enlarging ? 0.5 * softness + 0.875 : static_cast<double>(softness) + 1.0;
}

bool FilmGrain_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    // The field's resolution divides by the grain scale: a size of 0 or less, or no source width, has none.
    if (!(grainSize > 0.0f) || sourceWidth <= 0) {
        // The negated comparison also catches a NaN size, which a plain test for 0 or less would
        // let through.
        Logger::Instance().log(3, "=== Film Grain Effect: refused grain size %g with source width %d",
                               grainSize, sourceWidth);
        return false;
    }
    if (grading::isRgbType(input->pixelType) && !grading::imageFits(*input, 3, "Film Grain"))
        return false;
    widthRatio = static_cast<float>(input->width) / static_cast<float>(sourceWidth);
    const PatternGeometry geometry = patternGeometry(input->width, input->height, sourceWidth, grainSize);
    grainScale = geometry.scale;
    grainWidth = geometry.width;
    grainHeight = geometry.height;
    seeds(frameNumber, grainSize, firstSeed, secondSeed);

    output = grading::makeOutputImage(context, *input, true, "Film Grain");
    if (!output)
        return false;
    // Twelve bytes hold the three floats of one pixel.
    scaledGrain = grading::scratchBlock(context, input->width * input->height * 12 + 16);
    if (!scaledGrain) {
        Logger::Instance().log(3, "=== Film Grain Effect: Insufficient Memory to create tmp buffer.\n");
        return false;
    }
    // The cast makes the product 64-bit, as two int dimensions could overflow an int.
    grainField =
        grading::scratchBlock(context, static_cast<std::uint64_t>(grainHeight) * grainWidth * 12 + 16);
    if (!grainField) {
        // The block is a member, so without this it would stay allocated after the failed call.
        scaledGrain.reset();
        Logger::Instance().log(3, "=== Film Grain Effect: Insufficient Memory to create grain buffer.\n");
        return false;
    }
    // Set before the work starts, because the subtask only ever clears it.
    success = true;
    // Filling, resizing and blending follow each other in one subtask with no wait between them.
    // The resize reads the whole field while the fill writes only its own part's rows, so these
    // steps need the work to run as a single part.
    parallelProcess(1, true);
    // Both buffers go before the success test, so they are freed on failure as well.
    scaledGrain.reset();
    grainField.reset();
    if (!success)
        return false;
    results.push_back(output);
    return true;
}

template <typename T>
void FilmGrain_SoftwareComponent::overlay(int index, int count, const float* grain, float fullScale)
{
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    // With the default point of 0.35 the shadow centre lies at 0.2.
    const float shadowCentre = 0.55f - shadowRollOffPoint;
    const std::uint64_t rowSamples = input->width * 3;
    grading::forEachLine(index, count, input->height, [&](int y) {
        // Image and grain share the index i, so the grain must have the image's exact size, three
        // floats a pixel and no padding between rows.
        const std::uint64_t first = static_cast<std::uint64_t>(y) * rowSamples;
        for (std::uint64_t i = first; i < first + rowSamples; ++i) {
            destination[i] =
                Kernel::overlaySample(source[i], grain[i], fullScale, shadowCentre, highlightRollOffPoint,
                                      shadowRollOffSteepness, highlightRollOffSteepness);
        }
    });
}

void FilmGrain_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount,
                                                         int threadIndex)
{
    // Full strength keeps the base grain within 0.5 ± 0.1875. Chroma is scaled by the same
    // amplitude, so strength 0 also selects the monochrome path and gives a flat 0.5.
    const float amplitude = strength * 0.375f;
    auto* field = static_cast<float*>(grainField.get());
    Kernel::makeGrainRGB(index, count, grainWidth, grainHeight, field, amplitude, chroma * amplitude,
                         colourGrain, firstSeed, secondSeed);
    const float* grain = field;
    bool scaled = true;
    // A field that already has the image's size is blended directly and the second buffer stays
    // unused.
    if (input->width != static_cast<std::uint64_t>(grainWidth) ||
        input->height != static_cast<std::uint64_t>(grainHeight)) {
        Resize_SoftwareComponent::FilmGrainScaler scaler;
        scaled = scaler.setup(context, softness, field, static_cast<float*>(scaledGrain.get()), grainWidth,
                              grainHeight, static_cast<int>(input->width), static_cast<int>(input->height));
        if (scaled) {
            scaler.run(0, 1);
            grain = static_cast<const float*>(scaledGrain.get());
        } else {
            Logger::Instance().log(3,
                                   "=== Film Grain Effect: the grain field cannot be scaled to the image.");
            // Clearing the flag makes process return false, and `scaled` being false skips the
            // blend.
            success = false;
        }
    }
    if (scaled) {
        // Half images take the full scale of 1, which their roll-offs and darkening already assume.
        grading::runForSampleType(input->pixelType, success, [&](auto tag) {
            using T = decltype(tag);
            overlay<T>(index, count, grain, grading::normalScale<T>());
        });
    }
    // Reached after a failed resize too, since failures set flags instead of returning early.
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
