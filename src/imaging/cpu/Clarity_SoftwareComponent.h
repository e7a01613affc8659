#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

namespace ZarnImageProcessing {

struct Gauss1DKernelNormalized;

// Local contrast: each sample pushed away from (or towards) a wide Gaussian blur of its surroundings, in a
// horizontal pass into a transposed float mask and a vertical pass that blends.
class Clarity_SoftwareComponent : public SoftwareComponent
{
public:
    explicit Clarity_SoftwareComponent(Context* context);
    ~Clarity_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.Clarity_SoftwareComponent"; }
    std::string friendlyName() override { return "Clarity (CPU)"; }

    using SoftwareComponent::setup;
    // Amounts are kept within -1..1, where integer samples cannot wrap.
    void setup(float amount);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

private:
    template <typename T> void blurAndBlend(int index, int count);

    float amount = 0.0f;
    float blurScale = 0.5f;
    std::atomic<bool> success{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
    int pass = 0;
    boost::shared_ptr<void> mask;
    const float* kernelTaps = nullptr;
    int radius = 0;
};

} // namespace ZarnImageProcessing
