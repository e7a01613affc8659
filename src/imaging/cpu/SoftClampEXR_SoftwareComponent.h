#pragma once

#include "imaging/cpu/SoftwareComponent.h"

namespace ZarnImageProcessing {

// Bends negative and near-black half-float values onto a smooth toe before an OpenEXR write: values from
// the threshold (c - 1) × a up pass unchanged, values at or below -a become 0.
class SoftClampEXR_SoftwareComponent : public SoftwareComponent
{
public:
    explicit SoftClampEXR_SoftwareComponent(Context* context);
    ~SoftClampEXR_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.SoftClampEXR_SoftwareComponent"; }
    std::string friendlyName() override { return "Soft Clamp EXR (CPU)"; }
    bool process() override;
    void setup() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

    // The toe curve for one value.
    float clamp(float x) const;

    float a = 0; // toe offset
    float p = 0; // exponent
    float c = 0; // knee factor
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
};

} // namespace ZarnImageProcessing
