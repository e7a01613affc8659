#pragma once

#include "imaging/cpu/FilmGrainKernel.h"
#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>
#include <cstdint>

namespace ZarnImageProcessing {

// Synthetic film grain: a pseudo-random RGB field at the grain's own resolution, seeded by the frame number,
// scaled to the image and added with roll-offs that fade it out in deep shadows and highlights.
class FilmGrain_SoftwareComponent : public SoftwareComponent
{
public:
    using Kernel = FilmGrainKernel;

    explicit FilmGrain_SoftwareComponent(Context* context);
    ~FilmGrain_SoftwareComponent() override;

    std::string friendlyName() override { return "FilmGrain (CPU)"; }

    using SoftwareComponent::setup;
    void setup(int frameNumber, int sourceWidth, int sourceHeight, float grainSize, float strength,
               float chroma, float softness, float shadow, float highlight);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

    // The two generator seeds of a frame (exposed for the GPU form and the tests).
    static void seeds(int frameNumber, float grainSize, std::uint16_t& first, std::uint16_t& second);

    // The grain scale of an image against its clip's source and the pattern size it gives (at least one
    // pixel each way); the source width and the grain size must be positive.
    struct PatternGeometry
    {
        float scale;
        int width, height;
    };
    static PatternGeometry patternGeometry(std::uint64_t imageWidth, std::uint64_t imageHeight,
                                           int sourceWidth, float grainSize);
    // The film-grain filter's parameter for scaling a pattern up or down.
    static double filterParameter(bool enlarging, float softness);

private:
    template <typename T> void overlay(int index, int count, const float* grain, float fullScale);

    int frameNumber = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    bool colourGrain = true;
    float grainSize = 0.0f;
    float strength = 0.0f;
    float chroma = 0.0f;
    float softness = 0.0f;
    float shadow = 0.0f;
    float highlight = 0.0f;
    float shadowRollOffPoint = 0.35f;
    float highlightRollOffPoint = 0.75f;
    float shadowRollOffSteepness = 24.0f;
    float highlightRollOffSteepness = 24.0f;
    std::atomic<bool> success{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
    float widthRatio = 0.0f;
    float grainScale = 0.0f;
    int grainWidth = 0;
    int grainHeight = 0;
    std::uint16_t firstSeed = 0;
    std::uint16_t secondSeed = 0;
    boost::shared_ptr<void> scaledGrain;
    boost::shared_ptr<void> grainField;
};

} // namespace ZarnImageProcessing
