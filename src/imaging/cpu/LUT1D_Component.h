/*
 * Keeps the table and images as members because process() and its subtasks share them; the success
 * flag is atomic as several subtasks may clear it at once.
 */
#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

namespace ZarnImageProcessing {

struct LUT1DCacheStore;

// Three one-dimensional curves, one per channel, from a loaded 1D LUT store.
class LUT1D_Component : public SoftwareComponent
{
public:
    explicit LUT1D_Component(Context* context);
    ~LUT1D_Component() override;

    std::string classId() override { return "com.zarn.LUT1D_SoftwareComponent"; }
    std::string friendlyName() override { return "1D LUT (CPU)"; }

    using SoftwareComponent::setup;
    // The using declaration above keeps the base's setup() callable, which this overload would
    // otherwise hide.
    void setup(boost::shared_ptr<LUT1DCacheStore> store);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

    // Defined in the .cpp, so only code there can instantiate it.
    template <typename T> void applyLut(int index, int count, float fullScale, int r, int g, int b);

private:
    boost::shared_ptr<LUT1DCacheStore> table;
    std::atomic<bool> success{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
};

} // namespace ZarnImageProcessing
