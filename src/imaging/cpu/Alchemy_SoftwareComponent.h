/*
 * Holds what one run shares between process() and its parallel subtasks: the strength, the two
 * images and a success flag, which is atomic so that subtasks on several threads can write it
 * without a data race.
 */
#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

namespace ZarnImageProcessing {

// The alchemy enhancement: a contrast curve per pixel steered by the mean of its three samples.
class Alchemy_SoftwareComponent : public SoftwareComponent
{
public:
    explicit Alchemy_SoftwareComponent(Context* context);
    ~Alchemy_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.Alchemy_SoftwareComponent"; }
    std::string friendlyName() override { return "Alchemy (CPU)"; }
    std::string details() override { return std::string(); }

    using SoftwareComponent::setup;
    // The using-declaration above keeps the base class's setup overloads callable, which this one
    // would otherwise hide.
    void setup(float strength);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

private:
    template <typename T> void enhanceRows(int index, int count);

    float strength = 0.0f;
    std::atomic<bool> success{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
};

} // namespace ZarnImageProcessing
