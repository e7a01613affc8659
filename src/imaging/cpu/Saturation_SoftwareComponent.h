/*
 * Declares the component that holds one saturation factor and the images its sub-tasks share
 * during a run.
 */
#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

namespace ZarnImageProcessing {

// Colour saturation about each pixel's luma.
class Saturation_SoftwareComponent : public SoftwareComponent
{
public:
    explicit Saturation_SoftwareComponent(Context* context);
    ~Saturation_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.Saturation_SoftwareComponent"; }
    std::string friendlyName() override { return "Saturation (CPU)"; }

    using SoftwareComponent::setup;
    // Call before process; until then the factor is 0.
    void setup(float factor);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

private:
    template <typename T> void saturateRows(int index, int count);

    float saturation = 0.0f;
    // Atomic because sub-tasks on several threads share it through runForSampleType.
    std::atomic<bool> succeeded{false};
    // Set by process before the sub-tasks start, which then use both images without further
    // checks.
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
};

} // namespace ZarnImageProcessing
