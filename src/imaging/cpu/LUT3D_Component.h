#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace ZarnImageProcessing {

// A three-dimensional lattice of m^3 RGB points (R fastest), interpolated trilinearly.
class LUT3D_Component : public SoftwareComponent
{
public:
    explicit LUT3D_Component(Context* context);
    ~LUT3D_Component() override;

    std::string classId() override { return "com.zarn.LUT3D_SoftwareComponent"; }
    std::string friendlyName() override { return "3D LUT (CPU)"; }

    using SoftwareComponent::setup;
    // A table of 3 x edge^3 floats. An empty table or an edge of 0 leaves the component without a LUT.
    void setup(boost::shared_ptr<void> lattice, unsigned long edgeLength);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

    template <typename T> void applyLut(int index, int count, float fullScale, int r, int g, int b);

private:
    std::size_t edge = 0;
    boost::shared_ptr<void> table;
    struct alignas(16) PaddedPoint
    {
        float v[4];
    };
    std::vector<PaddedPoint> padded; // the table with a fourth float per point
    bool valid = false;
    std::atomic<bool> success{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
};

} // namespace ZarnImageProcessing
