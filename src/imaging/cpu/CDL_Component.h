#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <boost/array.hpp>

#include <atomic>

namespace ZarnImageProcessing {

// ASC colour decision list on the CPU: per channel slope, offset and power, then one saturation.
class CDL_Component : public SoftwareComponent
{
public:
    explicit CDL_Component(Context* context);
    ~CDL_Component() override;

    std::string classId() override { return "com.zarn.CDL_SoftwareComponent"; }
    std::string friendlyName() override { return "CDL (CPU)"; }

    using SoftwareComponent::setup;
    void setup(const boost::array<float, 3>& slope, const boost::array<float, 3>& offset,
               const boost::array<float, 3>& power, float saturation);
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

    // Grades rows index, index + count, ... of `in` into `out` (same layout); the kernel of every pixel type.
    template <typename T>
    void applyCDL(const T* in, T* out, int index, int count, float fullScale, int r, int g, int b) const;

private:
    boost::array<float, 3> slope{{1.0f, 1.0f, 1.0f}};
    boost::array<float, 3> offset{{0.0f, 0.0f, 0.0f}};
    boost::array<float, 3> power{{1.0f, 1.0f, 1.0f}};
    float saturation = 1.0f;
    boost::array<std::int32_t, 3> channelFlags{{-1, -1, -1}};
    std::atomic<bool> success{false};
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
};

} // namespace ZarnImageProcessing
