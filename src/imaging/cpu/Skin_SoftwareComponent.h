#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

namespace ZarnImageProcessing {

struct Gauss1DKernelNormalized;

// Skin smoothing: an inverted high-pass mask of the image, softened by a narrow blur, blended onto the
// image in hard light. Four passes: wide row blur, column blur with the mask, narrow row blur, column blur
// with the blend.
class Skin_SoftwareComponent : public SoftwareComponent
{
public:
    explicit Skin_SoftwareComponent(Context* context);
    ~Skin_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.Skin_SoftwareComponent"; }
    std::string friendlyName() override { return "Skin (CPU)"; }

    using SoftwareComponent::setup;
    void setup(float amount);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

private:
    template <typename T> void parallelProcessPass1X(int index, int count);
    template <typename T> void parallelProcessPass2Y(int index, int count);
    template <typename T> void parallelProcessPass3X(int index, int count);
    template <typename T> void parallelProcessPass4Y(int index, int count);
    bool takeKernel(int taps, float sigma);

    int pass = 0;
    float amount = 0.0f;
    std::atomic<bool> succeeded{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
    boost::shared_ptr<void> blurBuffer;
    boost::shared_ptr<void> maskBuffer;
    boost::shared_ptr<Gauss1DKernelNormalized> kernel;
    const float* kernelWeights = nullptr;
    int kernelSize = 15;
};

} // namespace ZarnImageProcessing
