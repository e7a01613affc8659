#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

namespace ZarnImageProcessing {

// Unsharp masking: each sample moves away from its Gaussian blur by a percentage of the difference where
// that difference exceeds a threshold.
class UnsharpMask_SoftwareComponent : public SoftwareComponent
{
public:
    explicit UnsharpMask_SoftwareComponent(Context* context);
    ~UnsharpMask_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.UnsharpMask_SoftwareComponent"; }
    std::string friendlyName() override { return "UnsharpMask (CPU)"; }

    using SoftwareComponent::setup;
    // Amount in percent, radius in pixels, threshold in 8-bit code values for every pixel type.
    void setup(float amount, float radius, float threshold);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

private:
    template <typename T> void parallelProcessProcessX(int index, int count);
    template <typename T> void parallelProcessProcessY(int index, int count);

    float amount = 0.0f;
    float radius = 0.0f;
    float threshold = 0.0f;
    std::atomic<bool> succeeded{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
    int pass = 0;
    boost::shared_ptr<void> blurBuffer;
    const float* kernelWeights = nullptr;
    int tapRadius = 0;
};

} // namespace ZarnImageProcessing
