#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

namespace ZarnImageProcessing {

// High-pass sharpening: the blur of an inverted copy of the image gives a detail layer that is overlaid on
// the image.
class HighPass_SoftwareComponent : public SoftwareComponent
{
public:
    explicit HighPass_SoftwareComponent(Context* context);
    ~HighPass_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.HighPass_SoftwareComponent"; }
    std::string friendlyName() override { return "High Pass (CPU)"; }

    using SoftwareComponent::setup;
    void setup(float radius);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

private:
    template <typename T> void invertAndBlurRows(int index, int count);
    template <typename T> void blurAndOverlay(int index, int count);

    float radius = 0.0f;
    std::atomic<bool> success{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
    int pass = 0;
    boost::shared_ptr<void> mask;
    boost::shared_ptr<void> invertedCopy;
    const float* kernelTaps = nullptr;
    int passRadius = 0;
};

} // namespace ZarnImageProcessing
