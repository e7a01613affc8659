#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

namespace ZarnImageProcessing {

// Levels: an input range with a gamma stretched onto an output range, on all three channels or on one.
class Levels_SoftwareComponent : public SoftwareComponent
{
public:
    explicit Levels_SoftwareComponent(Context* context);
    ~Levels_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.Levels_SoftwareComponent"; }
    std::string friendlyName() override { return "Levels (CPU)"; }
    std::string details() override;

    using SoftwareComponent::setup;
    // Points on the 0..255 scale. False, settings unchanged and the component refusing to run, when the
    // input white is not above the input black or the gamma is not above 0.
    bool setup(int type, float outBlack, float outWhite, float inBlack, float inWhite, float gamma);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

private:
    template <typename T> void mapRows(int index, int count);

    int levelsType = 7;
    float outputBlack = 0.0f;
    float outputWhite = 1.0f;
    float inputBlack = 0.0f;
    float inputWhite = 1.0f;
    float gammaExponent = 1.0f;
    bool settingsValid = true;
    std::atomic<bool> success{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
};

} // namespace ZarnImageProcessing
