#pragma once

#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/opencl/OpenCLComponent.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

// Film grain on the device: the CPU twin's grain pattern, made on the host at the grain's own resolution
// from the frame number, scaled to the frame, uploaded and laid over the frame by one kernel.
class FilmGrain_OCLComponent : public OpenCLComponent
{
public:
    FilmGrain_OCLComponent(Context* processingContext, OpenCL::Context* clContext);
    ~FilmGrain_OCLComponent() override;

    std::string friendlyName() override { return "FilmGrain OpenCL"; }
    std::string details() override { return std::string(); }
    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, int frameNumber, int sourceWidth,
               int sourceHeight, float size, float strength, float chroma, float softness, float shadow,
               float highlight);
    bool processOpenCL() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

    std::int32_t frameNumber = 0;
    std::int32_t sourceWidth = 0;
    bool colorGrain = true;
    float grainSize = 0.0f;
    float grainStrength = 0.0f;
    float grainChroma = 0.0f;
    float grainSoftness = 0.0f;
    float shadow = 0.0f;
    float highlight = 0.0f;
    float shadowKnee = 0.35f;
    float highlightKnee = 0.75f;
    float shadowSlope = 24.0f;
    float highlightSlope = 24.0f;
    std::uint16_t seedA = 0;
    std::uint16_t seedB = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float grainScale = 0.0f;
    std::int32_t patternWidth = 0;
    std::int32_t patternHeight = 0;
    boost::shared_ptr<void> pattern;
    boost::shared_ptr<void> grain;
    std::int32_t pass = 0;
    Resize_SoftwareComponent::FilmGrainScaler scaler;

private:
    void releaseHostBlocks();
};

} // namespace ZarnImageProcessing
